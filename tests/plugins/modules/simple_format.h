// The small picture format both test plug-ins implement: "ZTS1", width and
// height (32-bit little-endian), then 8-bit red, green, blue per pixel.
#ifndef ZT_TESTS_PLUGINS_SIMPLE_FORMAT_H
#define ZT_TESTS_PLUGINS_SIMPLE_FORMAT_H

#include <cstdint>
#include <cstring>

namespace simple_format {

constexpr size_t HeaderSize = 12;

inline void putHeader(uint8_t *out, uint32_t width, uint32_t height) {
    std::memcpy(out, "ZTS1", 4);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(width >> (8 * i)), out[8 + i] = uint8_t(height >> (8 * i));
}

inline bool getHeader(const uint8_t *in, uint32_t *width, uint32_t *height) {
    if (std::memcmp(in, "ZTS1", 4) != 0) return false;
    *width = *height = 0;
    for (int i = 0; i < 4; ++i) *width |= uint32_t(in[4 + i]) << (8 * i), *height |= uint32_t(in[8 + i]) << (8 * i);
    return *width > 0 && *height > 0 && *width <= 4096 && *height <= 4096;
}

}  // namespace simple_format

#endif
