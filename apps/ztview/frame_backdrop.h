// The chequerboard a frame's transparent parts show.
#ifndef ZTVIEW_FRAME_BACKDROP_H
#define ZTVIEW_FRAME_BACKDROP_H

#include <ztlib.h>

namespace ztview {

constexpr long BackdropSquare = 8;
constexpr unsigned long BackdropLight = 0x00A0A0A0;
constexpr unsigned long BackdropDark = 0x00606060;

// Colour word of the backdrop at a point of the frame view.
inline unsigned long backdropColour(long x, long y) {
    return ((x / BackdropSquare + y / BackdropSquare) & 1) ? BackdropDark : BackdropLight;
}

// Fills a native bitmap with the chequerboard.
void paintBackdrop(ZTNativeBitmap *bitmap);

}  // namespace ztview

#endif
