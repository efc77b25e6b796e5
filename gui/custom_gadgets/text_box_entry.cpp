// The text box's in-place entry field: a one-gadget popup palette over the
// box that takes the typed value on Return, Tab or leaving, and goes to the
// next box of the palette on Tab.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"
#include "zt_media.h"

namespace zt::gui {

namespace {

constexpr unsigned short EntryPaletteId = 8899;

ZTItem *entryBox = nullptr;  // the box whose entry field is open

// The popup is looked up by its id on each use, so no pointer to it is kept that could outlive it.
ZTPalette *entryPalette() { return entryBox ? FindPaletteZT(uint16_t(EntryPaletteId)) : nullptr; }

ZTTextBoxData *boxRecord(ZTItem *box) { return box ? static_cast<ZTTextBoxData *>(box->customData) : nullptr; }

// Drops the typed text. The palette has to be found before entryBox is cleared, because
// entryPalette returns null without it. entryBox is cleared before the palette closes, so events
// raised by the closing find no open entry and cannot accept the value a second time.
void closeEntry() {
    ZTItem *box = entryBox;
    ZTPalette *p = entryPalette();
    entryBox = nullptr;
    if (ZTTextBoxData *b = boxRecord(box)) b->entryOpen = 0;
    if (p) ClosePaletteZT(p);
    if (box && ZTEnv) wl::repaintItem(box);
}

// Reads and limits the typed value while the field still exists, closes the popup, then sets the
// box and raises its event. The box is held in a local because closeEntry clears entryBox.
void accept() {
    ZTItem *box = entryBox;
    ZTPalette *p = entryPalette();
    ZTTextBoxData *b = boxRecord(box);
    ZTItem *field = p ? FindItem2ZT(p, 1) : nullptr;
    if (!b || !field) return;
    double v = box->realValue;
    const char *typed = field->textBuffer ? field->textBuffer : "";
    if (b->time) {
        std::string text(typed);
        double frames = double(StringToTimecodeZT(text.data(), b->rate, ZTTimeUnits(b->units), b->zeroBased));
        const char *c = typed;
        while (*c == ' ' || *c == '\t') ++c;
        // A leading plus or minus makes the entry relative to the box's state: state 100 and "+"
        // with 20 parsed frames give 120. Without a sign the parsed time replaces the value.
        v = *c == '+' ? box->state + frames : *c == '-' ? box->state - frames : frames;
    } else {
        char *end = nullptr;
        double parsed = std::strtod(typed, &end);
        // strtod leaves end at the start when it finds no number, and then the field's own value
        // is used. "12abc" counts as 12.
        v = end != typed ? parsed : field->realValue;
    }
    // Reversed limits mean no limiting, and std::clamp must not be given them.
    if (box->realMinimum <= box->realMaximum) v = std::clamp(v, box->realMinimum, box->realMaximum);
    closeEntry();
    // ZTEnv is tested again after each call that may run other handlers, since the GUI can be gone
    // by then.
    if (!ZTEnv) return;
    SetGadgetStateZT(box, v);
    if (ZTEnv) raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(box), box, 0);
}

// The test for customData matters to tabOn, which uses the record of the box found here without
// checking it.
bool isOpenableBox(ZTItem *i) {
    return i && i->kind == ZTItemGadget && i->customFunc == textBoxFunction && !(i->flags & ZTIF_Disabled) &&
           !(i->flags & ZTIF_Hidden) && i->group && !(i->group->flags & ZTGF_Hidden) && i->customData;
}

// The next (or previous) box of the palette after this one, going round.
ZTItem *neighbourBox(ZTItem *box, bool backwards) {
    ZTPalette *p = paletteOf(box);
    if (!p) return nullptr;
    std::vector<ZTItem *> all;
    // Collects the items of all groups in palette order, whatever their kind, so that the current
    // box has a position to count from; unsuitable ones are skipped later.
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i)) all.push_back(i);
    auto at = std::find(all.begin(), all.end(), box);
    if (at == all.end()) return nullptr;
    long n = long(all.size()), k = long(at - all.begin());
    for (long step = 1; step < n; ++step) {
        // Adding n before the second modulo keeps the index positive going backwards: with n 5 and
        // k 0, step 1 gives -1, then 4. Steps stop short of n, so the box itself is not returned.
        ZTItem *i = all[size_t(((k + (backwards ? -step : step)) % n + n) % n)];
        if (isOpenableBox(i)) return i;
    }
    return nullptr;
}

