// The film strip's byte layout: frames of height rows of width pixels (bytes
// red, green, blue, alpha), each followed by a band of 16 rows; after the last
// band one more band of zero bytes, then a 36-byte trailer ("Rand", frame
// count, packing 0, 0, width, height, band rows, frames per second, 16 zero
// bytes). All numbers big-endian.
#ifndef ZT_MEDIA_FORMATS_FILM_FILM_LAYOUT_H
#define ZT_MEDIA_FORMATS_FILM_FILM_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "zt_imaging.h"

namespace zt::media::film {

constexpr size_t TrailerSize = 36;
constexpr uint32_t Signature = 0x52616E64;  // "Rand"
constexpr int BandRows = 16;

struct Trailer {
    uint32_t frames = 0;
    uint16_t packing = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bandRows = BandRows;
    uint16_t framesPerSecond = 0;
};

// Decodes the trailer; false without the signature or with a packing other than 0.
bool parseTrailer(const uint8_t *bytes, Trailer *trailer);
void formatTrailer(const Trailer &trailer, uint8_t *bytes);

// Byte offset of frame n: (height + band rows) x width x 4 x n.
uint64_t frameOffset(const Trailer &trailer, uint64_t frame);

// Turns packed pixels between the file's order (red, green, blue, alpha) and
// the bitmap's (alpha, red, green, blue), in place.
void fileToBitmapOrder(uint8_t *pixels, size_t count);
void bitmapToFileOrder(uint8_t *pixels, size_t count);
// The same turn into the bitmap's order while copying out of a read buffer;
// `from` and `to` are the same or do not overlap.
void copyFileToBitmapOrder(const uint8_t *from, uint8_t *to, size_t count);

// The turns at one level, for comparing the levels with the scalar one; false
// when this processor has no such level.
enum class OrderLevel { Scalar, SSE2, AVX2 };
bool orderAt(OrderLevel level, bool toBitmap, const uint8_t *from, uint8_t *to, size_t count);

// Draws the band of frame n at `rate` into a 32-bit bitmap (width x 16):
// opaque mid grey with the frame's timecode at (10, 4) and the frame number
// as five digits at (width - 45, 4), in fully transparent black.
void drawBand(ZTBitmap *band, long frame, double rate);

// The band's timecode text, HH:MM:SS:FF with ":" separators (drop-frame
// labels at 29.97), or --:--:--:-- for a rate below one.
void bandTimecode(long frame, double rate, char text[12]);

}  // namespace zt::media::film

#endif
