// Rectangle copies between software and native bitmaps.
#include <algorithm>

#include "imaging/blit_areas.h"
#include "imaging/blit_kernels.h"

using namespace zt::pixels;

namespace {

// Source and destination as they are, or empty planes when either is missing.
template <class S, class D>
bool planes(const S *source, const D *destination, Plane &src, Plane &dst) {
    // Both planes are assigned even when the result is false, so callers must test the result
    // before they use either one.
    src = planeOf(source);
    dst = planeOf(destination);
    return src && dst;
}

void copyBytes(const Plane &src, const Plane &dst, const CopyArea &a) {
    // The source's pixel size serves for both sides, so callers must have made sure that the
    // depths are equal. memmove allows the two rows to overlap, as they can when a bitmap is
    // copied onto itself.
    size_t bytes = size_t(a.w) * size_t(src.bpp);
    forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { std::memmove(d, s, bytes); });
}

// Row kernels take a count of pixels, where copyBytes works in bytes.
void copyWith(zt::blit::RowFn fn, const Plane &src, const Plane &dst, const CopyArea &a) {
    forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { fn(s, d, size_t(a.w)); });
}

// S reads a source pixel and D writes it; both are fixed at compile time, so the row loop has no
// depth test.
template <class S, class D>
void convert(const Plane &src, const Plane &dst, const CopyArea &a) {
    forEachRow(src, dst, a, [&](const uint8_t *s, uint8_t *d) { convertRow<S, D>(s, d, a.w); });
}

// Native to native through blue-green-red for any pair of depths.
void convertNative(const Plane &src, const Plane &dst, const CopyArea &a) {
    // This branch serves the masked overload: the plain native overload sends equal depths to
    // copyBytes and comes here just for differing ones.
    if (src.depth == 32 && dst.depth == 32) return copyWith(zt::blit::kernels().keepFourth, src, dst, a);
    // The two nested calls turn the run-time depths into format types. The lambda arguments matter
    // for their types alone, which decltype passes on to convert.
    withNativeFormat(src.depth, [&](auto s) {
        withNativeFormat(dst.depth, [&](auto d) { convert<decltype(s), decltype(d)>(src, dst, a); });
    });
}

bool isNativeDepth(int depth) { return depth == 16 || depth == 24 || depth == 32; }

}  // namespace

void CopyBitmapZT(const ZTBitmap *source, ZTBitmap *destination, long sourceX, long sourceY, long width,
                  long height, long destX, long destY) {
    Plane src, dst;
    // No conversion exists between software depths, so a mismatch copies nothing.
    if (!planes(source, destination, src, dst) || src.depth != dst.depth) return;
    if (src.depth != 32 && src.depth != 8 && src.depth != 64 && src.depth != 128) return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    // The size is settled before clipping because the whole-block test below compares a.w and a.h
    // with the full bitmap.
    a.defaultSize(src);
    // The whole block at once when the copy covers two bitmaps of one layout.
    if (a.sx == 0 && a.sy == 0 && a.dx == 0 && a.dy == 0 && src.width == dst.width &&
        src.height == dst.height && a.w == src.width && a.h == src.height &&
        source->byteSize == destination->byteSize && source->bytesPerRow == destination->bytesPerRow) {
        // Equal byteSize and bytesPerRow let one memcpy take the pixels with any row padding. Two
        // bitmaps that share one pixel buffer are left alone, since memcpy must not be given
        // overlapping ranges and the copy would change nothing.
        if (source->pixels != destination->pixels)
            std::memcpy(destination->pixels, source->pixels, source->byteSize);
        return;
    }
    if (!a.clipForCopy(src, dst)) return;
    copyBytes(src, dst, a);
}

void CopyBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination, long sourceX, long sourceY, long width,
                  long height, long destX, long destY) {
    Plane src, dst;
    if (!planes(source, destination, src, dst) || src.depth != 32) return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    // Clipping sits inside each case, so an unsupported destination depth falls to the default and
    // nothing is written.
    switch (dst.depth) {
    case 32:
        if (a.clipForCopy(src, dst)) copyWith(zt::blit::kernels().softToNative, src, dst, a);
        break;
    case 24:
        if (a.clipForCopy(src, dst)) convert<Soft32, Native24>(src, dst, a);
        break;
    case 16:
        if (a.clipForCopy(src, dst)) convert<Soft32, Native16>(src, dst, a);
        break;
    default:
        break;
    }
}

void CopyBitmapZT(const ZTNativeBitmap *source, ZTBitmap *destination, long sourceX, long sourceY, long width,
                  long height, long destX, long destY) {
    Plane src, dst;
    // The software side must be 32-bit here as well; the native depth alone selects the
    // conversion.
    if (!planes(source, destination, src, dst) || dst.depth != 32) return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    switch (src.depth) {
    case 32:
        if (a.clipForCopy(src, dst)) copyWith(zt::blit::kernels().nativeToSoft, src, dst, a);
        break;
    case 24:
        if (a.clipForCopy(src, dst)) convert<Native24, Soft32>(src, dst, a);
        break;
    case 16:
        if (a.clipForCopy(src, dst)) convert<Native16, Soft32>(src, dst, a);
        break;
    default:
        break;
    }
}

void CopyBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination, long sourceX, long sourceY,
                  long width, long height, long destX, long destY) {
    Plane src, dst;
    if (!planes(source, destination, src, dst) || !isNativeDepth(src.depth) || !isNativeDepth(dst.depth))
        return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    if (!a.clipForCopy(src, dst)) return;
    // Equal depths move whole pixels, including bits that carry no colour, such as the fourth byte
    // at depth 32. Differing depths must be converted through the colour channels.
    if (src.depth == dst.depth)
        copyBytes(src, dst, a);
    else
        convertNative(src, dst, a);
}

void CopyBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination, ZTRectT<long> *mask, long sourceX,
                  long sourceY, long width, long height, long destX, long destY) {
    Plane src, dst;
    if (!planes(source, destination, src, dst) || !isNativeDepth(src.depth) || !isNativeDepth(dst.depth))
        return;
    CopyArea a(sourceX, sourceY, width, height, destX, destY);
    a.defaultSize(src);
    // Only destination pixels inside the mask are written: the mask clips like the destination.
    long left = 0, top = 0, right = dst.width, bottom = dst.height;
    if (mask) {
        long ml = clampCoordinate(mask->x), mt = clampCoordinate(mask->y);
        left = std::max(left, ml);
        top = std::max(top, mt);
        // With a destination 100 wide, a mask at x 90 with width 20 gives left 90 and right
        // min(100, 110) = 100, so ten columns stay open. A mask of zero width gives right no
        // greater than left, which leaves no column to write.
        right = std::min(right, ml + clampCoordinate(mask->width));
        bottom = std::min(bottom, mt + clampCoordinate(mask->height));
    }
    a.clipDestination(left, top, right, bottom);
    a.clipSource(src);
    if (a.empty()) return;
    // Even equal depths go through convertNative here, so a 16-bit pair is loaded and stored pixel
    // by pixel instead of being moved as bytes.
    convertNative(src, dst, a);
}
