// Reading BMP images: the format of the library's shipped image resources.
#ifndef ZT_IMAGING_BMP_IMAGES_H
#define ZT_IMAGING_BMP_IMAGES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zt::images {

// 0x00RRGGBB pixels, rows top-down.
struct DecodedImage {
    long width = 0;
    long height = 0;
    std::vector<uint32_t> pixels;
};

constexpr long MaxImageSide = 16384;

// Decodes an uncompressed BMP (1, 4, 8, 16, 24 or 32 bits; core, info and
// later headers; either row order). False for a truncated, compressed or
// otherwise unreadable file; nothing is read past `size`.
bool decodeBmp(const uint8_t *data, size_t size, DecodedImage *image);

}  // namespace zt::images

#endif
