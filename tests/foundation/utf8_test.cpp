// The one UTF-8 decoder: well-formed sequences, and bad bytes one at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/utf8.h"

namespace {

using zt::utf8::Replacement;

// Ends only because next moves the position on with every call. A bad byte costs one byte and
// gives one Replacement, so the output shows exactly where decoding resumed.
std::vector<uint32_t> characters(const std::string &text) {
    std::vector<uint32_t> out;
    auto *at = reinterpret_cast<const unsigned char *>(text.data());
    auto *end = at + text.size();
    while (at < end) out.push_back(zt::utf8::next(at, end));
    return out;
}

TEST(Utf8, SequencesAndBadBytes) {
    struct Case {
        const char *what;
        std::string text;
        std::vector<uint32_t> characters;
    };
    // Literals such as "\x80" "A" are split because A, B and C are hex digits and would otherwise
    // join the escape. For C3 A9 the payload bits are 3 and 0x29, and 3 * 64 + 0x29 = 0xE9. A
    // rejected sequence is not swallowed whole: E0 80 AF fails at E0, then 80 and AF each fail as
    // stray continuations, which makes three replacements.
    const Case cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x8E\xAC", {0x1F3AC}},
        {"largest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"stray continuation", "\x80" "A", {Replacement, 'A'}},
        {"lone lead", "\xE9" "A", {Replacement, 'A'}},
        {"cut short by the end", "A\xE2\x82", {'A', Replacement, Replacement}},
        {"cut short by a character", "\xE2\x82" "B", {Replacement, Replacement, 'B'}},
        {"overlong two", "\xC0\xAF", {Replacement, Replacement}},
        {"overlong three", "\xE0\x80\xAF", {Replacement, Replacement, Replacement}},
        {"overlong four", "\xF0\x80\x80\xAF", {Replacement, Replacement, Replacement, Replacement}},
        {"surrogate", "\xED\xA0\x80", {Replacement, Replacement, Replacement}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {Replacement, Replacement, Replacement, Replacement}},
        {"never a lead", "\xF5\xFF" "C", {Replacement, Replacement, 'C'}},
    };
    for (const Case &c : cases) EXPECT_EQ(characters(c.text), c.characters) << c.what;
}

TEST(Utf8, DecodingNeverReadsPastTheEndOrATerminator) {
    const unsigned char cut[] = {0xE2, 0x82};
    uint32_t value = 7;
    EXPECT_EQ(zt::utf8::decode(cut, 2, &value), 0u);
    EXPECT_EQ(zt::utf8::decode(cut, 0, &value), 0u);
    EXPECT_EQ(value, 7u) << "a bad byte leaves the value alone";
    // SIZE_MAX leaves the length without effect as a bound. F0 calls for three continuation bytes,
    // and the zero in third place is not one, so the sequence fails there.
    const unsigned char terminated[] = {0xF0, 0x9F, 0x00, 0x80};  // the zero ends the text
    EXPECT_EQ(zt::utf8::decode(terminated, SIZE_MAX, &value), 0u);
}

TEST(Utf8, EncodingRoundTripsAtEveryLengthBoundary) {
    // The values sit on both sides of each change in length, such as 0x7F in one byte and 0x80 in
    // two, and on both sides of the surrogate gap, 0xD7FF and 0xE000.
    for (uint32_t cp : {0x01u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        char bytes[4];
        size_t n = zt::utf8::encode(cp, bytes);
        // Without this a refused character could pass the length comparison below, since decoding
        // zero bytes also returns 0.
        ASSERT_GT(n, 0u) << cp;
        uint32_t back = 0;
        EXPECT_EQ(zt::utf8::decode(reinterpret_cast<unsigned char *>(bytes), n, &back), n) << cp;
        EXPECT_EQ(back, cp);
    }
    // Surrogates and values above 0x10FFFF have no encoding, which is reported as a length of 0.
    char bytes[4];
    EXPECT_EQ(zt::utf8::encode(0xD800, bytes), 0u);
    EXPECT_EQ(zt::utf8::encode(0x110000, bytes), 0u);
}

}  // namespace
