// String tables: loading string files with their headers, and look-ups.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/string_table_store.h"
#include "support/temp_folder.h"
#include "zt_files.h"

namespace {

using zt::test::TempFolder;

// A library session whose home folder is a scratch folder.
class StringTables : public ::testing::Test {
protected:
    // As a member it exists before SetUp passes its path to InitZT, and it is destroyed only after
    // TearDown has closed the library.
    TempFolder home;

    void SetUp() override {
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder,
                         reinterpret_cast<unsigned long>(home.path().c_str()), TagDone),
                  nullptr);
        SetErrorModeZT(2);
    }
    void TearDown() override { CleanUpZT(); }

    // Bare names are enough because the files are looked up in the home folder. The result is 1 on
    // success and 0 on failure.
    int load(const std::string &name) { return AppendStringFileZT(name.c_str()); }
    uint32_t count() {
        // There may be no table at all, which counts as zero entries here and as zero bytes of
        // text below.
        const zt::strings::Table *t = zt::strings::currentTable();
        return t ? t->count : 0;
    }
    uint32_t textSize() {
        const zt::strings::Table *t = zt::strings::currentTable();
        return t ? t->textSize : 0;
    }
    std::string text(unsigned long id) { return GetStringZT(id); }
};

// A header gives each name its number, and a string file gives the same name its text. Look-ups
// then use the number alone.
const char *Header = "// ids\n#define FIRST 1000\n#define SECOND 1001\n#define THIRD 1002\n#define NAME 1003\n";

TEST_F(StringTables, UnknownIdsGiveAnEmptyText) {
    // Even before any file is loaded the result is an empty text and not null, so callers can use
    // it unchecked.
    ASSERT_NE(GetStringZT(12345), nullptr);
    EXPECT_STREQ(GetStringZT(12345), "");
    home.write("h.h", Header);
    home.write("a.txt", "#include \"h.h\"\n#define FIRST \"one\"\n");
    ASSERT_EQ(load("a.txt"), 1);
    EXPECT_STREQ(GetStringZT(999), "");
    // The id is 2^32 + 1000. Cut to 32 bits it would become 1000 and wrongly find "one".
    EXPECT_STREQ(GetStringZT(0x1000003E8ul), "");  // beyond 32 bits
    EXPECT_EQ(text(1000), "one");
    // A null file name counts as success and loads nothing.
    EXPECT_EQ(AppendStringFileZT(nullptr), 1);
}

TEST_F(StringTables, TextsAndLineBreaks) {
    home.write("h.h", Header);
    // The lines end in CR LF, a lone CR and a lone LF in turn, and each must count as a line end.
    // Comments and stray words around the include are passed over.
    home.write("a.txt",
               "/* comment */ #include \"h.h\" trailing\r\n"
               "#define FIRST \"a\\nb\"\r"
               "#define SECOND  \"say \\\"hi\\\" now\" // comment\n"
               "#define THIRD\t\"\"\n");
    ASSERT_EQ(load("a.txt"), 1);
    EXPECT_EQ(GetErrorZT(), 0u);
    // The file holds a backslash and the letter n, which loading turns into one real line break.
    EXPECT_EQ(text(1000), "a\nb");
    EXPECT_EQ(text(1001), "say \\\"hi\\\" now");  // a backslash before a quote stays
    EXPECT_EQ(text(1002), "");
    EXPECT_EQ(count(), 3u);
}

TEST_F(StringTables, TextsOccupyEvenSizes) {
    home.write("h.h", Header);
    home.write("even.txt", "#include \"h.h\"\n#define FIRST \"abcd\"\n");
    ASSERT_EQ(load("even.txt"), 1);
    // Four characters and the terminator take 5 bytes, rounded up to 6. The next text takes 3 + 1
    // = 4, already even, which brings the total to 10.
    EXPECT_EQ(textSize(), 6u);
    home.write("odd.txt", "#include \"h.h\"\n#define SECOND \"abc\"\n");
    ASSERT_EQ(load("odd.txt"), 1);
    EXPECT_EQ(textSize(), 10u);
    EXPECT_EQ(text(1000), "abcd");
    EXPECT_EQ(text(1001), "abc");
}

TEST_F(StringTables, FilesAddUpAndDuplicatesAreKept) {
    home.write("h.h", Header);
    home.write("one.txt", "#include \"h.h\"\n#define FIRST \"1\"\n#define SECOND \"2\"\n");
    home.write("two.txt", "#include \"h.h\"\n#define THIRD \"3\"\n");
    ASSERT_EQ(load("one.txt"), 1);
    ASSERT_EQ(load("two.txt"), 1);
    EXPECT_EQ(text(1000), "1");
    EXPECT_EQ(text(1002), "3");
    ASSERT_EQ(load("one.txt"), 1);  // reported as already in use, stored all the same
    // Two entries, one more, then the first two again make 5. Nothing is merged.
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(text(1001), "2");
}

