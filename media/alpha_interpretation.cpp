// Alpha interpretation both ways: stored frames to straight alpha on reading,
// straight-alpha pictures to the clip's stored form on writing.
#include "media/alpha_interpretation.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zt::media {

namespace {

// The matte colour as the bytes premultiplied colours were matted against.
void matteBytes(const ZTClip *clip, int m[3]) {
    const double channels[3] = {clip->matteColour.red, clip->matteColour.green, clip->matteColour.blue};
    for (int i = 0; i < 3; ++i) {
        double v = channels[i] * 255.0;
        // Fractions are cut off, not rounded, and channels outside 0 to 1 are clamped: 0.5 gives
        // 127. StoredPixel converts the matte in the same way, so reading and writing use the same
        // bytes.
        m[i] = v <= 0 ? 0 : v >= 255 ? 255 : int(v);
    }
}

// x / a for 0 < x < 65536 and 0 < a < 256, by multiplying with 2^32 / a
// rounded up: exact, since the error stays below 1 / a for such x.
const std::array<uint64_t, 256> Reciprocals = [] {
    std::array<uint64_t, 256> r{};
    // Entries need 64 bits, as the one for 1 is 2^32 + 1. Entry 0 stays zero and must not be used
    // for dividing.
    for (uint64_t a = 1; a < 256; ++a) r[a] = (uint64_t(1) << 32) / a + 1;
    return r;
}();

inline uint32_t dividedByAlpha(uint32_t x, int a) { return uint32_t((uint64_t(x) * Reciprocals[size_t(a)]) >> 32); }

// Calls fn with a pointer to the four bytes of each pixel, alpha first. The rectangle must already
// lie inside the bitmap, because nothing is clipped here.
template <class PixelFn>
void forEachPixel(ZTBitmap *bitmap, const ZTRectT<long> &rect, PixelFn fn) {
    for (long y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t *p = bitmap->pixels + bitmap->firstRowOffset + y * bitmap->bytesPerRow + rect.x * 4;
        for (long x = 0; x < rect.width; ++x, p += 4) fn(p);
    }
}

}  // namespace

// Works in place and turns the stored pixels of the rectangle into straight alpha. The clip must
// not be null. Running it twice on the same pixels would invert or unmatte them a second time.
void interpretStoredAlpha(const ZTClip *clip, ZTBitmap *bitmap, const ZTRectT<long> &rect) {
    if (!bitmap || bitmap->depth != 32 || rect.width <= 0 || rect.height <= 0) return;
    const bool invert = clip->alphaInvert != 0;
    switch (clip->alphaMode) {
    case ZTAlphaOpaque:
        // Only the alpha byte is replaced; the colours stay as stored.
        forEachPixel(bitmap, rect, [](uint8_t *p) { p[0] = 255; });
        break;
    case ZTAlphaLuminance: {
        const uint8_t r = uint8_t(clip->fillColour >> 16), g = uint8_t(clip->fillColour >> 8),
                      b = uint8_t(clip->fillColour);
        forEachPixel(bitmap, rect, [&](uint8_t *p) {
            // The plain average of the three colours becomes the alpha: 90, 120 and 150 give 120,
            // or 135 when inverted. It has to be taken before the fill colour overwrites them.
            unsigned a = (unsigned(p[1]) + p[2] + p[3]) / 3;
            p[0] = uint8_t(invert ? 255 - a : a);
            p[1] = r;
            p[2] = g;
            p[3] = b;
        });
        break;
    }
    case ZTAlphaStored:
        if (clip->alphaPremultiplied) {
            int m[3];
            matteBytes(clip, m);
            forEachPixel(bitmap, rect, [&](uint8_t *p) {
                // Inversion is undone first, as the unmatting below needs the true alpha.
                int a = invert ? 255 - p[0] : p[0];
                p[0] = uint8_t(a);
                // Alpha 0 must leave here too, since there is no colour share to divide by.
                if (a == 0 || a == 255) return;  // opaque colours come back as they are
                for (int i = 0; i < 3; ++i) {
                    // Takes the matte's share out of the stored byte, scaled by 255; dividing by
                    // alpha then gives the straight colour. With a white matte, alpha 128 and a
                    // stored 191, c is 48705 - 32385 = 16320, and 16320 / 128 gives 127.
                    const int c = int(p[1 + i]) * 255 - (255 - a) * m[i];
                    // Bytes that do not fit the matte can fall outside the range: a negative c
                    // becomes 0, and 200 at alpha 100 on black would give 510 and is held at 255.
                    // The largest c is 255 * 255 = 65025, within the limit of dividedByAlpha.
                    p[1 + i] = c <= 0 ? 0 : uint8_t(std::min<uint32_t>(dividedByAlpha(uint32_t(c), a), 255));
                }
            });
        } else if (invert) {
            forEachPixel(bitmap, rect, [](uint8_t *p) { p[0] = uint8_t(255 - p[0]); });
        }
        break;
    default:
        break;
    }
}

}  // namespace zt::media

