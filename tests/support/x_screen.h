// Reading the screen of an X server back through X itself (not through the
// library's own buffers), for comparing what a real window shows.
#ifndef ZT_TESTS_SUPPORT_X_SCREEN_H
#define ZT_TESTS_SUPPORT_X_SCREEN_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt::test {

// A rectangle of the root window as 0x00RRGGBB words, rows top-down.
struct ScreenShot {
    long left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(long x, long y) const { return pixels[size_t((y - top) * width + (x - left))]; }
};

inline bool grabScreen(const std::string &display, long left, long top, long width, long height, ScreenShot *shot) {
    Display *d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XSync(d, False);
    XImage *image = XGetImage(d, DefaultRootWindow(d), int(left), int(top), unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    bool ok = image != nullptr;
    if (ok) {
        shot->left = left;
        shot->top = top;
        shot->width = width;
        shot->height = height;
        shot->pixels.resize(size_t(width * height));
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                unsigned long p = XGetPixel(image, int(x), int(y));
                uint32_t r = uint32_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
                uint32_t g = uint32_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
                uint32_t b = uint32_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
                shot->pixels[size_t(y * width + x)] = (r << 16) | (g << 8) | b;
            }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return ok;
}

}  // namespace zt::test

#endif