// Takes the typed value and opens the entry field of the next box.
void tabOn(bool backwards) {
    // Kept before accept, which clears entryBox.
    ZTItem *box = entryBox;
    accept();
    if (!ZTEnv || !box) return;
    if (ZTItem *nextBox = neighbourBox(box, backwards)) {
        boxRecord(nextBox)->entryOpen = 1;
        wl::repaintItem(nextBox);
        openTextBoxEntry(nextBox);
    }
}

void entryEvents(ZTEvent *e) {
    if (!entryBox || !e->palette || uint16_t(e->palette->node.id) != EntryPaletteId) return;
    switch (e->kind) {
    case ZTEV_Key:
        // Releases are ignored, so that one key press does not act twice.
        if (e->qualifiers & ZTQ_Released) return;
        switch (e->code) {
        case 111:
        case ZTKEY_Return:
        case ZTKEY_KeypadEnter: accept(); break;
        case 99:
        case ZTKEY_Escape: closeEntry(); break;
        case ZTKEY_Tab: tabOn(e->qualifiers & ZTQ_Shift); break;
        // Other keys return without setting a result, unlike the ones handled above.
        default: return;
        }
        e->result = 1;
        return;
    case ZTEV_Gadget:
        if (e->qualifiers & ZTQ_FieldCommitted) accept();
        return;
    // Leaving the field takes the typed value, just as Return does.
    case ZTEV_Deactivated: accept(); return;
    default: return;
    }
}

}  // namespace

