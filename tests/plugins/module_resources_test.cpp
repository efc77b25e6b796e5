// Resources put into modules by the build helper, read back by parsing the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_support.h"
#include "ztlib.h"

namespace zt::test {
namespace {

struct Seen {
    uint32_t id;
    std::string name;  // "-" for none
    std::string data;  // the bytes from data to the resource's end
    uint32_t size;
};

int record(ZTResource *r, long userData) {
    auto *seen = reinterpret_cast<std::vector<Seen> *>(userData);
    // The resource's bytes end `size` bytes after its start; the header is what data skipped.
    seen->push_back({r->id, r->name ? r->name : "-", "", r->size});
    seen->back().data.assign(static_cast<const char *>(r->data), 3);
    return 0;
}

class ModuleResources : public LibraryTest {
protected:
    TempFolder folder;
};

TEST_F(ModuleResources, CountsByTypeWithDigitLedTypesPrefixed) {
    void *module = BeginResourceAccessZT(builtPlugin("plain_entry.so").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(NumResourceIDZT(module, "8BIF"), 3);
    EXPECT_EQ(NumResourceIDZT(module, "_8BIF"), 3);
    EXPECT_EQ(NumResourceIDZT(module, "PiPL"), 1);
    EXPECT_EQ(NumResourceIDZT(module, "pipl"), 0);
    EndResourceAccessZT(module);
    EndResourceAccessZT(nullptr);
}

TEST_F(ModuleResources, RangeAndHeaderStripping) {
    void *module = BeginResourceAccessZT(builtPlugin("plain_entry.so").c_str());
    ASSERT_NE(module, nullptr);
    std::vector<Seen> seen;
    EXPECT_EQ(EnumResourceIDZT(module, "8BIF", record, reinterpret_cast<long>(&seen), nullptr), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, 1u);
    EXPECT_EQ(seen[0].data, std::string("\x01\x00" "a", 3));  // nothing stripped
    EXPECT_EQ(seen[2].data, "xyz");

    seen.clear();
    EnumResourceIDZT(module, "8BIF", record, reinterpret_cast<long>(&seen), ZTRES_MinID, 2ul, ZTRES_MaxID, 2ul,
                     ZTRES_StripHeader, 0ul, TagDone);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 2u);
    EXPECT_EQ(seen[0].name, "NAME");
    EXPECT_EQ(seen[0].data, "dat");
    EXPECT_EQ(seen[0].size, 11u);  // header included

    seen.clear();
    EnumResourceIDZT(module, "8BIF", record, reinterpret_cast<long>(&seen), ZTRES_StripHeader, 0ul, TagDone);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "-");
    EXPECT_EQ(seen[0].data, "abc");  // word 1 skipped
    EXPECT_EQ(seen[2].data, "xyz");  // no header word
    EndResourceAccessZT(module);
}

// A module file written by hand, not by the linker: the section table is all
// that is read.
TEST_F(ModuleResources, MinimalModuleFileIsRead) {
    const std::string file = std::string(ZT_TEST_DATA_DIR) + "../../fuzz/corpus/fuzz_module_resources/module.so";
    void *module = BeginResourceAccessZT(file.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(NumResourceIDZT(module, "PiPL"), 1);
    std::vector<Seen> seen;
    EnumResourceIDZT(module, "8BIF", record, reinterpret_cast<long>(&seen), ZTRES_StripHeader, 0ul, TagDone);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "NAME");
    EndResourceAccessZT(module);
}

TEST_F(ModuleResources, DamagedFilesAreRefused) {
    const std::string good = builtPlugin("plain_entry.so");
    const std::string contents = readAll(good);
    const size_t section = contents.find(std::string("ZTRES\0\0\1", 8));
    ASSERT_NE(section, std::string::npos);
    const std::string files[] = {
        folder.write("text.so", "not a module"),
        alteredCopy(folder, good, "truncated.so", contents.size() / 2, ""),
        alteredCopy(folder, good, "count.so", section + 8, "\xFF\xFF\xFF\x7F"),     // entries beyond the section
        alteredCopy(folder, good, "offset.so", section + 16 + 20, "\xF0\xFF\xFF\xFF"),  // data beyond it
        folder / "missing.so",
    };
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(BeginResourceAccessZT(file.c_str()), nullptr);
    }
    // A library without resources is a module with none.
    void *module = BeginResourceAccessZT(builtPlugin("underscored_entry.so").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(NumResourceIDZT(module, "PiPL"), 0);
    EndResourceAccessZT(module);
}

}  // namespace
}  // namespace zt::test
