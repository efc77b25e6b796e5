// Style pens: setting their colours, their shared brushes, and repainting the
// interface after a change.
#include "gui/style/style_pens.h"

#include "imaging/colour_words.h"
#include "imaging/device_context.h"
#include "imaging/drawing_contexts.h"
#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::style {

namespace {

ZTStyle *current() { return ZTEnv ? ZTEnv->style : nullptr; }

// Makes a new brush on each call; the slot it is stored in owns it.
ZTHandle brushOf(unsigned long colour) { return CreatePatternBrushNew(draw::platformColour(colour)); }

// A slot owns its brush, so the old one is deleted before it is overwritten. Passing null just
// empties the slot.
void replace(ZTHandle &slot, ZTHandle brush) {
    draw::deleteBrush(slot);
    slot = brush;
}

}  // namespace

// Of the pens 1 to 17, only 2, 13, 15 and 16 have none.
bool hasSharedBrush(unsigned pen) {
    switch (pen) {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 17:
        return true;
    default:
        return false;
    }
}

void makeBrushes() {
    ZTStyle *s = current();
    if (!s) return;
    for (unsigned pen = 1; pen <= ZTStylePenCount; ++pen) {
        ZTHandle &slot = s->brushes[colours::penSlot(pen)];
        // Pens count from 1, and penSlot turns the number into the index shared by pens and
        // brushes. A pen without a shared brush gets a null slot.
        replace(slot, hasSharedBrush(pen) ? brushOf(s->pens[colours::penSlot(pen)]) : nullptr);
    }
    replace(s->blackBrush, brushOf(0x000000));
    replace(s->disabledFaceBrush, brushOf(DisableColorZT(s->pens[colours::penSlot(10)])));
    replace(s->pen12Brush, brushOf(s->pens[colours::penSlot(12)]));
    replace(s->pen12DisabledBrush, brushOf(DisableColorZT(s->pens[colours::penSlot(12)])));
}

void deleteBrushes() {
    ZTStyle *s = current();
    if (!s) return;
    // The slots end up null, so a later makeBrushes or a second call does not delete a brush
    // twice.
    for (ZTHandle &slot : s->brushes) replace(slot, nullptr);
    replace(s->blackBrush, nullptr);
    replace(s->disabledFaceBrush, nullptr);
    replace(s->pen12Brush, nullptr);
    replace(s->pen12DisabledBrush, nullptr);
}

}  // namespace zt::style

void SetStylePenZT(unsigned long pen, unsigned long colour) {
    ZTStyle *s = ZTEnv ? ZTEnv->style : nullptr;
    // Pens arrive as ZTPenBase + 1 up to ZTPenBase + ZTStylePenCount; anything else is ignored.
    // Below, n is the plain number from 1.
    if (!s || pen < ZTPenBase + 1 || pen > ZTPenBase + ZTStylePenCount) return;
    unsigned n = unsigned(pen - ZTPenBase);
    int slot = zt::colours::penSlot(n);
    // Only the 24 colour bits are kept.
    s->pens[slot] = uint32_t(colour & 0x00FFFFFF);
    if (zt::style::hasSharedBrush(n)) {
        // The shared brush takes the new colour in place: drawing contexts that
        // hold it keep a valid brush, and paint in the new colour from now on.
        uint32_t platform = zt::draw::platformColour(s->pens[slot]);
        auto *brush = static_cast<zt::draw::Brush *>(s->brushes[slot]);
        // The slot is an untyped handle, so the magic is checked before writing through it. An
        // empty slot gets a new brush.
        if (brush && brush->magic == zt::draw::BrushMagic)
            brush->colour = platform;
        else
            s->brushes[slot] = CreatePatternBrushNew(platform);
    }
}

// The cast selects the unsigned long overload; without it this function would call itself.
void SetStylePenZT(unsigned long pen, ZTLONGCOLOR colour) { SetStylePenZT(pen, (unsigned long)colour); }

void SetStylePenZT(unsigned long pen, ZTFloatRGB *colour) {
    if (!colour) return;
    // Truncation toward zero, as the colour is meant (0.999 gives 254); out-of-range values are clamped.
    auto byte = [](double v) -> unsigned long {
        double scaled = v * 255.0;
        // Written as a negated comparison so that a NaN also gives 0.
        if (!(scaled > 0.0)) return 0;
        if (scaled >= 255.0) return 255;
        return (unsigned long)scaled;
    };
    // Packed with red highest: red 0.5, green 1.0 and blue 0.0 become 127, 255 and 0, so 0x7FFF00.
    SetStylePenZT(pen, (byte(colour->red) << 16) | (byte(colour->green) << 8) | byte(colour->blue));
}

// Setting a pen does not repaint, so several can be changed and then shown together with one call.
void RefreshUIZT(void) {
    if (ZTEnv) zt::platform::invalidateAllWindows();
}
