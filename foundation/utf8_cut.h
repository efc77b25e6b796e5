// Cutting UTF-8 text short without splitting a character.
#ifndef ZT_FOUNDATION_UTF8_CUT_H
#define ZT_FOUNDATION_UTF8_CUT_H

#include <cstddef>
#include <cstdint>

namespace zt {

// The largest length up to `wanted` at which `text` (of `size` bytes) can be cut
// between whole characters.
inline size_t utf8CutLength(const char *text, size_t size, size_t wanted) {
    size_t n = wanted < size ? wanted : size;
    while (n > 0 && n < size && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace zt

#endif
