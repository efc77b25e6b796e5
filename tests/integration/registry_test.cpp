// Registry values: the user's and the machine's store, and their files.
#include <gtest/gtest.h>

#include <cstring>

#include "integration/registry_store.h"
#include "support/temp_folder.h"
#include "zt_integration.h"

namespace {

using namespace zt::registry;

// Exercises the registry store by three routes: typed values written and read by scope, key and
// name, the default-value call with its 255-byte buffer, and the text parser fed directly. The
// fixture points the store at a temporary folder before each test body runs, so writes and reads
// meet in files that belong to that test. The folder test at the end does without the fixture,
// because it checks the paths used when that variable is unset.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { setenv("ZTLIB_REGISTRY_ROOT", root.path().c_str(), 1); }
    void TearDown() override { unsetenv("ZTLIB_REGISTRY_ROOT"); }

    void put(Scope scope, const char *key, const char *name, const std::string &text) {
        Value v;
        v.data = text;
        ASSERT_TRUE(writeValue(scope, key, name, v));
    }
    std::string read(const char *key, int *result) {
        char value[255];
        // The x filling makes an empty result meaningful: the call must have written the
        // terminator itself, even when it returns 0.
        std::memset(value, 'x', sizeof value);
        *result = GetRegistryValueZT(value, key);
        return value;
    }

    zt::test::TempFolder root;
};

TEST_F(Registry, DefaultValuesFromBothScopes) {
    put(Scope::Machine, "Software\\Orvane\\Ondra", nullptr, "/opt/ondra");
    put(Scope::Machine, "Software\\Orvane\\Shared", nullptr, "machine");
    // Spelled in other letter case than the machine's key, yet it must hide that key's value: keys
    // compare ignoring case, and their folders are lower case.
    put(Scope::User, "SOFTWARE\\orvane\\shared", nullptr, "user");
    int result;
    EXPECT_EQ(read("software\\ORVANE\\ondra", &result), "/opt/ondra");
    EXPECT_EQ(result, 1);
    // The user's value stands before the machine's.
    EXPECT_EQ(read("Software\\Orvane\\Shared", &result), "user");
    EXPECT_EQ(result, 1);
    // The files are where the store says.
    EXPECT_TRUE(std::filesystem::exists(root / "machine/software/orvane/ondra/values"));
    EXPECT_TRUE(std::filesystem::exists(root / "user/software/orvane/shared/values"));
}

