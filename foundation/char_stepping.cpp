// Character stepping. The code page is UTF-8: a well-formed multi-byte
// sequence is one character whose value is its code point; any other byte is a
// character of its own, its value sign-extended as a single byte.
#include <cstdint>

#include "zt_foundation.h"

namespace {

// Length of a well-formed UTF-8 sequence at `at` (1 for anything else), and its value.
long decode(const unsigned char *at, uint32_t *value) {
    unsigned char lead = at[0];
    long length;
    uint32_t cp;
    if (lead < 0xC2 || lead > 0xF4) {
        *value = uint32_t(int32_t(int8_t(lead)));
        return 1;
    }
    if (lead < 0xE0) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        cp = lead & 0x0F;
    } else {
        length = 4;
        cp = lead & 0x07;
    }
    for (long i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) {  // also stops at the terminating zero
            *value = uint32_t(int32_t(int8_t(lead)));
            return 1;
        }
        cp = (cp << 6) | (at[i] & 0x3F);
    }
    bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
    if (overlong || invalid) {
        *value = uint32_t(int32_t(int8_t(lead)));
        return 1;
    }
    *value = cp;
    return length;
}

}  // namespace

long CharSize(const char *at) {
    if (!*at) return 0;
    uint32_t value;
    return decode(reinterpret_cast<const unsigned char *>(at), &value);
}

char *CharAdvance(char *at) { return at + CharSize(at); }
const char *CharAdvance(const char *at) { return at + CharSize(at); }

unsigned long GetChar(const char *at) {
    uint32_t value;
    decode(reinterpret_cast<const unsigned char *>(at), &value);
    return value;
}

unsigned long GetCharAdvance(const char **at) {
    uint32_t value;
    long length = **at ? decode(reinterpret_cast<const unsigned char *>(*at), &value) : 0;
    if (!length) value = 0;
    *at += length;
    return value;
}

unsigned long GetCharAdvance(char **at) {
    const char *p = *at;
    unsigned long value = GetCharAdvance(&p);
    *at = const_cast<char *>(p);
    return value;
}
