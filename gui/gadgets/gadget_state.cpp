// Gadget states: integer, real, text and choice values, and bringing the
// native control in line with them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/utf8_cut.h"
#include "gui/dependencies/gadget_dependencies.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

// Stores new values in gadgets and passes the change on. setState hands the value to store, which
// converts it by gadget type and reports separately whether the control needs an update and
// whether the value changed. updateItem then refreshes a visible gadget through its custom
// function, the window layer or both, and evaluateDependencies follows a change. integerPart
// pushes the value 1e-7 away from zero before truncating, so 2.99999999 becomes 3 and not 2.
int32_t integerPart(double value) {
    double v = value >= 0 ? value + 1e-7 : value - 1e-7;
    if (!(v > -2147483649.0)) return INT32_MIN;  // also NaN
    if (v >= 2147483648.0) return INT32_MAX;
    return int32_t(v);
}

namespace {

// Unlike integerPart this adds no tolerance: 2.99999999 gives 2.
int32_t truncated(double v) {
    if (!(v > -2147483649.0)) return INT32_MIN;
    if (v >= 2147483648.0) return INT32_MAX;
    return int32_t(v);
}

// An upper limit below the lower one is ignored: with limits 0 and -1, 5 stays 5 and -3 becomes 0.
int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi && hi >= lo ? hi : v); }

void showReal(ZTItem *item) {
    // The buffer must hold 13 bytes. Longer output is cut, so 1234567890.5 shows one decimal.
    if (item->type == ZTGadgetReal && item->textBuffer) std::snprintf(item->textBuffer, 13, "%.2f", item->realValue);
}

// Whether the change needs an update; custom gadgets answer themselves.
bool store(ZTItem *item, double value, bool *changed) {
    int32_t n = integerPart(value);
    switch (item->type) {
    case ZTGadgetButton:
        *changed = false;
        return false;
    case ZTGadgetToggle:
    case ZTGadgetCheckBox:
    case ZTGadgetRadio: {
        // Any value other than 0 switches it on (0.5 included).
        int32_t on = value != 0.0;
        *changed = item->state != on;
        item->state = on;
        return *changed;
    }
    case ZTGadgetCycle:
    case ZTGadgetInteger:
    case ZTGadgetList:
        *changed = item->state != n;
        item->state = n;
        item->realValue = n;
        return *changed;
    case ZTGadgetReal:
    case ZTGadgetTextBox: {
        *changed = std::fabs(item->realValue - value) >= 1e-7;
        // Stored even when the difference is below 1e-7, which counts as no change and causes no
        // update.
        item->realValue = value;
        item->state = truncated(value);
        showReal(item);
        return *changed;
    }
    case ZTGadgetHScroller:
    case ZTGadgetVScroller:
    case ZTGadgetTextView: {
        // The comparison uses the clamped value: at state 100 with maximum 100, setting 150
        // changes nothing.
        int32_t v = clampTo(n, item->minimum, item->maximum);
        *changed = item->state != v;
        item->state = v;
        return *changed;
    }
    case ZTGadgetCustom: {
        *changed = item->state != n || item->realValue != value;
        item->state = n;
        item->realValue = value;
        ZTCustomEvent e = customEvent(item, ZTCE_SetState);
        // The custom function finds the change flag here and may overwrite it to force or suppress
        // the update. Dependencies still follow the comparison above.
        e.followData = *changed;
        callCustom(item, e);
        return e.followData != 0;
    }
    default:
        item->state = n;
        item->realValue = value;
        *changed = true;
        return true;
    }
}

}  // namespace

void setState(ZTItem *item, double value) {
    bool changed = false;
    bool update = store(item, value, &changed);
    // Without the environment the value is stored all the same, but nothing is redrawn or
    // evaluated.
    if (!ZTEnv) return;
    if (update) updateItem(item);
    if (changed) evaluateDependencies(item);
}

