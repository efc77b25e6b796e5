/*
 * Runs the text helpers on small tables of inputs and expected results: number formatting,
 * length-prefixed strings, separated fields, trimming, quoted words and UTF-8 stepping. They write
 * into buffers that the caller provides, except AllocString, whose test alone needs the library
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/library_fixture.h"

namespace {

TEST(StringFunctions, ItoStrRoundsTheWholePart) {
    struct Case {
        double value;
        const char *text;
        short length;
    };
    // A value just below a whole number rises to it, as 2.99999995 gives 3, but 1234567.9 loses
    // its fraction. Minus zero is never printed, and 1e300 is held at the largest 32-bit signed
    // value.
    for (Case c : {Case{2.99999995, "3", 1}, Case{-0.5, "0", 1}, Case{-12.0, "-12", 3}, Case{0, "0", 1},
                   Case{1234567.9, "1234567", 7}, Case{-2147483648.0, "-2147483648", 11},
                   Case{1e300, "2147483647", 10}}) {
        char to[32];
        EXPECT_EQ(ItoStr(c.value, to), c.length) << c.value;
        EXPECT_STREQ(to, c.text);
    }
}

TEST(StringFunctions, LengthPrefixedRoundTrip) {
    // One prefix byte can count to 255 at most, so that is the longest text tried.
    for (size_t length : {0u, 1u, 17u, 255u}) {
        std::string text(length, 'q');
        if (length) text[0] = 'A';
        char buffer[300];
        std::strcpy(buffer, text.c_str());
        CtoPStr(buffer);
        EXPECT_EQ(static_cast<unsigned char>(buffer[0]), length);
        PtoCStr(buffer);
        EXPECT_EQ(buffer, text);

        char p[300], c[300];
        CtoPstrcpy(p, text.c_str());
        PtoCstrcpy(c, p);
        EXPECT_EQ(c, text);
    }
}

TEST(StringFunctions, FieldsOfSeparatedLists) {
    char to[64];
    struct Case {
        const char *list;
        long field;
        const char *expected;
    };
    // Fields count from 1, and both the comma and the bar separate them. A field out of range and
    // an empty field look the same, so only CSV_Entries can tell them apart.
    for (Case c : {Case{"a,b|c", 1, "a"}, Case{"a,b|c", 2, "b"}, Case{"a,b|c", 3, "c"}, Case{"a,b|c", 4, ""},
                   Case{"a,b|c", 0, ""}, Case{"a,,c", 2, ""}, Case{"", 1, ""}, Case{"only", 1, "only"}}) {
        EXPECT_STREQ(strcpycsv(to, c.list, c.field), c.expected) << c.list << " " << c.field;
    }
    EXPECT_EQ(strcpycsv(nullptr, "a", 1), nullptr);
    EXPECT_EQ(strcpycsv(to, nullptr, 1), nullptr);
    EXPECT_EQ(CSV_Entries("a,b|c"), 3);
    EXPECT_EQ(CSV_Entries(""), 1);
    EXPECT_EQ(CSV_Entries(nullptr), 0);
}

TEST(StringFunctions, StripAndShorten) {
    char text[64] = "\txy  ";
    StripBlankZT(text);
    EXPECT_STREQ(text, "xy");
    std::strcpy(text, " \t ");
    StripBlankZT(text);
    EXPECT_STREQ(text, "");

    std::strcpy(text, "abcdefghijklmnopqrst");  // 20 characters to 10
    ShortenString(text, 10);
    // Three leading characters, three dots and four trailing ones make up the 10.
    EXPECT_STREQ(text, "abc...qrst");
    std::strcpy(text, "abcdefghijk");  // 11 to 10: one character more may remain
    ShortenString(text, 10);
    EXPECT_EQ(std::strlen(text), 11u);
    EXPECT_NE(std::strstr(text, "..."), nullptr);
    std::strcpy(text, "short");
    ShortenString(text, 10);
    EXPECT_STREQ(text, "short");
}

TEST(StringFunctions, QuotedWords) {
    char text[] = "  \"two words\" plain last";
    char word[32];
    // The returned pointer is where the next call goes on, and at the end of the text further
    // calls give an empty word.
    char *at = GetStringWithQuotes(word, text);
    EXPECT_STREQ(word, "two words");
    at = GetStringWithQuotes(word, at);
    EXPECT_STREQ(word, "plain");
    at = GetStringWithQuotes(word, at);
    EXPECT_STREQ(word, "last");
    EXPECT_EQ(*at, 0);
    at = GetStringWithQuotes(word, at);
    EXPECT_STREQ(word, "");
    char open[] = "\"unterminated";
    at = GetStringWithQuotes(word, open);
    EXPECT_STREQ(word, "unterminated");
    EXPECT_EQ(*at, 0);
}

TEST(StringFunctions, CharacterSteppingOnUtf8) {
    struct Case {
        const char *text;
        long size;
        unsigned long value;
    };
    // A malformed sequence steps by one byte, and its value is that byte sign-extended to 32 bits.
    // A lone 0xE9 gives 0xFFFFFFE9 and can't be confused with the properly encoded 0xE9.
    for (Case c : {Case{"A", 1, 'A'}, Case{"\xC3\xA9", 2, 0xE9}, Case{"\xE2\x82\xAC", 3, 0x20AC},
                   Case{"\xF0\x9F\x8E\xAC", 4, 0x1F3AC}, Case{"\xE9", 1, 0xFFFFFFE9},   // lone byte
                   Case{"\xE2\x82", 1, 0xFFFFFFE2},                                      // cut short
                   Case{"\xC0\xAF", 1, 0xFFFFFFC0},                                      // overlong
                   Case{"\xED\xA0\x80", 1, 0xFFFFFFED},                                  // surrogate
                   Case{"", 0, 0}}) {
        EXPECT_EQ(CharSize(c.text), c.size) << c.text;
        EXPECT_EQ(GetChar(c.text), c.value) << c.text;
        const char *at = c.text;
        EXPECT_EQ(GetCharAdvance(&at), c.value);
        // The empty text has size 0, so stepping never moves past the terminator.
        EXPECT_EQ(at, c.text + c.size);
        EXPECT_EQ(CharAdvance(c.text), c.text + c.size);
    }
}

using AllocatedStrings = LibraryTest;

TEST_F(AllocatedStrings, AllocStringCopies) {
    char *copy = AllocString("copy me");
    EXPECT_STREQ(copy, "copy me");
    // The copy belongs to the caller and goes back through the library's own free call.
    FreeMemoryZT(copy);
    EXPECT_EQ(AllocString(nullptr), nullptr);
}

}  // namespace
