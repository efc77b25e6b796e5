// Big-endian numbers inside byte buffers, for the built-in modules' file layouts.
#ifndef ZT_MEDIA_FORMATS_BIG_ENDIAN_H
#define ZT_MEDIA_FORMATS_BIG_ENDIAN_H

#include <cstdint>

namespace zt::media::formats {

// The high byte comes first: bytes 0x12, 0x34 give 0x1234. Working byte by byte makes the result
// independent of the machine's byte order and of the address's alignment.
inline uint16_t getU16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
// The same bits read as signed: 0xFF, 0xFE give -2.
inline int16_t getS16(const uint8_t *p) { return int16_t(getU16(p)); }
inline uint32_t getU32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void putU16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void putU32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace zt::media::formats

#endif
