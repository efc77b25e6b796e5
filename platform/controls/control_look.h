// Colours and shapes the controls share: style pens, the greyed-out look,
// shine borders, arrows, the check mark and the focus frame.
#ifndef ZT_PLATFORM_CONTROLS_CONTROL_LOOK_H
#define ZT_PLATFORM_CONTROLS_CONTROL_LOOK_H

#include <string_view>

#include "platform/controls.h"

namespace zt::controls::look {

// The current colour of style pen n (1 to 17).
uint32_t pen(int n);
// A colour resolved (style pen words become their colour), greyed when disabled.
uint32_t colour(uint32_t word, bool disabled);
// Background of entries, lists and scroll bar tracks: pen 1 at 85 %.
uint32_t fieldBackground(bool disabled);
uint32_t text(bool disabled);            // pen 7
uint32_t selectionBackground(bool disabled);  // pen 12
uint32_t buttonFace(bool disabled);      // pen 10
uint32_t windowBackground(bool disabled);  // pen 1

void hLine(Painter &p, long x1, long x2, long y, uint32_t colour);  // x2 exclusive
void vLine(Painter &p, long x, long y1, long y2, uint32_t colour);  // y2 exclusive
void frame(Painter &p, const Rect &r, uint32_t colour);             // one pixel just inside
// A dotted one-pixel frame just inside r (every other pixel).
void focusFrame(Painter &p, const Rect &r, uint32_t colour);

// The bevelled frame of buttons and fields: pen 3 outside, then the light and
// dark edges (swapped when sunken), greyed when disabled.
void shineBorder(Painter &p, const Rect &r, bool sunken, bool disabled);

enum class Direction : uint8_t { Up, Down, Left, Right };
// A solid triangle of `size` rows pointing the way given, centred in box.
void arrow(Painter &p, const Rect &box, Direction direction, long size, uint32_t colour);
// The check mark, 7 x 7 pixels with its top-left at (x, y).
void checkMark(Painter &p, long x, long y, uint32_t colour);

// Text vertically centred in r, starting at x, clipped to r.
void textInRow(Painter &p, Font font, const Rect &r, long x, std::string_view text, uint32_t colour);
// Text centred both ways in r, clipped to r.
void centredText(Painter &p, Font font, const Rect &r, std::string_view text, uint32_t colour);

}  // namespace zt::controls::look

#endif
