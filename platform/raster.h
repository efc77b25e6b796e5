// The software raster that stands for the platform's 2D drawing interface:
// solid spans, rectangles, lines, ellipses, polygons, pixels, bitmap copies
// and coverage blending over 16, 24 and 32-bit native bitmaps.
//
// Geometry is the one drawing contexts promise:
// - rectangles are given with right and bottom exclusive (callers that take
//   inclusive corners add 1);
// - a line leaves out its end point, like a platform line segment;
// - polygons are filled by the even-odd rule, a pixel being inside when its
//   centre is (left and top edges included, right and bottom excluded);
// - an ellipse covers the pixels whose centres lie inside the ellipse
//   inscribed in its rectangle; its outline is the ring of covered pixels
//   that touch an uncovered one.
//
// Colours are 0x00RRGGBB words; the top byte is ignored. Every operation is
// clipped to the target's clip rectangle, and every pixel it writes grows the
// target's changed rectangle when one is attached.
#ifndef ZT_PLATFORM_RASTER_H
#define ZT_PLATFORM_RASTER_H

#include <cstdint>

#include "zt_imaging.h"

namespace zt::raster {

struct Target {
    ZTNativeBitmap *bitmap = nullptr;  // 16, 24 or 32 bits; anything else draws nothing
    long clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right, bottom exclusive
    ZTRectT<long> *changed = nullptr;  // grown to cover every pixel written
};

// A target over the whole bitmap, no changed rectangle.
Target targetFor(ZTNativeBitmap *bitmap);
// Clips to the rectangle intersected with the bitmap (right, bottom exclusive).
void setClip(Target &target, long left, long top, long right, long bottom);
// Clips to the whole bitmap again.
void resetClip(Target &target);
// True when the target can be drawn on.
bool drawable(const Target &target);

// Grows `into` to cover the rectangle (right, bottom exclusive); empty rectangles change nothing.
void unionRect(ZTRectT<long> &into, long left, long top, long right, long bottom);

// Pixel address of (x, y) counted from the top; no checks.
inline uint8_t *pixelAddress(const ZTNativeBitmap *bitmap, long x, long y) {
    return bitmap->pixels + bitmap->firstRowOffset + y * long(bitmap->rowStep) +
           x * long(bitmap->bytesPerPixel);
}

void fillRect(Target &target, long left, long top, long right, long bottom, uint32_t colour);
// One-pixel frame just inside the rectangle.
void frameRect(Target &target, long left, long top, long right, long bottom, uint32_t colour);
// From (x1, y1) towards (x2, y2), leaving out (x2, y2).
void drawLine(Target &target, long x1, long y1, long x2, long y2, uint32_t colour);
// Connected segments through `count` points (x, y pairs), each leaving out its end point.
void drawPolyline(Target &target, const long *points, long count, uint32_t colour);
void fillPolygon(Target &target, const long *points, long count, uint32_t colour);
// Ellipse inscribed in the rectangle; either colour may be null (nothing of that part).
void drawEllipse(Target &target, long left, long top, long right, long bottom, const uint32_t *outline,
                 const uint32_t *fill);

void setPixel(Target &target, long x, long y, uint32_t colour);
// The colour at (x, y); false (and 0) outside the clip.
bool getPixel(const Target &target, long x, long y, uint32_t *colour);

// Copies a source rectangle of any native depth onto the destination rectangle,
// scaling by nearest sample when the sizes differ. Rectangles may lie partly
// outside either bitmap; only the overlapping part is drawn.
void copyBitmap(Target &target, const ZTNativeBitmap *source, long sourceX, long sourceY, long sourceWidth,
                long sourceHeight, long destX, long destY, long destWidth, long destHeight);

// Blends `colour` over the target through an 8-bit coverage mask (255 = opaque)
// of width x height bytes with the given pitch, its top-left at (x, y).
void blendCoverage(Target &target, long x, long y, const uint8_t *coverage, long width, long height,
                   long pitch, uint32_t colour);

// Describes a pixel block top-down (positive row step) as a 32-bit native bitmap
// record, for drawing straight onto a presentation surface.
ZTNativeBitmap describePixels32(uint8_t *pixels, long width, long height, long pitch);

}  // namespace zt::raster

#endif
