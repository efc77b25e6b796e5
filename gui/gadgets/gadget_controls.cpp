// Gadgets shown by the control set: controls made from gadget states, the
// update rules, and notifications turned into states and gadget events.
#include "gui/gadgets/gadget_controls.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/utf8_cut.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace ctl = zt::controls;

namespace {

// Builds controls for gadgets and keeps the two in step. createGadgetControl picks a control state
// by gadgetControlKind, fills it from the item and stores the item in the control's user pointer,
// which is how gadgetControl finds the control again. Values pass from item to control in
// updateGadgetControl. The other way, the host queues notifications, deliverControlNotifications
// takes them out one at a time, and deliver stores a changed value in the item before raising the
// gadget event, so that a handler reads the new state.
constexpr size_t EntryReadLimit = 250;  // characters read back from an entry
// With the terminator this makes 13 bytes, the same size showReal in gadget_state.cpp allows when
// it formats into the buffer.
constexpr size_t RealTextBytes = 12;

bool threeD() { return ZTEnv && ZTEnv->style && ZTEnv->style->flag != 0; }

ctl::Font fontOf(const ZTItem *item) { return (item->flags & ZTIF_Small) ? ctl::Font::Small : ctl::Font::Standard; }

bool enabledOf(const ZTItem *item) { return !(item->flags & ZTIF_Disabled); }

std::vector<std::string> choiceTexts(ZTItem *item) {
    std::vector<std::string> texts;
    // The walk ends at the node without a successor, which is no choice itself. A choice without a
    // name still gives an empty text, so that row numbers keep matching positions in the list.
    for (Node *n = item->choices.head; n && n->succ; n = n->succ) texts.emplace_back(n->name ? n->name : "");
    return texts;
}

// The row of the choice whose id is `id`, -1 when none has it.
int choiceRow(ZTItem *item, long id) {
    int row = 0;
    for (Node *n = item->choices.head; n && n->succ; n = n->succ, ++row)
        if (long(n->id) == id) return row;
    return -1;
}

// The reverse of choiceRow. A result of 0 can also mean that there is no such row.
long choiceIdAt(ZTItem *item, int row) {
    Node *n = row >= 0 ? List_Entry(&item->choices, row) : nullptr;
    return n ? long(n->id) : 0;
}

bool togglesItself(const ZTItem *item) {
    return item->type == ZTGadgetToggle || item->type == ZTGadgetRadio || item->type == ZTGadgetCheckBox;
}

int32_t clampedInteger(double v) {
    // Converting a double outside the int32_t range is undefined, so both limits are tested first.
    // The negated comparison is what catches NaN, since every ordered comparison with NaN is
    // false.
    if (!(v > -2147483649.0)) return INT32_MIN;  // also NaN
    if (v >= 2147483648.0) return INT32_MAX;
    return int32_t(v);
}

ctl::Entry entryFor(ZTItem *item, const ctl::TextMeasure &m) {
    ctl::Entry e;
    e.kind = item->type == ZTGadgetInteger ? ctl::EntryKind::Integer
             : item->type == ZTGadgetReal  ? ctl::EntryKind::Real
                                           : ctl::EntryKind::Text;
    e.font = fontOf(item);
    e.enabled = enabledOf(item);
    if (item->type == ZTGadgetText) e.maxBytes = size_t(std::max(0, item->maximum));
    else if (item->type == ZTGadgetReal) e.maxBytes = RealTextBytes;
    else e.maxBytes = EntryReadLimit;
    ctl::entrySetText(e, m, entryTextOf(item).c_str());
    return e;
}

ctl::ListBox listFor(ZTItem *item, const ctl::TextMeasure &m) {
    ctl::ListBox l;
    l.font = fontOf(item);
    l.enabled = enabledOf(item);
    l.border = threeD();
    ctl::listSetItems(l, m, choiceTexts(item));
    // A list's state is the row itself, while a drop-down's state is the id of a choice and needs
    // choiceRow.
    ctl::listSelect(l, m, item->state);
    return l;
}

// An id that no choice has shows the first row but leaves the item's state alone. With ids 10, 20
// and 30, state 20 selects row 1, and state 99 selects row 0 while the state stays 99. Without
// choices nothing is selected (-1).
void selectDropDownState(ctl::DropDown &d, ZTItem *item) {
    int row = choiceRow(item, item->state);
    ctl::dropDownSelect(d, row >= 0 ? row : (d.choices.empty() ? -1 : 0));
}

ctl::DropDown dropDownFor(ZTItem *item, const ctl::TextMeasure &m) {
    ctl::DropDown d;
    d.font = fontOf(item);
    d.enabled = enabledOf(item);
    ctl::dropDownSetChoices(d, choiceTexts(item));
    // The height is turned into whole rows, at least one: 100 with rows of 16 gives 6. The inner
    // maximum keeps a row height of 0 from dividing by zero.
    if (item->dropDownHeight > 0)
        d.maxVisible = std::max(1, int(item->dropDownHeight / std::max(1L, ctl::listRowHeight(m, d.font))));
    selectDropDownState(d, item);
    return d;
}

ctl::CheckBox checkBoxFor(const ZTItem *item) {
    ctl::CheckBox c;
    c.font = fontOf(item);
    c.enabled = enabledOf(item);
    c.title = item->text ? item->text : "";
    c.checked = item->state != 0;
    return c;
}

// Owner-drawn buttons paint their face themselves; the control adds the focus.
void focusOnly(const ctl::Button &b, ctl::Painter &p, void *) { ctl::paintButtonFocus(b, p); }

ctl::Button buttonFor(const ZTItem *item) {
    ctl::Button b;
    b.draw = focusOnly;
    b.font = fontOf(item);
    b.enabled = enabledOf(item);
    b.title = item->text ? item->text : "";
    // Only the types that hold an on/off state can show as on; a plain button stays off whatever
    // its state says.
    b.on = togglesItself(item) && item->state != 0;
    b.onColour = item->hasFillColour ? item->fillColour : ZTPenBase + 17;
    return b;
}

// Space on an owner-drawn button does what a click does.
void operateButton(ZTItem *item) {
    if (item->flags & ZTIF_Exclusive) {
        // An exclusive button that is already on stays on and raises no event, as with the mouse
        // in pressRelease.
        if (item->state != 0) return;
        item->state = 1;
    } else if (togglesItself(item) && !FindTagItem(ZTGA_NoToggle, item->tags)) {
        item->state = !item->state;
    }
    // A plain button reaches this point with its state unchanged and just raises its event.
    item->realValue = item->state;
    wl::repaintItem(item);
    raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(item), item);
}

