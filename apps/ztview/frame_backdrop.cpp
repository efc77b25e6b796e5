/*
 * Paints the chequerboard by building one strip that holds a full vertical period of the pattern
 * and repeating it down the bitmap.
 */
#include "frame_backdrop.h"

namespace ztview {

void paintBackdrop(ZTNativeBitmap *bitmap) {
    if (!bitmap) return;
    // One row of squares of each phase, copied down the bitmap.
    long w = bitmap->width, h = bitmap->height;
    // Two squares make 16 rows, after which the colours repeat, so copies placed at 0, 16, 32 and
    // on join without a seam.
    ZTBitmap *rows = AllocBitmapZT(w, 2 * BackdropSquare, 32);
    if (!rows) {
        FillBitmapZT(bitmap, BackdropLight);
        return;
    }
    for (long y = 0; y < rows->height; ++y)
        for (long x = 0; x < w; ++x) {
            unsigned long c = backdropColour(x, y);
            uint8_t *p = rows->pixels + y * rows->bytesPerRow + x * 4;
            p[0] = 255;
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    for (long y = 0; y < h; y += rows->height) CopyBitmapZT(rows, bitmap, 0, 0, w, rows->height, 0, y);
    FreeBitmapZT(rows);
}

}  // namespace ztview
