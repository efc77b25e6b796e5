// Character stepping. The code page is UTF-8: a well-formed multi-byte
// sequence is one character whose value is its code point; any other byte is a
// character of its own, its value sign-extended as a single byte.
#include <cstdint>

#include "foundation/utf8.h"
#include "zt_foundation.h"

namespace {

// Length of the character at `at` and its value: a bad byte is one character
// whose value is the byte sign-extended.
long decode(const unsigned char *at, uint32_t *value) {
    if (size_t length = zt::utf8::decode(at, SIZE_MAX, value)) return long(length);
    *value = uint32_t(int32_t(int8_t(at[0])));
    return 1;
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
