// Check boxes and owner-drawn buttons: pressed by the mouse or the space bar,
// operated on release while the pointer is still over them.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"
#include "zt_imaging.h"

namespace zt::controls {

namespace {

// The press, move and release rules both kinds share.
struct PressState {
    // References into the control itself, so the helpers take this struct by value and still
    // change the control. spaceHeld tells a press begun with the space bar from one begun with the
    // mouse.
    bool &pressed, &pointerInside, &spaceHeld;
};

// The press of the space bar arms the control and its release operates it. With Control or Alt
// down the key is left unhandled.
Reply pressKey(PressState s, bool enabled, uint32_t code, uint32_t q) {
    Reply r;
    if (!enabled || code != key::Space || (q & (qual::Control | qual::Alt))) return r;
    r.handled = true;
    if (q & qual::Released) {
        // A mouse press or a lost focus may have cleared spaceHeld since the key went down; the
        // release is then swallowed and operates nothing.
        if (!s.spaceHeld) return r;
        s.spaceHeld = false;
        s.pressed = false;
        r.redraw = true;
        r.notes |= NoteActivated;
        return r;
    }
    if (s.pressed) return r;  // auto-repeat of the held space bar
    s.spaceHeld = s.pressed = true;
    // The painters show a push only when pressed and pointerInside both hold, so a keyboard press
    // sets both wherever the pointer is.
    s.pointerInside = true;
    r.redraw = true;
    return r;
}

Reply pressDown(PressState s, bool enabled, const Rect &bounds, const MouseInput &in) {
    Reply r;
    if (!enabled || in.button != 1 || !bounds.contains(in.x, in.y)) return r;
    s.pressed = s.pointerInside = true;
    // The mouse takes over from a held space bar, whose later release then finds spaceHeld false
    // and does not operate the control as well.
    s.spaceHeld = false;
    r.handled = r.redraw = true;
    return r;
}

// Follows the pointer during a mouse press only. Such moves are handled, but a repaint is asked
// for just when the pointer crosses the edge.
Reply pressMove(PressState s, const Rect &bounds, const MouseInput &in) {
    Reply r;
    if (!s.pressed || s.spaceHeld) return r;
    r.handled = true;
    bool inside = bounds.contains(in.x, in.y);
    if (inside != s.pointerInside) {
        s.pointerInside = inside;
        r.redraw = true;
    }
    return r;
}

Reply pressUp(PressState s, const Rect &bounds, const MouseInput &in) {
    Reply r;
    if (!s.pressed || s.spaceHeld || in.button != 1) return r;
    r.handled = r.redraw = true;
    // Tested afresh from the release position, so the result does not depend on a move event
    // having come first.
    bool inside = bounds.contains(in.x, in.y);
    s.pressed = s.pointerInside = false;
    if (inside) r.notes |= NoteActivated;
    return r;
}

Reply pressFocus(PressState s, bool &focusedField, bool focused) {
    Reply r;
    if (focusedField == focused) return r;
    focusedField = focused;
    // The host sends the key release to the focused control, so this one may not see it and must
    // drop a space bar press now. A mouse press survives the loss of focus.
    if (!focused && s.spaceHeld) s.spaceHeld = s.pressed = s.pointerInside = false;
    r.redraw = true;
    return r;
}

PressState pressOf(CheckBox &b) { return PressState{b.pressed, b.pointerInside, b.spaceHeld}; }
PressState pressOf(Button &b) { return PressState{b.pressed, b.pointerInside, b.spaceHeld}; }

Reply toggled(CheckBox &b, Reply r) {
    // Flips before the reply is turned into a notification, so whoever reads that finds the new
    // state.
    if (r.notes & NoteActivated) b.checked = !b.checked;
    return r;
}

constexpr long CheckBoxSize = 13;

}  // namespace

Reply checkKey(CheckBox &b, uint32_t code, uint32_t q) { return toggled(b, pressKey(pressOf(b), b.enabled, code, q)); }
Reply checkMouseDown(CheckBox &b, const MouseInput &in) { return pressDown(pressOf(b), b.enabled, b.bounds, in); }
Reply checkMouseMove(CheckBox &b, const MouseInput &in) { return pressMove(pressOf(b), b.bounds, in); }
Reply checkMouseUp(CheckBox &b, const MouseInput &in) { return toggled(b, pressUp(pressOf(b), b.bounds, in)); }
Reply checkFocus(CheckBox &b, bool focused) { return pressFocus(pressOf(b), b.focused, focused); }

void paintCheckBox(const CheckBox &b, Painter &p) {
    if (b.bounds.empty()) return;
    bool disabled = !b.enabled;
    p.fillRect(b.bounds, look::windowBackground(false));
    long size = std::min(CheckBoxSize, b.bounds.height());
    // The box is centred vertically: in a row 20 high it starts (20 - 13) / 2 = 3 below the top.
    // Its bottom depends on that top and is filled in next.
    Rect box{b.bounds.left, b.bounds.top + (b.bounds.height() - size) / 2, b.bounds.left + size, 0};
    box.bottom = box.top + size;
    bool pushed = b.pressed && b.pointerInside;
    uint32_t inside = pushed ? uint32_t(ShadeColorZT(look::fieldBackground(false), 0.8)) : look::fieldBackground(false);
    p.fillRect(box, disabled ? uint32_t(DisableColorZT(inside)) : inside);
    look::shineBorder(p, box, true, disabled);
    // The mark is 7 pixels square, so a full box of 13 leaves 3 on each side.
    if (b.checked) look::checkMark(p, box.left + (size - 7) / 2, box.top + (size - 7) / 2, look::text(disabled));

    long textLeft = box.right + 4;
    Rect textRow{textLeft, b.bounds.top, b.bounds.right, b.bounds.bottom};
    look::textInRow(p, b.font, textRow, textLeft + 1, b.title, look::text(disabled));
    if (b.focused && b.enabled && !b.title.empty()) {
        long w = p.textWidth(b.font, b.title.data(), b.title.size());
        long h = p.lineHeight(b.font);
        long y = b.bounds.top + (b.bounds.height() - h) / 2;
        // The text starts at textLeft + 1, so this leaves one blank pixel between it and the dots
        // on either side. The intersection keeps the frame of a long title within the control.
        look::focusFrame(p, intersect(Rect{textLeft - 1, y - 1, textLeft + w + 3, y + h + 1}, b.bounds),
                         look::text(false));
    }
}

Reply buttonKey(Button &b, uint32_t code, uint32_t q) { return pressKey(pressOf(b), b.enabled, code, q); }
Reply buttonMouseDown(Button &b, const MouseInput &in) { return pressDown(pressOf(b), b.enabled, b.bounds, in); }
Reply buttonMouseMove(Button &b, const MouseInput &in) { return pressMove(pressOf(b), b.bounds, in); }
Reply buttonMouseUp(Button &b, const MouseInput &in) { return pressUp(pressOf(b), b.bounds, in); }
Reply buttonFocus(Button &b, bool focused) { return pressFocus(pressOf(b), b.focused, focused); }

bool buttonLooksPushed(const Button &b) { return b.on || (b.pressed && b.pointerInside); }

void paintStandardButton(const Button &b, Painter &p) {
    if (b.bounds.empty()) return;
    bool disabled = !b.enabled;
    bool pushed = buttonLooksPushed(b);
    uint32_t face = b.on ? look::colour(b.onColour, disabled) : look::buttonFace(disabled);
    p.fillRect(b.bounds, face);
    look::shineBorder(p, b.bounds, pushed, disabled);
    Rect inner = inset(b.bounds, 2);
    // The title moves with a momentary press; a button that is on keeps it in place and shows
    // onColour instead.
    if (pushed && !b.on) inner = Rect{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
    look::centredText(p, b.font, inner, b.title, look::text(disabled));
    paintButtonFocus(b, p);
}

// shineBorder takes two pixels, so an inset of 3 leaves one pixel of face between the bevel and
// the dots.
void paintButtonFocus(const Button &b, Painter &p) {
    if (b.focused && b.enabled) look::focusFrame(p, inset(b.bounds, 3), look::text(false));
}

// A draw function replaces the whole standard look, including the focus frame; it has to call
// paintButtonFocus itself to show one.
void paintButton(const Button &b, Painter &p) {
    if (b.draw) b.draw(b, p, b.drawUser);
    else paintStandardButton(b, p);
}

}  // namespace zt::controls