// Callers set entryOpen and repaint first, so the box already shows without its value. If the
// popup cannot be shown, the flag is cleared here and the box painted again.
void openTextBoxEntry(ZTItem *box) {
    ZTTextBoxData *b = boxRecord(box);
    if (!b || !ZTEnv) return;
    // An entry still open elsewhere is closed without taking its text.
    if (entryBox) closeEntry();
    if (!ZTEnv) return;
    long x = 0, y = 0;
    GetItemScreenPosZT(box, &x, &y);
    long titleWidth = 0, suffixWidth = 0;
    if (ZTDrawInfo *dc = DrawBeginZT(box)) {
        SetFontZT(dc, 0);
        // The blank after the title is measured too, as valueText draws one there.
        if (box->text && *box->text) titleWidth = GetTextWidthZT(dc, (std::string(box->text) + " ").c_str());
        char suffix[3] = {b->suffix[0], b->suffix[0] ? b->suffix[1] : char(0), 0};
        if (suffix[0]) suffixWidth = GetTextWidthZT(dc, suffix);
        DrawEndZT(dc);
    }
    // The field fills the space between title and suffix: a box of 120 with a title of 40 and a
    // suffix of 10 gives 72. It is at least 24 wide, even in a box with less room.
    long width = std::max<long>(box->width - titleWidth - suffixWidth + 2, 24);
    // Building the popup changes the current palette, so the earlier one is put back at the end,
    // provided it is still alive.
    ZTPalette *saved = ZTEnv->currentPalette;
    // Set before the popup is shown, because entryEvents ignores events while no box is recorded.
    entryBox = box;
    bool shown = false;
    if (InitPaletteZT()) {
        InitGroupZT();
        ZTItem *field = nullptr;
        if (b->time) {
            field = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeSixth, "", ZTGA_Width, (unsigned long)width, ZTGA_Height,
                                (unsigned long)box->height, ZTGA_CustomData2, reinterpret_cast<unsigned long>(box),
                                TagDone);
            if (field && field->textBuffer) {
                ZTTimeValue t{box->realValue, b->rate};
                char buffer[64];
                TimecodeToStringZT(buffer, &t, ZTTimeUnits(b->units), b->zeroBased);
                SetTextGadgetStateZT(1UL, buffer);
            }
        } else {
            field = AddGadgetZT(1, 0, 0, ZTGadgetReal, ZTSizeSixth, "", ZTGA_Width, (unsigned long)width, ZTGA_Height,
                                (unsigned long)box->height, ZTGA_CustomData2, reinterpret_cast<unsigned long>(box),
                                TagDone);
            if (field) SetGadgetStateZT(field, box->realValue);
        }
        EndGroupZT(1, 0, 0, "", ZTLA_NoMargins, 0UL, TagDone);
        if (field && EndPaletteZT(EntryPaletteId, "", ZTPA_Callback, reinterpret_cast<unsigned long>(entryEvents),
                                  ZTLA_NoMargins, 0UL, TagDone)) {
            SetCurrentPaletteZT(uint16_t(EntryPaletteId));
            shown = DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModePopup, ZTPA_X, (unsigned long)(x + titleWidth),
                                     ZTPA_Y, (unsigned long)y, ZTPA_NoPrefs, 1UL, TagDone) != 0;
        }
    }
    if (!ZTEnv) return;
    ZTPalette *p = FindPaletteZT(uint16_t(EntryPaletteId));
    if (!shown) {
        entryBox = nullptr;
        b->entryOpen = 0;
        // A palette that was begun but not finished may not be found by its id, so the current
        // palette is checked for the id as well.
        if (p) ClosePaletteZT(p);
        else if (ZTEnv->currentPalette && uint16_t(ZTEnv->currentPalette->node.id) == EntryPaletteId)
            ClosePaletteZT(ZTEnv->currentPalette);
        wl::repaintItem(box);
    } else if (p && p->window && !p->window->parent) {
        // Over the box whatever frame the window system puts around a popup.
        long fx = 0, fy = 0;
        GetItemScreenPosZT(FindItem2ZT(p, 1), &fx, &fy);
        if (fx != x + titleWidth || fy != y) {
            // The window moves by the amount the field missed its place: wanted at x 100 and found
            // at 104, it shifts by -4.
            p->window->x += int32_t(x + titleWidth - fx);
            p->window->y += int32_t(y - fy);
            wl::placeWindow(p->window);
        }
        ActivatePaletteZT(p, 1);
    }
    ZTEnv->currentPalette = saved && isAlive(saved) ? saved : nullptr;
}

// When the popup itself closes, the box just gets its flag cleared. When the box's palette closes,
// the popup is closed with it and the box is not touched. Either way the typed text is dropped,
// and entryBox is cleared first so that a nested call returns at once.
void forgetTextBoxEntry(ZTPalette *closing) {
    if (!entryBox) return;
    ZTPalette *p = FindPaletteZT(uint16_t(EntryPaletteId));
    if (closing == p || paletteOf(entryBox) == closing) {
        ZTItem *box = entryBox;
        entryBox = nullptr;
        if (closing != p) {
            if (p) ClosePaletteZT(p);
        } else if (ZTTextBoxData *b = boxRecord(box)) {
            b->entryOpen = 0;
        }
    }
}

ZTItem *openTextBoxEntryOwner() { return entryBox; }

// False leaves Tab to the caller, which happens when no entry is open or another palette was
// displayed last.
bool textBoxEntryTab(bool backwards) {
    ZTPalette *p = entryPalette();
    if (!p || !ZTEnv || ZTEnv->lastDisplayedId != EntryPaletteId) return false;
    tabOn(backwards);
    return true;
}

}  // namespace zt::gui
