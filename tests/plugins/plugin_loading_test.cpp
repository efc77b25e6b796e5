// Loading code modules: entry look-up rules, release, and files that must be
// refused before anything of them runs.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin_support.h"
#include "ztlib.h"

namespace zt::test {
namespace {

using Entry = int (*)(void);

// Loads small test libraries through ZTPlugin and calls the functions found, whose return values
// tell which export was chosen. The fixture owns one plugin, filled by use and released in
// TearDown; tests that go through several files make a local one for each and release it
// themselves. Entry names are copied into memory from AllocMemoryZT because they are given back
// with FreeMemoryZT.
char *text(const char *s) {
    auto *copy = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(std::strlen(s) + 1), 0));
    std::strcpy(copy, s);
    return copy;
}

class PluginLoading : public LibraryTest {
protected:
    // Starts zeroed, because TearDown also runs for the tests that never call use.
    ZTPlugin plugin{};
    TempFolder folder;
    // Call it once per test: a second call would overwrite the pointers that TearDown frees.
    void use(const std::string &file, const char *entryName = nullptr) {
        plugin.pluginFile = MakeFileSpecZT(file.c_str());
        plugin.entryName = entryName ? text(entryName) : nullptr;
    }
    // Unloads first, while the file spec and entry name still exist, and leaves the base fixture's
    // teardown for last.
    void TearDown() override {
        PluginIdleZT(&plugin, 1);
        FreeFileSpecZT(plugin.pluginFile);
        FreeMemoryZT(plugin.entryName);
        LibraryTest::TearDown();
    }
};

TEST_F(PluginLoading, EntryNamesAreTriedInTheirOrder) {
    struct Case {
        const char *module;
        const char *entryName;
        int expected;  // what the entry found returns
    } cases[] = {
        {"plain_entry.so", nullptr, 4},
        {"underscored_entry.so", nullptr, 1},   // only _ENTRYPOINT1
        {"underscored_entry.so", "_Named", 2},  // found without the underscore
        {"plain_entry.so", "Helper", 5},
    };
    // The number returned identifies the export: with "_Named" the module has only Named, so 2
    // proves that the look-up also tried the name without its underscore.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + (c.entryName ? c.entryName : "(default)"));
        ZTPlugin p{};
        p.pluginFile = MakeFileSpecZT(builtPlugin(c.module).c_str());
        p.entryName = c.entryName ? text(c.entryName) : nullptr;
        auto entry = reinterpret_cast<Entry>(LoadPluginZT(&p, 0));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(), c.expected);
        EXPECT_NE(p.module, nullptr);
        // With 1 the module is unloaded, so entry must not be called after this.
        PluginIdleZT(&p, 1);
        EXPECT_EQ(p.module, nullptr);
        FreeFileSpecZT(p.pluginFile);
        FreeMemoryZT(p.entryName);
    }
}

TEST_F(PluginLoading, IdleWithoutUnloadKeepsTheModule) {
    use(builtPlugin("plain_entry.so"));
    ASSERT_NE(LoadPluginZT(&plugin, 0), nullptr);
    // With 0 the module stays loaded, so its functions can still be looked up and called.
    PluginIdleZT(&plugin, 0);
    ASSERT_NE(plugin.module, nullptr);
    auto helper = reinterpret_cast<Entry>(GetProcAddressZT(&plugin, "Helper"));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper(), 5);
    EXPECT_EQ(GetProcAddressZT(&plugin, "NoSuchFunction"), nullptr);
    PluginIdleZT(&plugin, 1);
    EXPECT_EQ(GetProcAddressZT(&plugin, "Helper"), nullptr);
}

TEST_F(PluginLoading, LoadWithoutEntryNeedsOnlyALibrary) {
    use(builtPlugin("no_entry.ifm"));
    // Failing to find an entry also leaves no module behind. LoadPlugin2ZT then accepts the same
    // file, which shows that only the missing entry was the obstacle.
    EXPECT_EQ(LoadPluginZT(&plugin, 0), nullptr);
    EXPECT_EQ(plugin.module, nullptr);
    EXPECT_EQ(LoadPlugin2ZT(&plugin, 0), 1);
    EXPECT_NE(GetProcAddressZT(&plugin, "SomethingElse"), nullptr);
}

TEST_F(PluginLoading, FilesThatAreNoLibraryForThisMachineAreRefused) {
    const std::string good = builtPlugin("plain_entry.so");
    // The truncated copy keeps the first 300 bytes of the good file, so it still begins like a
    // library; the foreign one differs only in its machine number.
    const std::string files[] = {
        folder.write("text.ifm", "ENTRYPOINT1 is not code\n"),
        alteredCopy(folder, good, "truncated.so", 300, ""),
        foreignCopy(folder, good, "foreign.so"),
        folder / "missing.so",
    };
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        ZTPlugin p{};
        p.pluginFile = MakeFileSpecZT(file.c_str());
        EXPECT_EQ(IsPluginValidZT(&p), 0);
        EXPECT_EQ(LoadPluginZT(&p, 0), nullptr);
        EXPECT_EQ(LoadPlugin2ZT(&p, 0), 0);
        EXPECT_EQ(p.module, nullptr);
        FreeFileSpecZT(p.pluginFile);
    }
    // The unaltered file passes, so the copies above are refused for their damage and not for
    // something in the original.
    ZTPlugin valid{};
    valid.pluginFile = MakeFileSpecZT(good.c_str());
    EXPECT_EQ(IsPluginValidZT(&valid), 1);
    FreeFileSpecZT(valid.pluginFile);
}

}  // namespace
}  // namespace zt::test