// Brings the text back to the stored value when the focus arrives. If "12abc" was typed, the
// integer state is 12, and the entry now shows "12", fully selected. The caller has already
// checked that the control is an Entry.
void reformatOnFocus(ctl::ControlHost &host, ctl::Control *c, ZTItem *item) {
    ctl::Entry *e = ctl::controlAs<ctl::Entry>(c);
    std::string shown = entryTextOf(item);
    if (e->text == shown) return;  // keep the caret a click has just placed
    ctl::entrySetText(*e, *host.measure, shown.c_str());
    ctl::entrySelectAll(*e, *host.measure);
    ctl::hostInvalidate(host, c);
}

void deliver(ctl::ControlHost &host, const ctl::Notification &n) {
    ctl::Control *c = n.control;
    auto *item = c ? static_cast<ZTItem *>(c->user) : nullptr;
    // A waiting notification can lose its control, or its palette may no longer be alive; it is
    // then dropped before the gadget is used.
    if (!item || !isGadget(item) || !isAlive(paletteOf(item))) return;
    auto data = reinterpret_cast<unsigned long>(item);
    switch (gadgetControlKind(item)) {
    case GadgetControl::Entry: {
        ctl::Entry *e = ctl::controlAs<ctl::Entry>(c);
        if (!e) return;
        if (n.note == ctl::NoteEntered) {
            reformatOnFocus(host, c, item);
            raiseEvent(ZTEV_Gadget, data, item, ZTQ_FieldEntered);
        } else if (n.note == ctl::NoteChanged) {
            // Only the item is written here, not the entry. Formatting the value back on each
            // change would turn a half-typed "1." into "1.00" under the caret.
            storeEntryText(item, e->text.c_str());
            raiseEvent(ZTEV_Gadget, data, item, ZTQ_FieldChanged);
        } else if (n.note == ctl::NoteCommitted) {
            storeEntryText(item, e->text.c_str());
            raiseEvent(ZTEV_Gadget, data, item, ZTQ_FieldCommitted);
        }
        return;
    }
    case GadgetControl::List: {
        ctl::ListBox *l = ctl::controlAs<ctl::ListBox>(c);
        if (!l) return;
        if (n.note == ctl::NoteEntered) {
            raiseEvent(ZTEV_Gadget, data, item, ZTQ_FieldEntered);
        } else if (n.note == ctl::NoteSelected || n.note == ctl::NoteDragged) {
            // The state is set on every step of a drag too, so a handler can follow it; the
            // qualifier tells those steps from a final selection.
            item->state = l->selected;
            item->realValue = l->selected;
            raiseEvent(ZTEV_Gadget, data, item, n.note == ctl::NoteDragged ? ZTQ_FieldChanged : 0);
        } else if (n.note == ctl::NoteActivated) {
            raiseEvent(ZTEV_Gadget, data, item);
        }
        return;
    }
    case GadgetControl::DropDown: {
        ctl::DropDown *d = ctl::controlAs<ctl::DropDown>(c);
        // Other notes leave the gadget unchanged, so its state moves only when a choice is
        // confirmed.
        if (!d || n.note != ctl::NoteCommitted || d->selected < 0) return;
        // The row goes back to its id, undoing selectDropDownState: row 1 of the ids 10, 20 and 30
        // stores 20.
        item->state = int32_t(choiceIdAt(item, d->selected));
        item->realValue = item->state;
        raiseEvent(ZTEV_Gadget, data, item);
        return;
    }
    case GadgetControl::CheckBox: {
        ctl::CheckBox *b = ctl::controlAs<ctl::CheckBox>(c);
        if (!b || n.note != ctl::NoteActivated) return;
        // The control holds the new check state and the item copies it. For a Button it is the
        // other way round: operateButton switches the item itself.
        item->state = b->checked ? 1 : 0;
        item->realValue = item->state;
        raiseEvent(ZTEV_Gadget, data, item);
        return;
    }
    case GadgetControl::Button:
        if (n.note == ctl::NoteActivated) operateButton(item);
        return;
    case GadgetControl::None:
        return;
    }
}

}  // namespace

