// The numeric text box: a value dragged with the mouse, stepped with
// Ctrl-clicks, typed into an in-place entry field after a single click, or
// changed in the calculator after a double click.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/custom_gadgets/text_box_scale.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"
#include "zt_media.h"

namespace zt::gui {

namespace {

// A plain click waits this many ticks after the button is let go before the entry field opens,
// which leaves time for a second press to make it a double click.
constexpr uint32_t ArmTicks = 3;
constexpr uint16_t DragCursor = 1010;

ZTTextBoxData *recordOf(ZTItem *item) { return static_cast<ZTTextBoxData *>(item->customData); }

int32_t roundedState(double v) {
    double r = std::round(v);  // half away from zero
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return int32_t(r);
}

// The second character counts only after a first one, so a leading zero means no suffix at all.
std::string suffixOf(const ZTTextBoxData &b) {
    std::string s;
    if (b.suffix[0]) s += b.suffix[0];
    if (b.suffix[0] && b.suffix[1]) s += b.suffix[1];
    return s;
}

void raiseBoxEvent(ZTItem *item, uint32_t qualifiers) {
    raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(item), item, qualifiers);
}

// One drag step over `movement` pixels; true when the value changed.
bool dragStep(ZTItem *item, ZTTextBoxData &b, long movement, uint32_t qualifiers, bool factors) {
    // A step of zero acts as 1, which also keeps the divisions by the step below defined.
    double step = b.step != 0.0 ? b.step : 1.0;
    bool shift = factors && (qualifiers & ZTQ_Shift);
    // With Shift and Ctrl together the factors cancel to the plain step, but the rounding for
    // Shift still applies.
    if (shift) step *= 10.0;
    if (factors && (qualifiers & ZTQ_Control)) step *= 0.1;
    double before = item->realValue;
    // The steps are counted from the movement, so that a value rounded to a
    // multiple of the step does not hold the drag back; a new step size
    // (Shift or Ctrl pressed or let go) counts from the value reached.
    double count = (step == b.dragStep) ? double(b.stepCount) : std::trunc((before - b.startValue) / step);
    count += double(movement);
    b.dragStep = step;
    double v = b.startValue + count * step;
    if (shift) {
        // The value is rounded while the count is not. From a start of 13 with step 10, count 1
        // gives 23, rounded to 20, and count 2 gives 33, rounded to 30. At count 0 the start value
        // 13 comes back as it was.
        double rounded = std::round(v / step) * step;
        // Never rounded to the other side of the start value.
        if (count == 0 || (v - b.startValue) * (rounded - b.startValue) < 0) rounded = b.startValue;
        v = rounded;
    }
    // A minimum above the maximum means no limits; std::clamp must not be called with such a pair.
    if (!b.unlimited && b.minimum <= b.maximum) {
        double limited = std::clamp(v, b.minimum, b.maximum);
        // The count is cut back to the limit so that turning round takes effect at once. From 90
        // with maximum 100 and step 1, a movement of 50 stops at 100 with count 10, and a movement
        // of -1 then gives 99.
        if (limited != v) count = std::trunc((limited - b.startValue) / step);
        v = limited;
    }
    // Saturates before the cast, since a count too large for int32 could not be converted.
    b.stepCount = count > 2e9 ? INT32_MAX : count < -2e9 ? INT32_MIN : int32_t(count);
    if (v == before) return false;
    item->realValue = v;
    item->state = roundedState(v);
    wl::repaintItem(item);
    return true;
}

// Takes the value straight from the pointer's place on the track instead of counting steps. The
// caller learns from the changed field whether anything moved.
void setFromPointer(ZTItem *item, ZTTextBoxData &b, long x) {
    double v = textBoxValueAt(b, x, item->width);
    if (v == item->realValue) return;
    item->realValue = v;
    item->state = roundedState(v);
    wl::repaintItem(item);
    b.changed = 1;
}

// Both records are filled by position, so the values here must stay in the field order of
// ZTCalcTimeData and ZTCalcRealData.
void openCalculator(ZTItem *item, ZTTextBoxData &b) {
    if (b.time) {
        ZTCalcTimeData d{item->realValue, b.minimum, b.maximum, b.unlimited, 0, b.rate, b.units, b.zeroBased};
        DisplayCalculatorZT(item, ZTCalcTime, &d, 1);
    } else {
        ZTCalcRealData d{item->realValue, b.minimum, b.maximum, b.unlimited, b.decimals, {b.suffix[0], b.suffix[1]}};
        DisplayCalculatorZT(item, ZTCalcReal, &d, 1);
    }
}

std::string valueText(ZTItem *item, const ZTTextBoxData &b) {
    const char *title = item->text && *item->text ? item->text : nullptr;
    std::string out = title ? std::string(title) + " " : std::string();
    char buffer[96];
    if (b.time) {
        ZTTimeValue t{item->realValue, b.rate};
        TimecodeToStringZT(buffer, &t, ZTTimeUnits(b.units), b.zeroBased);
        return out + buffer;
    }
    char format[16];
    // Builds the number format first: 2 decimals give "%.2f", so 3.14159 with title "Size" and
    // suffix "m" reads "Size 3.14m". Decimals are capped at 20, and snprintf cuts whatever would
    // overrun the buffer.
    std::snprintf(format, sizeof format, "%%.%df", int(std::min<uint8_t>(b.decimals, 20)));
    std::snprintf(buffer, sizeof buffer, format, item->realValue);
    return out + buffer + suffixOf(b);
}

void draw(ZTCustomEvent *e, ZTTextBoxData &b) {
    ZTItem *item = e->item;
    bool disabled = e->kind == ZTCE_DrawDisabled || (item->flags & ZTIF_Disabled);
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    long w = item->width, h = item->height;
    SetFontZT(dc, (item->flags & ZTIF_Small) ? 1 : 0);
    // While the entry field is open the value is left out, because the popup lies over that place;
    // the title and suffix stay visible on either side of it.
    if (!disabled && b.entryOpen) {
        fillArea(dc, 0, 0, w, h, GetColorZT(stylePen(1)));
        const char *title = item->text && *item->text ? item->text : "BLAH";
        SetPenZT(dc, GetColorZT(stylePen(7)));
        SetTextTransparencyZT(dc, 1);
        long th = GetTextHeightZT(dc, title);
        DrawTextZT(dc, title, 2, (h - th + 1) / 2);
        std::string suffix = suffixOf(b);
        if (!suffix.empty()) DrawTextZT(dc, suffix.c_str(), w - 2 - GetTextWidthZT(dc, suffix.c_str()), (h - th + 1) / 2);
        DrawEndZT(dc);
        return;
    }
    unsigned long f = GetColorZT(stylePen(b.pressed ? 17 : 11));
    if (disabled) f = DisableColorZT(f);
    fillArea(dc, 2, 2, w - 4, h - 4, f);
    std::string text = valueText(item, b);
    // Centred in a height reduced by 6, which lifts the text clear of the strip along the bottom.
    drawCentred(dc, text.c_str(), 0, 0, w, h - 6, gadgetColour(stylePen(7), disabled));
    unsigned long strip = ShadeColorZT(f, 0.85);
    fillArea(dc, 2, h - 7, w - 4, 5, strip);
    if (!b.unlimited) {
        if (b.pressed) {
            // During a press the start value keeps its own mark on the strip. It is drawn first,
            // so the line of the current value covers it where both fall on one column.
            long sx = textBoxPositionOf(b, b.startValue, w);
            SetPenZT(dc, GetColorZT(stylePen(8)));
            DrawLineZT(dc, sx, h - 7, sx, h - 3);
        }
        long x = textBoxPositionOf(b, item->realValue, w);
        SetPenZT(dc, gadgetColour(stylePen(7), disabled));
        DrawLineZT(dc, x, b.pressed ? 1 : h - 7, x, h - 3);
    } else if (b.pressed) {
        // Stripes that move with the value.
        SetPenZT(dc, ShadeColorZT(f, 0.65));
        for (long y = h - 7; y <= h - 3; ++y) {
            // The second modulo keeps the offset within 1 to 8 for negative differences too. State
            // 0 and y 13 give -13 % 8 = -5, then 3, then start 4. Each row down shifts the dashes
            // by one pixel, which makes the stripes slant.
            long start = (((long(item->state) - y) % 8) + 8) % 8 + 1;
            for (long x = 2 + start; x <= w - 3; x += 8) DrawLineZT(dc, x, y, std::min(x + 2, w - 3), y);
        }
    }
    unsigned long frame = disabled ? DisableColorZT(GetColorZT(stylePen(1))) : GetColorZT(stylePen(1));
    SetPenZT(dc, ShadeColorZT(frame, 0.75));
    DrawLineZT(dc, 0, 0, w - 1, 0);
    DrawLineZT(dc, 0, 0, 0, h - 1);
    SetPenZT(dc, ShadeColorZT(frame, 1.25));
    DrawLineZT(dc, w - 1, 1, w - 1, h - 1);
    DrawLineZT(dc, 1, h - 1, w - 1, h - 1);
    SetPenZT(dc, ShadeColorZT(f, 0.25));
    DrawRectZT(dc, 1, 1, w - 2, h - 2);
    DrawEndZT(dc);
}

}  // namespace

