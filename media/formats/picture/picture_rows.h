// Rows of 8-bit 4:2:2 luma/chroma pairs (chroma, luma) to and from 32-bit
// bitmap rows (alpha, red, green, blue), full range in 16.16 fixed point.
#ifndef ZT_MEDIA_FORMATS_PICTURE_ROWS_H
#define ZT_MEDIA_FORMATS_PICTURE_ROWS_H

#include <cstdint>

namespace zt::media::picture {

// `width` pixels of stored pairs into 32-bit pixels, alpha 255.
void decodeRow(const uint8_t *pairs, long width, uint8_t *pixels);
// `width` 32-bit pixels into stored pairs; alpha is not kept.
void encodeRow(const uint8_t *pixels, long width, uint8_t *pairs);

}  // namespace zt::media::picture

#endif