// The kind is worked out on each call. For a check box it depends on the style's flag at that
// moment, not on the control that may already exist.
GadgetControl gadgetControlKind(const ZTItem *item) {
    if (!isGadget(item)) return GadgetControl::None;
    switch (item->type) {
    case ZTGadgetText:
    case ZTGadgetInteger:
    case ZTGadgetReal: return GadgetControl::Entry;
    case ZTGadgetList: return GadgetControl::List;
    case ZTGadgetCycle: return GadgetControl::DropDown;
    case ZTGadgetCheckBox: return threeD() ? GadgetControl::Button : GadgetControl::CheckBox;
    case ZTGadgetButton:
    case ZTGadgetToggle:
    case ZTGadgetRadio: return GadgetControl::Button;
    default: return GadgetControl::None;
    }
}

std::string entryTextOf(const ZTItem *item) {
    // snprintf cuts longer output to 63 characters, so even a huge real value cannot overrun the
    // array.
    char text[64];
    switch (item->type) {
    case ZTGadgetInteger:
        std::snprintf(text, sizeof text, "%d", item->state);
        return text;
    case ZTGadgetReal:
        std::snprintf(text, sizeof text, "%.2f", item->realValue);
        return text;
    default:
        return item->textBuffer ? item->textBuffer : "";
    }
}