TEST_F(Registry, MissingOrUnfitValuesLeaveAnEmptyText) {
    put(Scope::Machine, "Software\\Named", "Main Directory", "/x");
    // 254 characters and the terminator just fill the 255-byte buffer; one more character is
    // refused rather than cut short.
    put(Scope::Machine, "Software\\Long", nullptr, std::string(254, 'a'));
    put(Scope::Machine, "Software\\TooLong", nullptr, std::string(255, 'a'));
    Value number;
    number.type = ValueType::Number;
    number.number = 7;
    ASSERT_TRUE(writeValue(Scope::Machine, "Software\\Number", nullptr, number));
    int result;
    // The first key holds only a named value, so its default is missing. Keys with ".." are
    // refused instead of resolved, even where the result would stay inside the store.
    for (const char *key : {"Software\\Named", "Software\\TooLong", "Software\\Number", "Software\\Missing",
                            "..\\..\\etc", "Software\\..\\Named", ""}) {
        EXPECT_EQ(read(key, &result), "") << key;
        EXPECT_EQ(result, 0) << key;
    }
    EXPECT_EQ(read("Software\\Long", &result), std::string(254, 'a'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetRegistryValueZT(nullptr, "Software\\Long"), 0);
    EXPECT_EQ(GetRegistryValueZT(nullptr, nullptr), 0);
}

TEST_F(Registry, ValuesKeepTheirBytesAndNames) {
    Value text, binary, number;
    text.data = std::string("line\none\\two\t=\r\x01 end", 19);
    binary.type = ValueType::Binary;
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    binary.data = std::string("\0\xff\n=", 4);
    number.type = ValueType::Number;
    number.number = 0xffffffffu;
    const char *key = "Software\\Orvane\\App";
    ASSERT_TRUE(writeValue(Scope::User, key, "Window=Pos", text));
    // These names contain characters with a meaning in the values file: "=" ends a name, "#"
    // starts a comment and "@" stands for the default value. They must come back as plain names.
    ASSERT_TRUE(writeValue(Scope::User, key, "#Blob", binary));
    ASSERT_TRUE(writeValue(Scope::User, key, "@", number));
    // Replaces the first value instead of adding one, hence three values below after four writes.
    ASSERT_TRUE(writeValue(Scope::User, key, "window=pos", text));  // the same name, other case
    KeyValues all;
    ASSERT_TRUE(readKey(Scope::User, key, &all));
    EXPECT_EQ(all.values.size(), 3u);
    Value back;
    ASSERT_TRUE(readValue(Scope::User, key, "WINDOW=POS", &back));
    EXPECT_EQ(back.data, text.data);
    ASSERT_TRUE(readValue(Scope::User, key, "#blob", &back));
    EXPECT_EQ(back.type, ValueType::Binary);
    EXPECT_EQ(back.data, binary.data);
    ASSERT_TRUE(readValue(Scope::User, key, "@", &back));
    EXPECT_EQ(back.number, 0xffffffffu);
    EXPECT_FALSE(readValue(Scope::User, key, nullptr, &back));  // "@" is a name, not the default
    EXPECT_TRUE(deleteValue(Scope::User, key, "#BLOB"));
    EXPECT_FALSE(readValue(Scope::User, key, "#blob", &back));
}

TEST_F(Registry, DamagedFilesReadAsUnreadableKeys) {
    // Among these, 4294967296 is one past the largest 32-bit number, "abc" has an odd count of hex
    // digits, and "\x4" has one digit where two are needed.
    const char *bad[] = {
        "no equals sign\n", "=text:nameless\n", "a=unknown:1\n", "a=text:bad \\q escape\n", "a=text:\\x4\n",
        "a=number:4294967296\n", "a=number:-1\n", "a=binary:abc\n", "a=binary:zz\n", "a=text\n",
    };
    for (const char *text : bad) {
        KeyValues values;
        EXPECT_FALSE(parseValues(text, std::strlen(text), &values)) << text;
    }
    const char *good = "# comment\r\n\n@=text:default\nn=number:42\r\n";
    KeyValues values;
    ASSERT_TRUE(parseValues(good, std::strlen(good), &values));
    EXPECT_EQ(values.values[""].data, "default");
    EXPECT_EQ(values.values["n"].number, 42u);

    // One bad line spoils the whole key: the sound default value before it is not returned either.
    root.write("machine/software/damaged/values", "@=text:fine\ngarbage\n");
    char value[255] = "x";
    EXPECT_EQ(GetRegistryValueZT(value, "Software\\Damaged"), 0);
    EXPECT_STREQ(value, "");
}

TEST(RegistryRoots, FollowTheXdgFolders) {
    unsetenv("ZTLIB_REGISTRY_ROOT");
    // Kept so that later tests in this process find the variable as it was; an empty value is
    // restored as unset.
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", "/home/someone/.cfg", 1);
    EXPECT_EQ(storeFolder(Scope::User), "/home/someone/.cfg/ztlib/registry/");
    EXPECT_EQ(storeFolder(Scope::Machine), "/etc/xdg/ztlib/registry/");
    // Doubled, forward and trailing separators all reduce to single slashes, and the key turns to
    // lower case.
    EXPECT_EQ(keyFolder(Scope::Machine, "Software\\\\Orvane/Ondra\\"), "/etc/xdg/ztlib/registry/software/orvane/ondra/");
    if (saved.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
