// Rows of frame-file pixels turned into 32-bit bitmap pixels (bytes alpha,
// red, green, blue) and back.
#ifndef ZT_MEDIA_FORMATS_FRAME_FILE_PIXEL_ROWS_H
#define ZT_MEDIA_FORMATS_FRAME_FILE_PIXEL_ROWS_H

#include <cstddef>
#include <cstdint>

#include "media/formats/frame_file/frame_header.h"

namespace zt::media::framefile {

// Expands the first `pixels` pixels of a decoded row of `rowBytes` bytes at
// `depth` bits (1, 2, 4, 8 indexed; 16 as x-R5-G5-B5; 24 as R, G, B; 32 as
// A, R, G, B). Pixels the row's bytes do not reach take colour entry 0.
void expandRow(const uint8_t *row, size_t rowBytes, int depth, const ColourTable &table,
               uint8_t *argb, size_t pixels);

// Packs `pixels` bitmap pixels into a stored row: depth 8 keeps the red byte,
// 24 the red, green and blue bytes, 32 all four.
void packRow(const uint8_t *argb, size_t pixels, int depth, uint8_t *row);

}  // namespace zt::media::framefile

#endif
