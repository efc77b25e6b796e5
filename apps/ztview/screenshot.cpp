/*
 * Copies a window's pixels one at a time into a temporary 32-bit bitmap and passes that to
 * writePng, whose result and error text go back to the caller unchanged.
 */
#include "screenshot.h"

#include "png_file.h"

namespace ztview {

bool saveScreenshot(ZTWindow *window, const std::string &path, std::string *error) {
    if (!window || window->width <= 0 || window->height <= 0) {
        *error = "the viewer has no window to take a screenshot of";
        return false;
    }
    ZTBitmap *picture = AllocBitmapZT(window->width, window->height, 32);
    // A failed allocation skips DrawBeginZT, so one null test covers both failures.
    ZTDrawInfo *dc = picture ? DrawBeginZT(window) : nullptr;
    if (!dc) {
        FreeBitmapZT(picture);
        *error = "cannot read the viewer's window";
        return false;
    }
    for (long y = 0; y < picture->height; ++y) {
        uint8_t *p = picture->pixels + y * picture->bytesPerRow;
        for (long x = 0; x < picture->width; ++x, p += 4) {
            ZTRGB c{};
            ReadPixelZT(dc, x, y, &c);
            // Bytes run alpha, red, green, blue; the shift keeps bits 8 to 15 of a channel, so
            // 0x80FF becomes 128.
            p[0] = 255;
            p[1] = uint8_t(c.red >> 8);
            p[2] = uint8_t(c.green >> 8);
            p[3] = uint8_t(c.blue >> 8);
        }
    }
    DrawEndZT(dc);
    bool ok = writePng(path, picture, error);
    FreeBitmapZT(picture);
    return ok;
}

}  // namespace ztview
