// BMP decoding. Every offset and size is checked against the data before use.
#include "imaging/bmp_images.h"

namespace zt::images {

namespace {

// Turns an uncompressed BMP held in memory into 0x00RRGGBB pixels, rows top-down. Little-endian
// readers fetch the header fields, and decodeBmp settles size, row order, masks and palette from
// them before it touches a pixel. Indexed pixels go through the palette, 16- and 32-bit ones
// through channel with one mask per colour, and 24-bit ones are put together from their bytes. The
// image is written only after header, palette and pixel extent have passed their checks, so a
// refused file leaves it unchanged.
uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t u32(const uint8_t *p) { return u16(p) | (u16(p + 2) << 16); }
int32_t s32(const uint8_t *p) { return int32_t(u32(p)); }

// Extracts a channel through a bit mask and scales it to 8 bits.
uint32_t channel(uint32_t value, uint32_t mask) {
    // Has to come first, as __builtin_ctz and __builtin_clz are undefined for 0.
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    uint32_t bits = mask >> shift;
    uint32_t v = (value >> shift) & bits;
    int width = 32 - __builtin_clz(bits);
    // Wide channels keep their top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (width >= 8) return v >> (width - 8);
    // Replicate the high bits so that a full channel becomes 255.
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += width) out = (out << width) | v;
    // The loop ends at the first multiple of width that reaches 8 bits, and this shift drops the
    // excess. With 5 bits, v = 16 gives 528 in 10 bits, and 528 >> 2 = 132.
    return (out >> (((8 + width - 1) / width) * width - 8)) & 255;
}

}  // namespace

bool decodeBmp(const uint8_t *data, size_t size, DecodedImage *image) {
    // 26 bytes cover the 14-byte file header and the smallest, 12-byte info header.
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    uint64_t pixelOffset = u32(data + 10);
    uint32_t headerSize = u32(data + 14);
    if (headerSize < 12 || 14 + uint64_t(headerSize) > size) return false;
    const uint8_t *h = data + 14;
    int64_t width, height;
    uint32_t bits, compression = 0, colours = 0;
    bool core = headerSize < 40;
    if (core) {
        if (headerSize != 12) return false;
        width = int16_t(u16(h + 4));
        height = int16_t(u16(h + 6));
        if (u16(h + 8) != 1) return false;
        bits = u16(h + 10);
    } else {
        width = s32(h + 4);
        height = s32(h + 8);
        if (u16(h + 12) != 1) return false;
        bits = u16(h + 14);
        compression = u32(h + 16);
        colours = u32(h + 32);
    }
    bool topDown = height < 0;
    // height is 64 bits wide, so even the lowest 32-bit value can be negated without overflow.
    if (topDown) height = -height;
    if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

    uint32_t masks[3] = {0, 0, 0};
    if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    }
    if (compression == 3 || compression == 6) {
        if (bits != 16 && bits != 32) return false;
        // The masks follow a 40-byte header, or sit inside a longer one.
        uint64_t at = 14 + 40;
        if (at + 12 > size) return false;
        for (int i = 0; i < 3; ++i) masks[i] = u32(data + at + 4 * i);
        if (!masks[0] || !masks[1] || !masks[2]) return false;
    } else if (compression != 0) {
        return false;  // run-length and embedded formats are not resource formats
    }

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        uint64_t entries = colours ? colours : (1u << bits);
        if (entries > 256) return false;
        uint64_t entrySize = core ? 3 : 4;
        uint64_t at = 14 + uint64_t(headerSize);
        if (at + entries * entrySize > size) return false;
        // Sized for any 8-bit index, even when the file lists fewer colours; unlisted entries are
        // black.
        palette.resize(256, 0);
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t *e = data + at + i * entrySize;
            palette[size_t(i)] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }

    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12
    // bytes.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // The offset is tested first, since size - pixelOffset would wrap round if it were larger.
    if (pixelOffset > size || stride * uint64_t(height) > size - pixelOffset) return false;

    image->width = long(width);
    image->height = long(height);
    image->pixels.assign(size_t(width * height), 0);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t *src = data + pixelOffset + uint64_t(topDown ? row : height - 1 - row) * stride;
        uint32_t *dst = image->pixels.data() + row * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t c = 0;
            switch (bits) {
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: c = palette[src[x]]; break;
            case 16: {
                uint32_t v = u16(src + 2 * x);
                c = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                break;
            }
            case 24: c = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x]; break;
            default: {
                uint32_t v = u32(src + 4 * x);
                c = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                break;
            }
            }
            dst[x] = c;
        }
    }
    return true;
}

}  // namespace zt::images
