// The one UTF-8 decoder and encoder of the library.
//
// Bad bytes follow one rule everywhere: a byte that does not start a
// well-formed sequence (a stray continuation byte, a lead byte that cannot
// start one, a sequence cut short, overlong, a surrogate or beyond U+10FFFF) is
// a character of its own, one byte long, and never swallows the bytes after it.
// What value it stands for is the caller's: its sign-extended byte for
// character stepping, U+FFFD where text is drawn or typed.
#ifndef ZT_FOUNDATION_UTF8_H
#define ZT_FOUNDATION_UTF8_H

#include <cstddef>
#include <cstdint>

namespace zt::utf8 {

constexpr uint32_t Replacement = 0xFFFD;

// Length (2 to 4, or 1 for ASCII) of the well-formed sequence starting at `at`
// with its code point in *value; 0 for a bad byte (*value untouched). Reads at
// most `available` bytes, and never past a byte that is not a continuation byte,
// so a zero-terminated text may pass SIZE_MAX.
inline size_t decode(const unsigned char *at, size_t available, uint32_t *value) {
    if (available == 0) return 0;
    unsigned char lead = at[0];
    if (lead < 0x80) {
        *value = lead;
        return 1;
    }
    // C0 and C1 only start overlong forms; F5 and above go beyond U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4) return 0;
    size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        // A terminating zero is no continuation byte either.
        if (i >= available || (at[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at[i] & 0x3F);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *value = cp;
    return length;
}

// The character at `at` (a bad byte as Replacement), advancing `at` past it.
inline uint32_t next(const unsigned char *&at, const unsigned char *end) {
    uint32_t value = Replacement;
    size_t length = decode(at, size_t(end - at), &value);
    at += length ? length : 1;
    return value;
}

// Writes the code point as UTF-8 into out (at least 4 bytes, not terminated);
// the number of bytes, 0 for a surrogate or a value beyond U+10FFFF.
inline size_t encode(uint32_t cp, char *out) {
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp > 0x10FFFF) return 0;
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace zt::utf8

#endif
