// Putting native bitmaps and the library's images on drawing contexts.
#include "imaging/device_context.h"

using namespace zt::draw;

void DrawBitmapZT(ZTDrawInfo *info, ZTNativeBitmap *bitmap, long x, long y) {
    DeviceContext *dc = contextOf(info);
    if (!dc || !dc->bitmap || !bitmap) return;
    zt::raster::Target target = dc->target();
    long dx = x + info->originX, dy = y + info->originY;
    zt::raster::copyBitmap(target, bitmap, 0, 0, bitmap->width, bitmap->height, dx, dy, bitmap->width,
                           bitmap->height);
}

void StretchBitmapZT(ZTDrawInfo *info, ZTNativeBitmap *bitmap, long sourceX, long sourceY, long sourceWidth,
                     long sourceHeight, long destX, long destY, long destWidth, long destHeight) {
    DeviceContext *dc = contextOf(info);
    if (!dc || !dc->bitmap || !bitmap) return;
    // The raster clips destination and source itself, keeping the mapping between them,
    // so a bitmap partly outside either is cut rather than squeezed.
    zt::raster::Target target = dc->target();
    zt::raster::copyBitmap(target, bitmap, sourceX, sourceY, sourceWidth, sourceHeight, destX + info->originX,
                           destY + info->originY, destWidth, destHeight);
}

void DrawImageZT(ZTDrawInfo *info, unsigned short imageId, long x, long y) {
    if (!contextOf(info)) return;
    ZTNativeBitmap *image = GetImageZT(imageId);
    if (!image) return;
    DrawBitmapZT(info, image, x, y);
    FreeBitmapZT(image);
}
