/*
 * Maps a pointer column to a value and a value to a column, squaring the position one way and
 * taking the root the other when the box is quadratic, so both directions agree.
 */
#include "gui/custom_gadgets/text_box_scale.h"

#include <algorithm>
#include <cmath>

namespace zt::gui {

// The track runs from x = 3 over width - 8 pixels.
double textBoxValueAt(const ZTTextBoxData &box, long x, long width) {
    if (box.unlimited) return double(x) * box.step;
    long track = std::max<long>(1, width - 8);
    double t = double(std::clamp<long>(x, 0, std::max<long>(0, width)) - 3) / double(track);
    t = std::clamp(t, 0.0, 1.0);
    double u = (box.flags & ZTTB_Quadratic) ? t * t : t;
    // Limits 0 to 200, width 108 and x 53 give t 0.5: value 100, or 50 when quadratic.
    return box.minimum + u * (box.maximum - box.minimum);
}

long textBoxPositionOf(const ZTTextBoxData &box, double value, long width) {
    if (box.unlimited) return box.step != 0.0 ? long(std::lround(value / box.step)) : 0;
    double range = box.maximum - box.minimum;
    double u = range > 0 ? std::clamp((value - box.minimum) / range, 0.0, 1.0) : 0.0;
    double t = (box.flags & ZTTB_Quadratic) ? std::sqrt(u) : u;
    return long(std::lround(t * double(std::max<long>(0, width - 8)))) + 3;
}

}  // namespace zt::gui
