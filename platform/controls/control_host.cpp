// The controls of one window: routing of keys, text, pointer and ticks to the
// focused, captured or pointed-at control; the focus and its Tab ring; the
// open drop-down list; notifications and the area to repaint.
#include <algorithm>

#include "platform/controls.h"

namespace zt::controls {

namespace {

// Merges several lambdas into one callable whose overloads std::visit picks from by the type of
// the control. A generic lambda among them serves the types that have no exact overload.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the bases from the lambdas in the braces, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The order here is the order in which apply reports the notes of one reply: a choice from an open
// list gives NoteCommitted before NoteClosed. The focus notes are absent because they are requests
// to the host, not news for the application.
constexpr uint32_t ReportedNotes[] = {NoteEntered, NoteOpened,    NoteSelected,  NoteDragged, NoteChanged,
                                      NoteScrolled, NoteActivated, NoteCommitted, NoteClosed};

// The id is copied beside the pointer, so a notification still tells its source after hostRemove
// has cleared the pointer.
void notify(ControlHost &h, Control *c, uint32_t note) { h.notifications.push_back(Notification{c, c->id, note}); }

// An open list lies outside its owner's bounds, so it has a flag of its own; a redraw of the owner
// repaints both.
void markDirty(ControlHost &h, Control *c) {
    h.dirty = unite(h.dirty, controlBounds(*c));
    if (h.popupOwner == c) h.popupDirty = true;
}

// h.measure must be set before input or ticks are routed. hostAdd and hostPaint test the pointer
// themselves and do without it.
const TextMeasure &measureOf(const ControlHost &h) { return *h.measure; }

// The control's own idea of having the focus (what it draws).
Reply showFocus(Control *c, bool focused, uint32_t now) {
    // The generic case covers group frames and scroll bars. A new focusable type without its own
    // line here would compile and silently never show the focus.
    return std::visit(Overloaded{
                          [&](Entry &e) { return entryFocus(e, focused, now); },
                          [&](ListBox &l) { return listFocus(l, focused); },
                          [&](DropDown &d) { return dropDownFocus(d, focused); },
                          [&](CheckBox &b) { return checkFocus(b, focused); },
                          [&](Button &b) { return buttonFocus(b, focused); },
                          [](auto &) { return Reply{}; },
                      },
                      c->state);
}

// Declared early because the calls form a loop: apply may call tab, which calls moveFocus, then
// blur, then apply again.
void apply(ControlHost &h, Control *c, const Reply &r, uint32_t now);

// Takes the focus look away and reports what follows from it. With commit set an entry also gets
// NoteCommitted, whether or not its text changed; other kinds do not.
void blur(ControlHost &h, Control *c, bool commit, uint32_t now) {
    Reply r = showFocus(c, false, now);
    if (commit && controlKind(*c) == ControlKind::Entry) r.notes |= NoteCommitted;
    apply(h, c, r, now);
}

// Moves the focus in a fixed order: the old control is blurred and reported before the new one is
// entered. A null target just leaves the window without a focused control.
void moveFocus(ControlHost &h, Control *to, bool commitOld, uint32_t now) {
    if (to == h.focus) return;
    Control *old = h.focus;
    // Cleared before the blur, so that apply, called from there, no longer sees the old control as
    // focused and cannot start another move for it.
    h.focus = nullptr;
    if (old) blur(h, old, commitOld, now);
    if (!to) return;
    h.focus = to;
    // In an inactive window the focus is only recorded; hostWindowActive shows it when the window
    // becomes active.
    Reply r = h.active ? showFocus(to, true, now) : Reply{};
    if (Entry *e = controlAs<Entry>(to)) {
        entrySelectAll(*e, measureOf(h));
        r.notes |= NoteEntered;
        r.redraw = true;
    } else if (controlKind(*to) == ControlKind::ListBox) {
        r.notes |= NoteEntered;
    }
    apply(h, to, r, now);
}

// The ring holds the focusable entries of the same group in the order they were added, plus the
// starting control whatever its kind, so that there is a place to step from.
void tab(ControlHost &h, Control *from, int direction, uint32_t now) {
    std::vector<Control *> ring;
    for (auto &c : h.controls)
        if (c.get() == from || (controlKind(*c) == ControlKind::Entry && c->group == from->group && controlFocusable(*c)))
            ring.push_back(c.get());
    auto at = std::find(ring.begin(), ring.end(), from);
    // With nowhere else to go the focus stays and nothing is committed.
    if (at == ring.end() || ring.size() < 2) return;
    long n = long(ring.size());
    // Adding n keeps the dividend from going negative: from the first of three, a step back gives
    // (0 - 1 + 3) % 3 = 2, the last one.
    long i = ((at - ring.begin()) + direction + n) % n;
    moveFocus(h, ring[size_t(i)], true, now);
}

// The one place where a control's reply takes effect: first the repaint, then the notifications,
// then any move of the focus, so a control's own notes are queued before those of the blur they
// lead to.
void apply(ControlHost &h, Control *c, const Reply &r, uint32_t now) {
    if (r.redraw) markDirty(h, c);
    for (uint32_t note : ReportedNotes) {
        if (!(r.notes & note)) continue;
        notify(h, c, note);
        if (note == NoteOpened) {
            // Only one list is tracked as open. The mouse and wheel routines look at this field
            // before they search for a control under the pointer.
            h.popupOwner = c;
            h.popupDirty = true;
        } else if (note == NoteClosed && h.popupOwner == c) {
            h.popupOwner = nullptr;
            h.popupDirty = true;
        }
    }
    // The move commits an entry through moveFocus, so the release test below then finds that the
    // focus has already left this control.
    if (r.notes & (NoteFocusNext | NoteFocusPrevious)) tab(h, c, (r.notes & NoteFocusNext) ? 1 : -1, now);
    // Return has committed the control itself; the focus goes back to the window.
    if ((r.notes & NoteFocusRelease) && h.focus == c) moveFocus(h, nullptr, false, now);
}

// Ends a press or drag the control is in the middle of, operating nothing.
void cancelInteraction(ControlHost &h, Control *c) {
    const TextMeasure &m = measureOf(h);
    MouseInput away;
    // A point far outside any real bounds, so a release there counts as one beside the control.
    // Replies are ignored, and the callers see to repainting.
    away.x = away.y = -0x40000000L;
    std::visit(Overloaded{
                   [&](Entry &e) { e.drag = EntryDrag::None; },
                   [&](ListBox &l) { listMouseUp(l, m, away); },
                   [&](DropDown &d) { dropDownMouseUp(d, m, away); },
                   [&](CheckBox &b) { b.pressed = b.pointerInside = b.spaceHeld = false; },
                   [&](Button &b) { b.pressed = b.pointerInside = b.spaceHeld = false; },
                   [&](ScrollBar &s) { scrollMouseUp(s, away); },
                   [](GroupFrame &) {},
               },
               c->state);
    if (h.capture == c) h.capture = nullptr;
}

// Can be called for any control: other kinds are skipped, and a list already closed gives an empty
// reply. An open one clears popupOwner by way of NoteClosed in apply.
void closePopupOf(ControlHost &h, Control *c, uint32_t now) {
    if (DropDown *d = controlAs<DropDown>(c)) apply(h, c, dropDownClose(*d), now);
}

void setEnabledFlag(Control *c, bool enabled) {
    std::visit(Overloaded{
                   [&](ScrollBar &s) { s.enabled = enabled; },
                   [&](auto &x) { x.enabled = enabled; },
               },
               c->state);
}

}  // namespace

// The variant's index is cast directly, so the enumerators of ControlKind must stay in the order
// of the alternatives of ControlState.
ControlKind controlKind(const Control &c) { return ControlKind(c.state.index()); }

// Needs a bounds member in each alternative of the state; controlEnabled asks the same for
// enabled.
Rect controlBounds(const Control &c) {
    return std::visit([](const auto &x) { return x.bounds; }, c.state);
}

bool controlEnabled(const Control &c) {
    return std::visit([](const auto &x) { return x.enabled; }, c.state);
}

// Scroll bars and group frames never take the focus; other kinds must be visible and enabled at
// the moment of asking.
bool controlFocusable(const Control &c) {
    ControlKind k = controlKind(c);
    return c.visible && controlEnabled(c) && k != ControlKind::GroupFrame && k != ControlKind::ScrollBar;
}

// The host owns the control. The returned pointer stays good while others are added, since the
// vector moves only the owning pointers, and ends with hostRemove.
Control *hostAdd(ControlHost &h, uint32_t id, ControlState state, uintptr_t group) {
    auto c = std::make_unique<Control>();
    c->id = id;
    c->group = group;
    c->state = std::move(state);
    Control *added = c.get();
    h.controls.push_back(std::move(c));
    if (ListBox *l = controlAs<ListBox>(added); l && h.measure) listLayout(*l, *h.measure);
    markDirty(h, added);
    return added;
}

// Clears each reference the host holds before the control is destroyed. It queues nothing: no
// commit, no closing of the list. Notifications already waiting stay in the queue with a null
// control and their id.
void hostRemove(ControlHost &h, Control *c) {
    if (!c) return;
    if (h.focus == c) h.focus = nullptr;
    if (h.capture == c) h.capture = nullptr;
    if (h.popupOwner == c) {
        h.popupOwner = nullptr;
        h.popupDirty = true;
    }
    for (Notification &n : h.notifications)
        if (n.control == c) n.control = nullptr;
    // The bounds are read while the control still exists, so that the place it covered is
    // repainted.
    h.dirty = unite(h.dirty, controlBounds(*c));
    std::erase_if(h.controls, [c](const std::unique_ptr<Control> &p) { return p.get() == c; });
}

// When ids repeat, the control added first is found.
Control *hostFind(ControlHost &h, uint32_t id) {
    for (auto &c : h.controls)
        if (c->id == id) return c.get();
    return nullptr;
}

// Searches from the last added to the first, the reverse of the painting order, so the topmost
// control wins. Group frames are passed over to reach what lies inside them. Disabled controls are
// still returned, and so cover those beneath.
Control *hostControlAt(ControlHost &h, long x, long y) {
    for (auto it = h.controls.rbegin(); it != h.controls.rend(); ++it) {
        Control *c = it->get();
        if (c->visible && controlKind(*c) != ControlKind::GroupFrame && controlBounds(*c).contains(x, y)) return c;
    }
    return nullptr;
}

// Null clears the focus. A control that cannot take it leaves the present focus alone. An entry
// losing the focus is committed.
void hostSetFocus(ControlHost &h, Control *c, uint32_t now) {
    if (c && !controlFocusable(*c)) return;
    moveFocus(h, c, true, now);
}

void hostSetEnabled(ControlHost &h, Control *c, bool enabled) {
    if (!c || controlEnabled(*c) == enabled) return;
    if (!enabled) {
        // Lists, presses and focus are wound up while the control is still enabled. The focus is
        // dropped without NoteCommitted for an entry.
        closePopupOf(h, c, 0);
        cancelInteraction(h, c);
        if (h.focus == c) moveFocus(h, nullptr, false, 0);
    }
    setEnabledFlag(c, enabled);
    if (ListBox *l = controlAs<ListBox>(c)) listLayout(*l, measureOf(h));
    markDirty(h, c);
}

void hostSetVisible(ControlHost &h, Control *c, bool visible) {
    if (!c || c->visible == visible) return;
    if (!visible) {
        closePopupOf(h, c, 0);
        cancelInteraction(h, c);
        if (h.focus == c) moveFocus(h, nullptr, false, 0);
    }
    // The area is repainted either way: to show the control, or to show what lay behind it.
    markDirty(h, c);
    c->visible = visible;
}

void hostSetBounds(ControlHost &h, Control *c, const Rect &bounds) {
    if (!c) return;
    // An open list was placed from the old bounds, so it is closed rather than left behind.
    closePopupOf(h, c, 0);
    // Marked before and after the change, so both the old and the new place are repainted.
    markDirty(h, c);
    std::visit([&](auto &x) { x.bounds = bounds; }, c->state);
    if (ListBox *l = controlAs<ListBox>(c)) listLayout(*l, measureOf(h));
    // Setting the same anchor and caret again lets the entry adapt its view to the new size
    // without changing the selection.
    if (Entry *e = controlAs<Entry>(c)) entrySelect(*e, measureOf(h), e->anchor, e->caret);
    markDirty(h, c);
}

// For callers that changed a control's state directly; a list box is laid out again first.
void hostInvalidate(ControlHost &h, Control *c) {
    if (!c) return;
    if (ListBox *l = controlAs<ListBox>(c)) listLayout(*l, measureOf(h));
    markDirty(h, c);
}

// h.focus is kept while the window is inactive, and only its look goes, so the same control has
// the focus when the window comes back. An open list closes and a held press ends without
// operating anything.
void hostWindowActive(ControlHost &h, bool active, uint32_t now) {
    if (h.active == active) return;
    h.active = active;
    if (!active) {
        if (h.popupOwner) closePopupOf(h, h.popupOwner, now);
        if (h.capture) cancelInteraction(h, h.capture);
    }
    if (h.focus) apply(h, h.focus, showFocus(h.focus, active, now), now);
}

// Keys go to the focused control alone. False tells the caller that the key is still free for
// other uses.
bool hostKey(ControlHost &h, uint32_t code, uint32_t q, uint32_t now) {
    Control *c = h.focus;
    if (!c) return false;
    const TextMeasure &m = measureOf(h);
    Reply r = std::visit(Overloaded{
                             [&](Entry &e) { return entryKey(e, m, code, q); },
                             [&](ListBox &l) { return listKey(l, m, code, q); },
                             [&](DropDown &d) { return dropDownKey(d, m, code, q, h.popupLimit); },
                             [&](CheckBox &b) { return checkKey(b, code, q); },
                             [&](Button &b) { return buttonKey(b, code, q); },
                             [](auto &) { return Reply{}; },
                         },
                         c->state);
    apply(h, c, r, now);
    return r.handled;
}

// Check boxes and buttons claim a lone space, so it is not passed on after its key press has
// already worked on them.
bool hostText(ControlHost &h, const char *utf8, uint32_t now) {
    Control *c = h.focus;
    if (!c || !utf8) return false;
    const TextMeasure &m = measureOf(h);
    Reply r = std::visit(Overloaded{
                             [&](Entry &e) { return entryText(e, m, utf8); },
                             [&](ListBox &l) { return listText(l, m, utf8, now); },
                             [&](DropDown &d) { return dropDownText(d, m, utf8, now); },
                             // The space bar's own key presses operate these.
                             [&](CheckBox &) { return Reply{utf8[0] == ' ' && !utf8[1], false, 0}; },
                             [&](Button &) { return Reply{utf8[0] == ' ' && !utf8[1], false, 0}; },
                             [](auto &) { return Reply{}; },
                         },
                         c->state);
    apply(h, c, r, now);
    return r.handled;
}

bool hostMouseDown(ControlHost &h, const MouseInput &in) {
    const TextMeasure &m = measureOf(h);
    if (Control *owner = h.popupOwner) {
        // An open list takes every press: inside it chooses, outside it closes.
        DropDown *d = controlAs<DropDown>(owner);
        Reply r = dropDownMouseDown(*d, m, in, h.popupLimit);
        // The list may have closed on this press. Only one still open captures the pointer;
        // otherwise the coming release has no target.
        h.capture = d->open ? owner : nullptr;
        apply(h, owner, r, in.time);
        return true;
    }
    Control *c = hostControlAt(h, in.x, in.y);
    if (!c || !controlEnabled(*c)) return false;
    bool focusMoved = false;
    // The focus moves before the press is delivered, so an entry's select-all happens first and
    // the press can then place its own selection. Other mouse buttons leave the focus alone.
    if (in.button == 1 && controlFocusable(*c) && h.focus != c) {
        hostSetFocus(h, c, in.time);
        focusMoved = true;
    }
    Reply r = std::visit(Overloaded{
                             [&](Entry &e) { return entryMouseDown(e, m, in); },
                             [&](ListBox &l) { return listMouseDown(l, m, in); },
                             [&](DropDown &d) { return dropDownMouseDown(d, m, in, h.popupLimit); },
                             [&](CheckBox &b) { return checkMouseDown(b, in); },
                             [&](Button &b) { return buttonMouseDown(b, in); },
                             [&](ScrollBar &s) { return scrollMouseDown(s, in); },
                             [](GroupFrame &) { return Reply{}; },
                         },
                         c->state);
    // A control that ignored the press gets no capture, and so no moves or release from it.
    if (r.handled) h.capture = c;
    apply(h, c, r, in.time);
    // A press that only moved the focus counts as used.
    return r.handled || focusMoved;
}

bool hostMouseMove(ControlHost &h, const MouseInput &in) {
    // The capturing control gets moves even outside its bounds. Without one, an open list still
    // gets them, which lets its highlight follow the pointer.
    Control *c = h.capture ? h.capture : h.popupOwner;
    if (!c) return false;
    const TextMeasure &m = measureOf(h);
    Reply r = std::visit(Overloaded{
                             [&](Entry &e) { return entryMouseMove(e, m, in); },
                             [&](ListBox &l) { return listMouseMove(l, m, in); },
                             [&](DropDown &d) { return dropDownMouseMove(d, m, in); },
                             [&](CheckBox &b) { return checkMouseMove(b, in); },
                             [&](Button &b) { return buttonMouseMove(b, in); },
                             [&](ScrollBar &s) { return scrollMouseMove(s, in); },
                             [](GroupFrame &) { return Reply{}; },
                         },
                         c->state);
    apply(h, c, r, in.time);
    return r.handled;
}

bool hostMouseUp(ControlHost &h, const MouseInput &in) {
    // Read before the capture is cleared on the next line, which would otherwise lose the target
    // of this release.
    Control *c = h.capture ? h.capture : h.popupOwner;
    h.capture = nullptr;
    if (!c) return false;
    const TextMeasure &m = measureOf(h);
    Reply r = std::visit(Overloaded{
                             [&](Entry &e) { return entryMouseUp(e, m, in); },
                             [&](ListBox &l) { return listMouseUp(l, m, in); },
                             [&](DropDown &d) { return dropDownMouseUp(d, m, in); },
                             [&](CheckBox &b) { return checkMouseUp(b, in); },
                             [&](Button &b) { return buttonMouseUp(b, in); },
                             [&](ScrollBar &s) { return scrollMouseUp(s, in); },
                             [](GroupFrame &) { return Reply{}; },
                         },
                         c->state);
    apply(h, c, r, in.time);
    return r.handled;
}

bool hostWheel(ControlHost &h, long x, long y, long notches, uint32_t now) {
    const TextMeasure &m = measureOf(h);
    // An open list takes the wheel wherever the pointer is; otherwise it goes to the control under
    // the pointer, not to the focused one.
    Control *c = h.popupOwner ? h.popupOwner : hostControlAt(h, x, y);
    if (!c || !controlEnabled(*c)) return false;
    Reply r = std::visit(Overloaded{
                             [&](ListBox &l) { return listWheel(l, m, notches); },
                             [&](DropDown &d) { return dropDownWheel(d, m, x, y, notches); },
                             [&](ScrollBar &s) { return scrollWheel(s, notches); },
                             [](auto &) { return Reply{}; },
                         },
                         c->state);
    apply(h, c, r, now);
    return r.handled;
}

// Each control is ticked, focused or not. The index and size are read anew on each round.
void hostTick(ControlHost &h, uint32_t now) {
    const TextMeasure &m = measureOf(h);
    for (size_t i = 0; i < h.controls.size(); ++i) {
        Control *c = h.controls[i].get();
        Reply r = std::visit(Overloaded{
                                 [&](Entry &e) { return entryTick(e, m, now); },
                                 [&](ListBox &l) { return listTick(l, m, now); },
                                 [&](DropDown &d) { return dropDownTick(d, m, now); },
                                 [&](ScrollBar &s) { return scrollTick(s, now); },
                                 [](auto &) { return Reply{}; },
                             },
                             c->state);
        apply(h, c, r, now);
    }
}

// Paints in the order of adding, so later controls lie on top, as hostControlAt expects. The open
// list is left to hostPaintPopup.
void hostPaint(ControlHost &h, Painter &p, const Rect &area) {
    for (auto &owned : h.controls) {
        Control *c = owned.get();
        if (!c->visible || intersect(controlBounds(*c), area).empty()) continue;
        p.pushClip(area);
        std::visit(Overloaded{
                       [&](Entry &e) { paintEntry(e, p); },
                       [&](ListBox &l) {
                           // Laid out again before painting, so items changed since the last
                           // layout are drawn in the right places.
                           if (h.measure) listLayout(l, *h.measure);
                           paintListBox(l, p);
                       },
                       [&](DropDown &d) { paintDropDown(d, p); },
                       [&](CheckBox &b) { paintCheckBox(b, p); },
                       [&](Button &b) { paintButton(b, p); },
                       [&](GroupFrame &f) { paintGroupFrame(f, p); },
                       [&](ScrollBar &s) { paintScrollBar(s, p); },
                   },
                   c->state);
        p.popClip();
    }
}

// An empty rectangle means that no list is open.
Rect hostPopupRect(const ControlHost &h) {
    const DropDown *d = h.popupOwner ? std::get_if<DropDown>(&h.popupOwner->state) : nullptr;
    return d && d->open ? d->popup.bounds : Rect{};
}

void hostClosePopup(ControlHost &h, uint32_t now) {
    if (h.popupOwner) closePopupOf(h, h.popupOwner, now);
}

// Clears popupDirty even when nothing was open to paint.
void hostPaintPopup(ControlHost &h, Painter &p) {
    if (DropDown *d = controlAs<DropDown>(h.popupOwner)) paintDropDownPopup(*d, p);
    h.popupDirty = false;
}

// The swap leaves the queue empty, so each notification is handed out once.
std::vector<Notification> hostTakeNotifications(ControlHost &h) {
    std::vector<Notification> out;
    out.swap(h.notifications);
    return out;
}

// Hands over the area gathered since the last call and starts again from an empty one.
Rect hostTakeDirty(ControlHost &h) {
    Rect r = h.dirty;
    h.dirty = Rect{};
    return r;
}

}  // namespace zt::controls