void updateItem(ZTItem *item) {
    ZTPalette *p = paletteOf(item);
    // Returning here leaves ZTIF_ChoicesChanged set, so the choices are still refilled by a later
    // update, once the gadget can be seen.
    if (!p || !isOnScreen(p) || (item->flags & ZTIF_Hidden) || (item->group->flags & ZTGF_Hidden)) return;
    // Without the style's 3-D flag a check box is the platform's own control,
    // which shows its check state itself.
    bool platformCheckBox = item->customFunc == checkBoxFunction && ZTEnv->style && ZTEnv->style->flag == 0;
    if (item->customFunc && !platformCheckBox) {
        callCustom(item, ZTCE_Update);
        // The library's own gadget functions leave drawing to the painter and
        // the control set, which must hear of the change (a moved thumb, a new title).
        ZTCustomFunc f = item->customFunc;
        bool libraryDrawn = f == buttonFunction || f == checkBoxFunction || f == cycleFunction ||
                            f == scrollerTrackFunction || f == scrollerArrowFunction;
        if (!libraryDrawn && item->type != ZTGadgetPopup) return;
    }
    wl::updateControl(item);
    item->flags &= ~ZTIF_ChoicesChanged;
}

}  // namespace zt::gui

using namespace zt::gui;

void SetGadgetStateZT(ZTItem *item, double value) {
    if (!ZTEnv || !isGadget(item)) return;
    setState(item, value);
}

void SetGadgetStateZT(unsigned long id, double value) {
    if (!ZTEnv) return;
    // Only the low 16 bits of the id count: 65537 finds the item with id 1.
    SetGadgetStateZT(FindItemZT(uint16_t(id)), value);
}

// What the result means depends on the type: the address of the text buffer or of the real value,
// else the state itself. An address refers to the gadget's own storage, so later changes show
// through it.
unsigned long GetGadgetStateZT(ZTItem *item) {
    if (!isGadget(item)) return 0;
    switch (item->type) {
    case ZTGadgetText:
        return reinterpret_cast<unsigned long>(item->textBuffer);
    case ZTGadgetReal:
    case ZTGadgetTextBox:
        return reinterpret_cast<unsigned long>(&item->realValue);
    case ZTGadgetType11:
    case ZTGadgetType12:
    case ZTGadgetSplitter:
    case ZTGadgetLabel:
        return 0;
    default:
        // Going through long extends the sign, so a caller that casts back to long gets -1 for
        // state -1.
        return (unsigned long)(long)item->state;
    }
}

unsigned long GetGadgetStateZT(unsigned long id) {
    if (!ZTEnv) return 0;
    return GetGadgetStateZT(FindItemZT(uint16_t(id)));
}

void SetTextGadgetStateZT(unsigned long id, const char *textValue) {
    if (!ZTEnv) return;
    ZTItem *item = FindItemZT(uint16_t(id));
    if (!isGadget(item) || item->type != ZTGadgetText || !item->textBuffer) return;
    if (!textValue) textValue = "";
    size_t max = size_t(item->maximum > 0 ? item->maximum : 0);
    size_t length = zt::utf8CutLength(textValue, std::strlen(textValue), max);
    // The second test is needed because strncmp compares only the new length: "abc" over "abcd"
    // matches in three characters but is still a change. Equal text causes no update and no
    // evaluation.
    if (std::strncmp(item->textBuffer, textValue, length) == 0 && item->textBuffer[length] == 0) return;
    std::memcpy(item->textBuffer, textValue, length);
    item->textBuffer[length] = 0;
    updateItem(item);
    evaluateDependencies(item);
}

void SetTextGadgetStateZT(unsigned long id, ZTStringId textId) { SetTextGadgetStateZT(id, text(textId)); }

void UpdateGadgetZT(ZTItem *item) {
    if (!ZTEnv || !isGadget(item)) return;
    updateItem(item);
}

void UpdateGadgetZT(unsigned short id) {
    if (!ZTEnv) return;
    UpdateGadgetZT(FindItemZT(id));
}