TEST_F(StringTables, HeaderRules) {
    // Names are case-sensitive, the first definition of a name wins, numbers may be signed.
    home.write("h.h", "#define NAME 1\n#define NAME 2\n#define name 3\n#define NEG -1\n#define BIG 4000000000\n");
    home.write("a.txt",
               "#include \"h.h\"\n#define NAME \"upper\"\n#define NEG \"negative\"\n#define BIG \"big\"\n"
               "#define Name \"skipped\"\n#define name \"lower\"\n");
    ASSERT_EQ(load("a.txt"), 1);
    EXPECT_EQ(text(1), "upper");
    // The second definition of NAME was ignored, so no text is ever stored under 2.
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(text(3), "lower");
    EXPECT_EQ(text(0xFFFFFFFFul), "negative");
    EXPECT_EQ(text(4000000000ul), "big");
    EXPECT_EQ(count(), 4u);  // "Name" is not defined: reported and skipped
}

TEST_F(StringTables, KeywordsCountOnlyBeforeABlankOrLineEnd) {
    // Neither "#defineX" nor "#includes" is taken as a keyword, while a tab after "#include" is as
    // good as a space. Both files also end without a line break, so the last line must still be
    // read.
    home.write("h.h", "#defineX 5\n#define FIRST 7");  // no final line end
    home.write("a.txt", "#includes \"x\"\n#include\t\"h.h\"\n#define FIRST \"seven\"");
    ASSERT_EQ(load("a.txt"), 1);
    EXPECT_EQ(text(7), "seven");
    EXPECT_EQ(count(), 1u);
}

// Every failure leaves the table as it was.
TEST_F(StringTables, FailuresLoadNothing) {
    home.write("h.h", Header);
    home.write("good.txt", "#include \"h.h\"\n#define FIRST \"kept\"\n");
    // One good entry goes in first, so that each failure below has something it could damage.
    ASSERT_EQ(load("good.txt"), 1);
    home.write("bad-number.h", "#define FIRST one\n");
    home.write("one-field.h", "#define FIRST\n");
    struct {
        const char *name, *contents;
        uint32_t error;
    } rows[] = {
        {"no-include.txt", "#define FIRST \"x\"\n", ZTERR_StringSyntax},
        {"no-header-name.txt", "#include h.h\n#define FIRST \"x\"\n", ZTERR_StringSyntax},
        {"header-name-on-next-line.txt", "#include\n\"h.h\"\n", ZTERR_StringSyntax},
        {"missing-header.txt", "#include \"none.h\"\n#define FIRST \"x\"\n", ZTERR_StringSyntax},
        {"bad-header-number.txt", "#include \"bad-number.h\"\n#define FIRST \"x\"\n", ZTERR_StringSyntax},
        {"bad-header-field.txt", "#include \"one-field.h\"\n#define FIRST \"x\"\n", ZTERR_StringSyntax},
        {"no-name.txt", "#include \"h.h\"\n#define SECOND \"x\"\n#define \n", ZTERR_StringSyntax},
        {"no-text.txt", "#include \"h.h\"\n#define SECOND \"x\"\n#define THIRD x\n", ZTERR_StringSyntax},
        {"unclosed.txt", "#include \"h.h\"\n#define SECOND \"x\n\"\n", ZTERR_StringSyntax},
    };
    for (const auto &row : rows) {
        home.write(row.name, row.contents);
        EXPECT_EQ(load(row.name), 0) << row.name;
        EXPECT_EQ(GetErrorZT(), row.error) << row.name;
        EXPECT_EQ(count(), 1u) << row.name;
        // In no-name.txt and no-text.txt a valid SECOND comes before the bad line. An empty text
        // for 1001 shows that the entries read up to the error were dropped too.
        EXPECT_EQ(text(1001), "") << row.name;
    }
    EXPECT_EQ(load("absent.txt"), 0);
    // A missing string file is reported as not found, whereas a missing header named inside one,
    // as in missing-header.txt above, is a syntax error.
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NotFound));
    EXPECT_EQ(text(1000), "kept");
}

