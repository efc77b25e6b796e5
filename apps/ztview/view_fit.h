// Fitting the picture into the area the window gives it: the largest size of
// the frame's shape (pixel aspect applied) inside the area, centred.
#ifndef ZTVIEW_VIEW_FIT_H
#define ZTVIEW_VIEW_FIT_H

#include <algorithm>
#include <cmath>

namespace ztview {

struct PictureSize {
    long width = 1, height = 1;
};

// The picture of `displayWidth` x `height` (its shape on screen) scaled to fit
// `areaWidth` x `areaHeight`; `grow` allows sizes above the picture's own.
inline PictureSize fitPicture(double displayWidth, long height, long areaWidth, long areaHeight, bool grow) {
    PictureSize s;
    if (!(displayWidth > 0) || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return s;
    double scale = std::min(double(areaWidth) / displayWidth, double(areaHeight) / double(height));
    if (!grow) scale = std::min(scale, 1.0);
    // The side that limits the scale fills the area exactly.
    s.width = std::clamp(long(std::lround(displayWidth * scale)), 1L, areaWidth);
    s.height = std::clamp(long(std::lround(double(height) * scale)), 1L, areaHeight);
    return s;
}

}  // namespace ztview

#endif
