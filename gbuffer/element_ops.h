// Moving, gathering and filling opaque elements of 1 to 8 bytes. Sizes 1, 2, 3,
// 4 and 8 get loops of their own so the compiler moves whole values.
#ifndef ZT_GBUFFER_ELEMENT_OPS_H
#define ZT_GBUFFER_ELEMENT_OPS_H

#include <cstdint>
#include <cstring>

namespace zt::gbuf {

// count elements from a repeating value of `size` bytes.
inline void fillElements(uint8_t *to, const uint8_t *value, size_t count, size_t size) {
    if (count == 0) return;
    if (size == 1) {
        std::memset(to, value[0], count);
        return;
    }
    // Doubling copies: one element, then the filled part copied onto the rest.
    std::memcpy(to, value, size);
    size_t total = count * size, done = size;
    while (done < total) {
        size_t n = done < total - done ? done : total - done;
        std::memcpy(to + done, to, n);
        done += n;
    }
}

template <size_t Size>
inline void gatherFixed(uint8_t *to, const uint8_t *from, const int32_t *columns, size_t count) {
    for (size_t i = 0; i < count; ++i) std::memcpy(to + i * Size, from + size_t(columns[i]) * Size, Size);
}

// to[i] = from[columns[i]] for i < count.
inline void gatherElements(uint8_t *to, const uint8_t *from, const int32_t *columns, size_t count, size_t size) {
    switch (size) {
    case 1: gatherFixed<1>(to, from, columns, count); break;
    case 2: gatherFixed<2>(to, from, columns, count); break;
    case 3: gatherFixed<3>(to, from, columns, count); break;
    case 4: gatherFixed<4>(to, from, columns, count); break;
    case 8: gatherFixed<8>(to, from, columns, count); break;
    default:
        for (size_t i = 0; i < count; ++i) std::memcpy(to + i * size, from + size_t(columns[i]) * size, size);
    }
}

}  // namespace zt::gbuf

#endif