TEST_F(StringTables, EmptyFilesAndHeaders) {
    home.write("empty.h", "");
    home.write("a.txt", "#include \"empty.h\"\n");
    // A header without definitions is accepted and the load succeeds with no entries. The string
    // file itself can't be empty, since it must name a header.
    EXPECT_EQ(load("a.txt"), 1);
    EXPECT_EQ(count(), 0u);
    EXPECT_STREQ(GetStringZT(1), "");
    home.write("b.txt", "");
    EXPECT_EQ(load("b.txt"), 0);
}

// The hash index answers as a binary search over the sorted ids does, for
// ids that crowd into the same places (runs, strides of powers of two, the
// ends of the range), ids stored twice, and ids close to them that are absent.
TEST_F(StringTables, IndexAgreesWithTheSortedIds) {
    std::vector<uint32_t> ids;
    // The four groups give 600 + 600 + 40 + 1 = 1241 different ids, among them both 0 and the
    // largest 32-bit value.
    for (uint32_t i = 0; i < 600; ++i) ids.push_back(7000 + i);
    for (uint32_t i = 0; i < 600; ++i) ids.push_back(i << 16);
    for (uint32_t i = 1; i <= 40; ++i) ids.push_back(UINT32_MAX - i * 4096);
    ids.push_back(UINT32_MAX);
    std::string header, file = "#include \"h.h\"\n", again = "#include \"h.h\"\n";
    for (size_t i = 0; i < ids.size(); ++i) {
        header += "#define T" + std::to_string(i) + " " + std::to_string(ids[i]) + "\n";
        file += "#define T" + std::to_string(i) + " \"t" + std::to_string(i) + "\"\n";
        // Every seventh id is stored a second time with another text, which must never be
        // returned.
        if (i % 7 == 0) again += "#define T" + std::to_string(i) + " \"again\"\n";
    }
    home.write("h.h", header);
    home.write("a.txt", file);
    home.write("b.txt", again);
    ASSERT_EQ(load("a.txt"), 1);
    ASSERT_EQ(load("b.txt"), 1);
    const zt::strings::Table *t = zt::strings::currentTable();
    ASSERT_NE(t, nullptr);
    auto searched = [t](uint32_t id) -> std::string {
        // lower_bound stops at the first of several equal ids, so the comparison value for a
        // repeated id is its earliest entry in the table.
        const uint32_t *begin = t->ids, *end = begin + t->count, *at = std::lower_bound(begin, end, id);
        return at != end && *at == id ? t->text + t->offsets[at - begin] : "";
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(text(ids[i]), "t" + std::to_string(i)) << ids[i];  // the first loaded wins
        // Unsigned arithmetic wraps at the ends: the neighbour below 0 is UINT32_MAX, which is
        // itself stored. Flipping bit 15 lands halfway between two multiples of 65536. A neighbour
        // may thus be present or absent, and the search decides which text is right.
        for (uint32_t near : {ids[i] - 1, ids[i] + 1, ids[i] ^ 0x8000u})
            ASSERT_EQ(text(near), searched(near)) << near;
    }
}

// The library's own file: every id the library uses has a text.
TEST(LibraryStrings, EveryLibraryIdHasAText) {
    // The test loads no string file itself, so the library has to find its own with the build
    // folder as home.
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, reinterpret_cast<unsigned long>(ZT_BUILD_DIR),
                     TagDone),
              nullptr);
    const unsigned long ids[] = {
        500000, 500001, 500002, 500003, 500004, 500005, 500006, 500007, 500100, 500101, 500102, 501001,
        502000, 503000, 503001, 503002, 503003, 503004, 503006, 503007, 503008, 503009, 503010, 503011,
        503012, 503014, 503015, 503016, 503017, 503018, 503019, 503020, 503021, 503022, 503023, 503024,
        503025, 504000, 504001, 504004, 504005, 504006, 505000, 505001, 505002, 505003, 505004, 505005,
        505006, 505007, 505008, 505009, 506000, 506001, 507000, 507001, 507002, 507003, 507004, 507005,
        507006, 507007, 507008, 507009, 507010, 507011, 507012, 507013, 508000, 508001, 508002,
    };
    for (unsigned long id : ids) EXPECT_STRNE(GetStringZT(id), "") << id;
    EXPECT_STREQ(GetStringZT(500000), "OK");
    // The text is a separated list, and CSV_Entries counts its fields, so a translation that drops
    // or adds a separator fails here.
    EXPECT_EQ(CSV_Entries(GetStringZT(505009)), 8);  // the eight rate choices
    EXPECT_NE(std::strchr(GetStringZT(500002), '\n'), nullptr);
    CleanUpZT();
    // GetStringZT may still be called after CleanUpZT and then answers as for an unknown id.
    EXPECT_STREQ(GetStringZT(500000), "");  // the table went with the library
}

}  // namespace