namespace {

// The stored form of one straight-alpha pixel: alpha, red, green, blue.
struct StoredPixel {
    int mode;
    bool invert;
    bool premultiply;
    int m[3];

    // Reads the clip's settings once so that the call for each pixel needs no clip. Opaque clips
    // may be premultiplied too: their colours are then laid over the matte although the alpha is
    // not kept.
    explicit StoredPixel(const ZTClip *clip)
        : mode(clip->alphaMode), invert(clip->alphaInvert != 0),
          premultiply(clip->alphaPremultiplied != 0 && (clip->alphaMode == ZTAlphaStored || clip->alphaMode == ZTAlphaOpaque)) {
        const double channels[3] = {clip->matteColour.red, clip->matteColour.green, clip->matteColour.blue};
        for (int i = 0; i < 3; ++i) {
            double v = channels[i] * 255.0;
            m[i] = v <= 0 ? 0 : v >= 255 ? 255 : int(v);
        }
    }

    // `out` may be `source` itself.
    void operator()(const uint8_t *source, uint8_t out[4]) const {
        uint8_t s[4];
        // Copied first because out[0] is written before the source alpha is used for
        // premultiplying, which would go wrong when both are the same pixel.
        std::memcpy(s, source, 4);
        if (mode == ZTAlphaLuminance) {
            // Here the alpha itself is the picture: it is stored as grey in all three colours, and
            // the source colours are dropped.
            uint8_t grey = uint8_t(invert ? 255 - s[0] : s[0]);
            out[0] = 255;
            out[1] = out[2] = out[3] = grey;
            return;
        }
        if (mode == ZTAlphaOpaque)
            out[0] = invert ? 0 : 255;
        else
            out[0] = uint8_t(invert ? 255 - s[0] : s[0]);
        if (premultiply) {
            int a = s[0];
            // Mixes colour and matte by the straight alpha, even when the stored alpha is
            // inverted. Colour 127 at alpha 128 on white gives (16256 + 32385) / 255 = 190, with
            // the fraction cut off.
            for (int i = 0; i < 3; ++i) out[1 + i] = uint8_t((s[1 + i] * a + (255 - a) * m[i]) / 255);
        } else {
            out[1] = s[1];
            out[2] = s[2];
            out[3] = s[3];
        }
    }
};

}  // namespace

// Converts the area both bitmaps share, from the first row and column; the rectangle is ignored.
// Source and target may be the same bitmap.
void InterpretAlphaZT(ZTClip *clip, ZTBitmap *source, ZTBitmap *target, ZTRectT<long> *) {
    if (!clip || !source || !target || source->depth != 32 || target->depth != 32) return;
    const StoredPixel convert(clip);
    const int w = std::min(source->width, target->width), h = std::min(source->height, target->height);
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = source->pixels + source->firstRowOffset + size_t(y) * size_t(source->bytesPerRow);
        uint8_t *t = target->pixels + target->firstRowOffset + size_t(y) * size_t(target->bytesPerRow);
        for (int x = 0; x < w; ++x, s += 4, t += 4) convert(s, t);
    }
}

void InterpretAlphaZT(ZTClip *clip, ZTBitmap *source, ZTNativeBitmap *target, ZTRectT<long> *) {
    if (!clip || !source || !target || source->depth != 32 || !target->pixels) return;
    // Other depths are refused, as the loop below can write only these layouts.
    if (target->depth != 16 && target->depth != 24 && target->depth != 32) return;
    const StoredPixel convert(clip);
    const int w = std::min(source->width, target->width), h = std::min(source->height, target->height);
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = source->pixels + source->firstRowOffset + size_t(y) * size_t(source->bytesPerRow);
        uint8_t *t = target->pixels + target->firstRowOffset + long(y) * target->rowStep;
        for (int x = 0; x < w; ++x, s += 4, t += target->bytesPerPixel) {
            uint8_t p[4];
            convert(s, p);
            if (target->depth == 16) {
                // Packs the top five bits of each colour, with red highest and bit 15 left at
                // zero, and stores the low byte first. Red 200, green 100 and blue 50 give 25, 12
                // and 6, so the word is 0x6586.
                uint16_t word = uint16_t(((p[1] >> 3) << 10) | ((p[2] >> 3) << 5) | (p[3] >> 3));
                t[0] = uint8_t(word);
                t[1] = uint8_t(word >> 8);
            } else {
                // Native pixels hold blue first. The converted alpha is not written, and at 32
                // bits the fourth byte keeps its former value.
                t[0] = p[3];
                t[1] = p[2];
                t[2] = p[1];
            }
        }
    }
}
