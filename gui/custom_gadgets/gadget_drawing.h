// Drawing helpers shared by the library's custom gadgets: style pens with
// their disabled look, sunken fields and centred texts.
#ifndef ZT_GUI_GADGET_DRAWING_H
#define ZT_GUI_GADGET_DRAWING_H

#include "zt_gui.h"

namespace zt::gui {

constexpr unsigned long stylePen(unsigned n) { return ZTPenBase + n; }

// A colour word resolved, through DisableColorZT when the gadget is disabled.
inline unsigned long gadgetColour(unsigned long colour, bool disabled) {
    unsigned long c = GetColorZT(colour);
    return disabled ? DisableColorZT(c) : c;
}

inline bool drawRequest(uint16_t kind) {
    return kind == ZTCE_Draw || kind == ZTCE_Update || kind == ZTCE_DrawDisabled;
}

inline void fillArea(ZTDrawInfo *dc, long x, long y, long w, long h, unsigned long colour) {
    if (w <= 0 || h <= 0) return;
    SetPenZT(dc, colour);
    FillRectZT(dc, x, y, x + w - 1, y + h - 1);
}

// The text centred in the rectangle, transparent.
inline void drawCentred(ZTDrawInfo *dc, const char *text, long x, long y, long w, long h, unsigned long colour) {
    if (!text || !*text) return;
    long tx = 0, ty = 0;
    SetPenZT(dc, colour);
    SetTextTransparencyZT(dc, 1);
    CenterTextZT(dc, text, x, y, w, h, &tx, &ty);
    DrawTextZT(dc, text, tx, ty);
}

}  // namespace zt::gui

#endif
