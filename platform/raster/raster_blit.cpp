// Copying native bitmaps onto a target (with nearest-sample scaling) and
// blending a colour through a coverage mask (text).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/raster_spans.h"

namespace zt::raster {

namespace {

// Accepts the depths readPixelUnchecked can decode; for any other depth it would return 0 and the
// copy would paint black.
bool readableSource(const ZTNativeBitmap *source) {
    return source && source->pixels && source->width > 0 && source->height > 0 &&
           (source->depth == 16 || source->depth == 24 || source->depth == 32);
}

}  // namespace

// The destination rectangle is clipped first, then each surviving pixel is mapped back to its
// source pixel. Columns are mapped once into a table shared by all rows, while the source row is
// worked out per row. Rows then go over as one block where possible, otherwise pixel by pixel
// through a colour word, which also converts between depths.
void copyBitmap(Target &target, const ZTNativeBitmap *source, long sourceX, long sourceY, long sourceWidth,
                long sourceHeight, long destX, long destY, long destWidth, long destHeight) {
    if (!drawable(target) || !readableSource(source)) return;
    if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return;
    long left = std::max(destX, target.clipLeft), top = std::max(destY, target.clipTop);
    long right = std::min(destX + destWidth, target.clipRight);
    long bottom = std::min(destY + destHeight, target.clipBottom);
    if (left >= right || top >= bottom) return;

    bool sameSize = sourceWidth == destWidth && sourceHeight == destHeight;
    // Source column of every destination column (-1 when outside the source).
    std::vector<long> columns(size_t(right - left));
    for (long x = left; x < right; ++x) {
        long i = x - destX;
        // Samples at the centre of the destination pixel: (i + 0.5) * sourceWidth / destWidth,
        // doubled to stay in integers. Shrinking 4 columns to 2 picks columns 1 and 3; stretching
        // 2 to 4 picks 0, 0, 1, 1. The 128-bit product cannot overflow for large sizes. Offsets
        // count from destX and not from the clipped left, so clipping never shifts the sampling.
        long sx = sameSize ? sourceX + i : sourceX + long((__int128(2) * i + 1) * sourceWidth / (__int128(2) * destWidth));
        columns[size_t(x - left)] = (sx >= 0 && sx < source->width) ? sx : -1;
    }
    // Starts inverted, so that if no row meets the source the range stays empty and no change is
    // reported.
    long changedTop = bottom, changedBottom = top;
    for (long y = top; y < bottom; ++y) {
        long j = y - destY;
        long sy = sameSize ? sourceY + j
                           : sourceY + long((__int128(2) * j + 1) * sourceHeight / (__int128(2) * destHeight));
        if (sy < 0 || sy >= source->height) continue;
        changedTop = std::min(changedTop, y);
        changedBottom = y + 1;
        long first = columns.front(), lastColumn = columns.back();
        // At equal size the columns rise by one, so when both ends are inside the source
        // everything between them is too.
        bool contiguous = sameSize && first >= 0 && lastColumn >= 0;
        if (contiguous && source->depth == target.bitmap->depth) {
            // Equal depths need no conversion. The bytes go over as they are, including the top
            // byte of 32-bit pixels, which writePixelUnchecked would clear.
            std::memcpy(pixelAddress(target.bitmap, left, y), pixelAddress(source, first, sy),
                        size_t(right - left) * size_t(source->bytesPerPixel));
            continue;
        }
        for (long x = left; x < right; ++x) {
            long sx = columns[size_t(x - left)];
            // A column outside the source leaves the target pixel untouched.
            if (sx < 0) continue;
            detail::writePixelUnchecked(target.bitmap, x, y, detail::readPixelUnchecked(source, sx, sy));
        }
    }
    if (changedTop < changedBottom) detail::noteChanged(target, left, changedTop, right, changedBottom);
}

// Each mask byte sets how far the target pixel moves towards the colour: 0 leaves it, 255 replaces
// it, and values between mix each channel separately. The loops visit only the clipped block.
void blendCoverage(Target &target, long x, long y, const uint8_t *coverage, long width, long height, long pitch,
                   uint32_t colour) {
    if (!drawable(target) || !coverage || width <= 0 || height <= 0) return;
    long left = std::max(x, target.clipLeft), top = std::max(y, target.clipTop);
    long right = std::min(x + width, target.clipRight), bottom = std::min(y + height, target.clipBottom);
    if (left >= right || top >= bottom) return;
    const int sr = int((colour >> 16) & 255), sg = int((colour >> 8) & 255), sb = int(colour & 255);
    ZTNativeBitmap *bitmap = target.bitmap;
    // Integer division truncates towards zero, so the 127 takes the sign of the difference to
    // round to nearest in both directions. With s = 255, d = 0, a = 128 this gives 32767 / 255 =
    // 128; with s = 0, d = 255 it gives 255 - 128 = 127. The result never leaves the range between
    // d and s.
    auto mix = [](int s, int d, int a) { return d + ((s - d) * a + (s >= d ? 127 : -127)) / 255; };
    if (bitmap->depth == 32) {
        // Text is most of a repaint after the fills: the common depth walks
        // its rows directly, with the same arithmetic as every depth below.
        const uint32_t solid = colour & 0x00FFFFFFu;
        for (long row = top; row < bottom; ++row) {
            // Skips the mask rows and columns cut off by the clip: with x = -3 and left = 0, each
            // row starts at its fourth byte.
            const uint8_t *mask = coverage + (row - y) * pitch + (left - x);
            uint8_t *at = pixelAddress(bitmap, left, row);
            for (long col = left; col < right; ++col, ++mask, at += 4) {
                int a = *mask;
                if (a == 0) continue;
                uint32_t out = solid;
                if (a != 255)
                    out = (uint32_t(mix(sr, at[2], a)) << 16) | (uint32_t(mix(sg, at[1], a)) << 8) |
                          uint32_t(mix(sb, at[0], a));
                std::memcpy(at, &out, 4);
            }
        }
        // Reports the whole clipped block, including pixels whose coverage was 0.
        detail::noteChanged(target, left, top, right, bottom);
        return;
    }
    for (long row = top; row < bottom; ++row) {
        const uint8_t *mask = coverage + (row - y) * pitch + (left - x);
        for (long col = left; col < right; ++col, ++mask) {
            int a = *mask;
            if (a == 0) continue;
            if (a == 255) {
                detail::writePixelUnchecked(bitmap, col, row, colour);
                continue;
            }
            // A 16-bit pixel is widened to 8 bits per channel for the mix and loses its low three
            // bits again when written.
            uint32_t d = detail::readPixelUnchecked(bitmap, col, row);
            int dr = int((d >> 16) & 255), dg = int((d >> 8) & 255), db = int(d & 255);
            dr += ((sr - dr) * a + (sr >= dr ? 127 : -127)) / 255;
            dg += ((sg - dg) * a + (sg >= dg ? 127 : -127)) / 255;
            db += ((sb - db) * a + (sb >= db ? 127 : -127)) / 255;
            detail::writePixelUnchecked(bitmap, col, row, (uint32_t(dr) << 16) | (uint32_t(dg) << 8) | uint32_t(db));
        }
    }
    detail::noteChanged(target, left, top, right, bottom);
}

}  // namespace zt::raster