// A press fixes the start value, moves drag from it, and the release decides what the gesture was:
// a finished drag or Alt-click, a Ctrl step, a double click, or a plain click that arms the tick
// handler. Without a record from ZTCE_Create, later events do nothing.
int textBoxFunction(ZTCustomEvent *e) {
    ZTItem *item = e->item;
    if (e->kind == ZTCE_Create) {
        // The memory comes cleared, so just the fields that must not start at zero are set below.
        auto *b = static_cast<ZTTextBoxData *>(AllocMemoryZT(sizeof(ZTTextBoxData), ZTMEM_Clear));
        if (!b) return 1;
        b->minimum = item->realMinimum;
        b->maximum = item->realMaximum;
        b->step = 1.0;
        b->rate = 30.0;
        b->units = 1;
        item->customData = b;
        if (!item->cursor) item->cursor = DragCursor;
        return 1;
    }
    ZTTextBoxData *b = recordOf(item);
    if (!b) return 1;
    bool disabled = item->flags & ZTIF_Disabled;
    switch (e->kind) {
    case ZTCE_CleanUp:
        item->customData = nullptr;
        FreeMemoryZT(b);
        return 1;
    case ZTCE_Draw:
    case ZTCE_DrawDisabled: draw(e, *b); return 1;
    case ZTCE_Update:
    case ZTCE_SetState: wl::repaintItem(item); return 1;
    case ZTCE_MouseDown: {
        if (disabled) return 1;
        b->pressed = 1;
        b->changed = 0;
        // A new press disarms a waiting single click; otherwise the entry field could open in the
        // middle of a double click or a drag.
        b->armed = 0;
        item->flags &= ~ZTIF_Ticks;
        b->startValue = item->realValue;
        // An unlimited box has no track to jump along, so Alt does not move its value here.
        if ((e->qualifiers & ZTQ_Alt) && !b->unlimited) {
            setFromPointer(item, *b, e->x);
            if (b->changed) raiseBoxEvent(item, ZTQ_FieldEntered);
        }
        // Read again because the Alt jump may have changed the value, and the drag has to count
        // from where it landed.
        b->startValue = item->realValue;
        b->stepCount = 0;
        // Zero matches no real step, so the first drag step works its count out afresh.
        b->dragStep = 0;
        wl::repaintItem(item);
        return 1;
    }
    case ZTCE_MouseMove:
        item->cursor = b->entryOpen ? 1 : DragCursor;
        if (disabled || !b->pressed) return 1;
        InfiniteMouseMovesZT(1);
        if (dragStep(item, *b, e->dx, e->qualifiers, true)) {
            // The first change of a press is announced as entered and later moves as changed.
            // After an Alt jump that changed the value, entered has already been raised.
            if (!b->changed) {
                b->changed = 1;
                raiseBoxEvent(item, ZTQ_FieldEntered);
                return 1;
            }
        }
        // Also raised when the value did not move, for example while a drag pushes against a
        // limit.
        if (b->changed && e->dx) raiseBoxEvent(item, ZTQ_FieldChanged);
        return 1;
    case ZTCE_MouseUp: {
        if (disabled || !b->pressed) return 1;
        b->pressed = 0;
        InfiniteMouseMovesZT(0);
        wl::repaintItem(item);
        if (b->changed || (e->qualifiers & ZTQ_Alt)) {
            // Puts the pointer on the column that shows the final value.
            if (!b->unlimited) SetCursorPosZT(item, textBoxPositionOf(*b, item->realValue, item->width), item->height / 2);
            raiseBoxEvent(item, ZTQ_FieldCommitted);
        } else if (e->qualifiers & ZTQ_Control) {
            b->startValue = item->realValue;
            b->stepCount = 0;
            b->dragStep = 0;
            // The right half steps up and the left half down: at width 80, x 40 gives +1 and x 39
            // gives -1. Qualifiers are not passed on, as the Ctrl that chose this branch would cut
            // the step to a tenth.
            if (dragStep(item, *b, e->x >= item->width / 2 ? 1 : -1, 0, false)) raiseBoxEvent(item, ZTQ_FieldCommitted);
        } else if (e->qualifiers & ZTQ_DoubleClick) {
            openCalculator(item, *b);
            // The calculator call can return with ZTEnv gone, in which case the item is left
            // alone.
            if (ZTEnv) raiseBoxEvent(item, ZTQ_FieldCommitted);
        } else {
            b->armed = 1;
            b->armedTick = e->tick + ArmTicks;
            item->flags |= ZTIF_Ticks;
        }
        return 1;
    }
    case ZTCE_Tick:
        if (b->armed && e->tick >= b->armedTick) {
            b->armed = 0;
            item->flags &= ~ZTIF_Ticks;
            // Set before the repaint, so that the box is drawn without its value under the field.
            b->entryOpen = 1;
            wl::repaintItem(item);
            openTextBoxEntry(item);
        }
        return 1;
    default: return 1;
    }
}

// Keys over a hovered box: arrows step, Return opens the entry field.
bool textBoxKey(ZTItem *item, uint32_t code, uint32_t qualifiers) {
    ZTTextBoxData *b = recordOf(item);
    // False leaves the key to the caller. A key at a limit still returns true, though no event is
    // raised.
    if (!b || (item->flags & ZTIF_Disabled) || b->entryOpen) return false;
    long direction = 0;
    if (code == ZTKEY_Up || code == ZTKEY_Right) direction = 1;
    if (code == ZTKEY_Down || code == ZTKEY_Left) direction = -1;
    if (code == 310) {
        b->entryOpen = 1;
        wl::repaintItem(item);
        openTextBoxEntry(item);
        return true;
    }
    if (!direction) return false;
    // Each key press is a drag of one step with its own start. Shift with step 1 takes 13 to 23,
    // rounded to 20.
    b->startValue = item->realValue;
    b->stepCount = 0;
    b->dragStep = 0;
    if (dragStep(item, *b, direction, qualifiers, true)) raiseBoxEvent(item, ZTQ_FieldCommitted);
    return true;
}

}  // namespace zt::gui