void storeEntryText(ZTItem *item, const char *text) {
    if (!text) text = "";
    size_t length = zt::utf8CutLength(text, std::strlen(text), EntryReadLimit);
    std::string read(text, length);
    switch (item->type) {
    case ZTGadgetText: {
        if (!item->textBuffer) return;
        // The maximum counts bytes without the terminator, so the buffer must hold maximum + 1
        // bytes. A negative maximum counts as 0 and leaves an empty text.
        size_t room = size_t(std::max(0, item->maximum));
        size_t n = zt::utf8CutLength(read.data(), read.size(), room);
        std::memcpy(item->textBuffer, read.data(), n);
        item->textBuffer[n] = 0;
        return;
    }
    case ZTGadgetInteger: {
        errno = 0;
        // Text that does not start with a number gives 0, and "12abc" gives 12. Too large a number
        // comes back as the limit of long, which clampedInteger brings into range: "99999999999"
        // is stored as 2147483647.
        long v = std::strtol(read.c_str(), nullptr, 10);
        item->state = clampedInteger(double(v));
        item->realValue = item->state;
        return;
    }
    case ZTGadgetReal: {
        double v = std::strtod(read.c_str(), nullptr);
        // strtod accepts "inf" and "nan" and returns infinity for "1e999"; all of these are stored
        // as 0.
        if (!std::isfinite(v)) v = 0.0;
        item->realValue = v;
        item->state = clampedInteger(v);
        if (item->textBuffer) {
            // The buffer keeps the text as typed, cut to 12 bytes, not the "%.2f" form; it needs
            // room for 13 bytes.
            size_t n = std::min(read.size(), RealTextBytes);
            std::memcpy(item->textBuffer, read.data(), n);
            item->textBuffer[n] = 0;
        }
        return;
    }
    default:
        return;
    }
}

ctl::Control *createGadgetControl(ctl::ControlHost &host, ZTItem *item, const ctl::Rect &bounds) {
    // A second call for the same item returns the control it already has, with its bounds
    // untouched. Without a text measure nothing new can be built.
    if (!host.measure || gadgetControl(host, item)) return gadgetControl(host, item);
    const ctl::TextMeasure &m = *host.measure;
    ctl::ControlState state;
    switch (gadgetControlKind(item)) {
    case GadgetControl::Entry: state = entryFor(item, m); break;
    case GadgetControl::List: state = listFor(item, m); break;
    case GadgetControl::DropDown: state = dropDownFor(item, m); break;
    case GadgetControl::CheckBox: state = checkBoxFor(item); break;
    case GadgetControl::Button: state = buttonFor(item); break;
    case GadgetControl::None: return nullptr;
    }
    std::visit([&](auto &s) { s.bounds = bounds; }, state);
    // The inner cast keeps the low 16 bits, so an id of -1 becomes 65535 instead of 4294967295.
    // The group's address is passed along as a value that gadgets of one group share.
    ctl::Control *c = ctl::hostAdd(host, uint32_t(uint16_t(item->node.id)), std::move(state),
                                   reinterpret_cast<uintptr_t>(item->group));
    // Must be set before anything looks the control up, because gadgetControl compares this
    // pointer.
    c->user = item;
    // listFor selected the row before the bounds were known, so the selection is made again now
    // that they are.
    if (ctl::ListBox *l = ctl::controlAs<ctl::ListBox>(c)) ctl::listSelect(*l, m, item->state);
    // Equal start and end put the caret behind the text with nothing selected.
    if (ctl::Entry *e = ctl::controlAs<ctl::Entry>(c)) ctl::entrySelect(*e, m, e->text.size(), e->text.size());
    return c;
}

