// Alpha blending of software bitmaps onto native ones, and compositing over a
// solid colour.
#include <algorithm>

#include "imaging/blit_areas.h"
#include "imaging/blit_kernels.h"

using namespace zt::pixels;
using zt::blit::blendChannel;

namespace {

// 24-bit destination: the three bytes blended in place.
void blendRow24(const uint8_t *s, uint8_t *d, long n) {
    // Software pixels hold alpha, red, green, blue in that order, while the destination holds
    // blue, green, red, so the indexes run in opposite directions and s[3] meets d[0].
    for (long x = 0; x < n; ++x, s += 4, d += 3) {
        uint32_t a = s[0];
        // Zero alpha leaves the destination bytes as they are; the loop header still advances both
        // pointers.
        if (a == 0) continue;
        d[0] = uint8_t(blendChannel(s[3], d[0], a));
        d[1] = uint8_t(blendChannel(s[2], d[1], a));
        d[2] = uint8_t(blendChannel(s[1], d[2], a));
    }
}

// 16-bit destination: fields widened (field << 3), the sum shifted by 11.
inline unsigned field16(uint32_t s, uint32_t under8, uint32_t a) { return ((s * a + under8 * (255 - a)) >> 11) & 31; }

void blendRow16(const uint8_t *s, uint8_t *d, long n) {
    for (long x = 0; x < n; ++x, s += 4, d += 2) {
        uint32_t a = s[0];
        // The skip also keeps rounding away from untouched pixels: a stored field of 31 widens to
        // 248, and 248 * 255 >> 11 is 30, so blending at zero alpha would darken it by one step.
        if (a == 0) continue;
        unsigned w = Native16::word(d);
        // With alpha 128, a source blue of 255 over a stored 0 gives 255 * 128 >> 11 = 15, about
        // half of the field's 31.
        unsigned b = field16(s[3], (w & 31) << 3, a);
        unsigned g = field16(s[2], ((w >> 5) & 31) << 3, a);
        unsigned r = field16(s[1], ((w >> 10) & 31) << 3, a);
        Native16::putWord(d, (r << 10) | (g << 5) | b);
    }
}

// The old destination is not read and no pixel is skipped, because zero alpha has to leave the
// background colour there.
void alphaCopyRow24(const uint8_t *s, uint8_t *d, long n, unsigned long bg) {
    for (long x = 0; x < n; ++x, s += 4, d += 3) {
        uint32_t a = s[0];
        d[0] = uint8_t(blendChannel(s[3], blueOf(bg), a));
        d[1] = uint8_t(blendChannel(s[2], greenOf(bg), a));
        d[2] = uint8_t(blendChannel(s[1], redOf(bg), a));
    }
}

// The background channels are full 8-bit values rather than widened fields, so 255 at zero alpha
// gives 255 * 255 >> 11 = 31, the field's maximum.
void alphaCopyRow16(const uint8_t *s, uint8_t *d, long n, unsigned long bg) {
    for (long x = 0; x < n; ++x, s += 4, d += 2) {
        uint32_t a = s[0];
        unsigned b = field16(s[3], blueOf(bg), a);
        unsigned g = field16(s[2], greenOf(bg), a);
        unsigned r = field16(s[1], redOf(bg), a);
        Native16::putWord(d, (r << 10) | (g << 5) | b);
    }
}

}  // namespace

void AlphaBlendBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination, long sourceX, long sourceY,
                        long width, long height, long destX, long destY, const ZTRectT<long> *clip) {
    Plane src = planeOf(source), dst = planeOf(destination);
    if (!src || !dst || src.depth != 32) return;
    if (dst.depth != 32 && dst.depth != 24 && dst.depth != 16) return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    a.defaultSize(src);
    // The clip, kept inside the destination.
    long left = 0, top = 0, right = dst.width, bottom = dst.height;
    if (clip) {
        long cl = clampCoordinate(clip->x), ct = clampCoordinate(clip->y);
        left = std::max(left, cl);
        top = std::max(top, ct);
        // The right edge is measured from the clip's own x, not from the already raised left. A
        // clip at x -10 with width 30 ends at 20; counting from left = 0 would wrongly reach 30.
        right = std::min(right, cl + clampCoordinate(clip->width));
        bottom = std::min(bottom, ct + clampCoordinate(clip->height));
    }
    a.clipDestination(left, top, right, bottom);
    a.clipSource(src);
    if (a.empty()) return;
    switch (dst.depth) {
    case 32: {
        const RisingRows r = risingRows(src, dst, a);
        zt::blit::walkRows(zt::blit::kernels().blend, r.src, r.srcStep, r.dst, r.dstStep, size_t(a.w), size_t(a.h));
        break;
    }
    case 24: forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { blendRow24(s, d, a.w); }); break;
    case 16: forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { blendRow16(s, d, a.w); }); break;
    default: break;
    }
}

void AlphaCopyBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination, unsigned long background,
                       long sourceX, long sourceY, long width, long height, long destX, long destY) {
    Plane src = planeOf(source), dst = planeOf(destination);
    if (!src || !dst || src.depth != 32) return;
    if (dst.depth != 32 && dst.depth != 24 && dst.depth != 16) return;
    // The background is resolved to a colour once per call, and the row functions for the three
    // depths share the result.
    unsigned long bg = GetColorZT(background);
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    if (!a.clipForCopy(src, dst)) return;
    switch (dst.depth) {
    case 32: {
        zt::blit::BackgroundFn over = zt::blit::kernels().alphaCopy;
        // The top byte is masked off, so the kernel receives nothing but the three colour
        // channels.
        uint32_t bgr = uint32_t(bg & 0x00FFFFFF);
        forEachRowRising(src, dst, a, [&](const uint8_t *s, uint8_t *d) { over(s, d, size_t(a.w), bgr); });
        break;
    }
    case 24: forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { alphaCopyRow24(s, d, a.w, bg); }); break;
    case 16: forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { alphaCopyRow16(s, d, a.w, bg); }); break;
    default: break;
    }
}
