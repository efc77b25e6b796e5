// The colour conversion of picture files (BT.601 full-range factors).
#include "media/formats/picture/picture_rows.h"

namespace zt::media::picture {

namespace {

uint8_t clamped(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

void decodeRow(const uint8_t *pairs, long width, uint8_t *pixels) {
    // Each pixel uses the last Cb and Cr seen in its row; both start at 0.
    int32_t cb = 0, cr = 0;
    for (long x = 0; x < width; ++x, pairs += 2, pixels += 4) {
        const int32_t c = int32_t(pairs[0]) - 128;
        if (x % 2 == 0)
            cb = c;
        else
            cr = c;
        const int32_t y = int32_t(pairs[1]) * 65536;
        pixels[0] = 255;
        pixels[1] = clamped((y + 91881 * cr + 32767) >> 16);
        pixels[2] = clamped((y - 22554 * cb - 46802 * cr + 32767) >> 16);
        pixels[3] = clamped((y + 116130 * cb + 32767) >> 16);
    }
}

void encodeRow(const uint8_t *pixels, long width, uint8_t *pairs) {
    for (long x = 0; x < width; ++x, pixels += 4, pairs += 2) {
        const int32_t r = pixels[1], g = pixels[2], b = pixels[3];
        const int32_t chroma = x % 2 == 0 ? (-11059 * r - 21709 * g + 32768 * b + 8421375) >> 16
                                          : (32768 * r - 27439 * g - 5329 * b + 8421375) >> 16;
        pairs[0] = uint8_t(chroma);
        pairs[1] = uint8_t((19595 * r + 38470 * g + 7471 * b + 32767) >> 16);
    }
}

}  // namespace zt::media::picture