ctl::Control *gadgetControl(ctl::ControlHost &host, const ZTItem *item) {
    if (!item) return nullptr;
    // A frame's user pointer is a ZTGroup, not an item, so frames are passed over.
    for (auto &c : host.controls)
        if (c->user == item && ctl::controlKind(*c) != ctl::ControlKind::GroupFrame) return c.get();
    return nullptr;
}

void destroyGadgetControl(ctl::ControlHost &host, const ZTItem *item) { ctl::hostRemove(host, gadgetControl(host, item)); }

void moveGadgetControl(ctl::ControlHost &host, const ZTItem *item, const ctl::Rect &bounds) {
    ctl::hostSetBounds(host, gadgetControl(host, item), bounds);
}

void enableGadgetControl(ctl::ControlHost &host, const ZTItem *item, bool enabled) {
    ctl::hostSetEnabled(host, gadgetControl(host, item), enabled);
}

void updateGadgetControl(ctl::ControlHost &host, ZTItem *item) {
    ctl::Control *c = gadgetControl(host, item);
    if (!c || !host.measure) return;
    const ctl::TextMeasure &m = *host.measure;
    // The flag is only read here; updateItem clears it once the update is done.
    bool refill = item->flags & ZTIF_ChoicesChanged;
    if (ctl::Entry *e = ctl::controlAs<ctl::Entry>(c)) {
        ctl::entrySetText(*e, m, entryTextOf(item).c_str());
    } else if (ctl::ListBox *l = ctl::controlAs<ctl::ListBox>(c)) {
        if (refill) ctl::listSetItems(*l, m, choiceTexts(item));
        l->border = threeD();
        // Comes after the refill, because the state is a row of the new contents.
        ctl::listSelect(*l, m, item->state);
    } else if (ctl::DropDown *d = ctl::controlAs<ctl::DropDown>(c)) {
        if (refill) {
            if (d->open) ctl::hostClosePopup(host, 0);  // an open list closes before it changes
            ctl::dropDownSetChoices(*d, choiceTexts(item));
        }
        // Also runs without a refill, since the state alone may have changed. After a refill the
        // same id can be in another row.
        selectDropDownState(*d, item);
    } else if (ctl::CheckBox *b = ctl::controlAs<ctl::CheckBox>(c)) {
        b->checked = item->state != 0;
        b->title = item->text ? item->text : "";
    } else if (ctl::Button *b = ctl::controlAs<ctl::Button>(c)) {
        b->on = togglesItself(item) && item->state != 0;
        b->title = item->text ? item->text : "";
    }
    ctl::hostInvalidate(host, c);
}

ctl::Control *createGroupFrameControl(ctl::ControlHost &host, ZTGroup *group, const ctl::Rect &bounds) {
    ctl::GroupFrame f;
    f.bounds = bounds;
    f.title = group->title ? group->title : "";
    ctl::Control *c = ctl::hostAdd(host, uint32_t(group->node.id), std::move(f));
    c->user = group;
    return c;
}

void destroyGroupFrameControl(ctl::ControlHost &host, const ZTGroup *group) {
    for (auto &c : host.controls)
        if (c->user == group && ctl::controlKind(*c) == ctl::ControlKind::GroupFrame) {
            // The loop must end here, since the removal changes the container it is walking.
            ctl::hostRemove(host, c.get());
            return;
        }
}

void deliverControlNotifications(ctl::ControlHost &host) {
    // One at a time: a callback may remove controls, and their notifications
    // still waiting lose their control.
    while (!host.notifications.empty()) {
        // Copied and taken out of the queue before delivery, because a callback may change the
        // queue, which would leave a reference dangling. A nested call cannot deliver the same
        // notification twice, and those added meanwhile are handled by this loop.
        ctl::Notification n = host.notifications.front();
        host.notifications.erase(host.notifications.begin());
        deliver(host, n);
    }
}

}  // namespace zt::gui
