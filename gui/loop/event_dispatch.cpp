// Turning window-system messages into the library's events: pointer routing
// to palettes, groups and gadgets (hover, capture, unlimited movement), keys
// with their characters and shortcuts, ticks, activation, closing, scrolling,
// sizing and a second instance's arguments.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/subsystem_hooks.h"
#include "gui/loop/input_state.h"
#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/tablet/tablet_input.h"
#include "gui/gadgets/item_internal.h"
#include "gui/loop/loop_state.h"
#include "gui/loop/mouse_queue.h"
#include "gui/palettes/palette_internal.h"
#include "gui/menus/menu_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/palettes/palette_activation.h"
#include "gui/windows/window_controls.h"
#include "gui/layout/deferred_layout.h"
#include "gui/windows/window_layer.h"
#include "zt_keys.h"

namespace zt::gui {

// There is a single state object for the whole program, so a reference taken at the top of a
// handler stays valid across nested calls.
InputState &input() {
    static InputState state;
    return state;
}

// Assigns into the existing object instead of replacing it: references held by running handlers
// stay valid and see the cleared values.
void resetInput() { input() = InputState{}; }

namespace {

constexpr long WrapMargin = 10;
// Compared with the summed horizontal and vertical movement since the last press, not with the
// distance from it. Steps of (2,1) and (1,0) make 4 and are not yet a drag; one more pixel makes 5
// and is.
constexpr long DragThreshold = 4;

ZTEvent newEvent(uint16_t kind) {
    ZTEvent e{};
    wl::fillEvent(&e);
    e.kind = kind;
    return e;
}

// The client rectangle of the item on the desktop.
ZTRectT<long> itemOnDesktop(const ZTItem *item) {
    ZTRectT<long> r = itemArea(item);
    long ox = 0, oy = 0;
    clientOrigin(item->group->palette->window, &ox, &oy);
    return {r.x + ox, r.y + oy, r.width, r.height};
}

// The right and bottom edges are outside: with x 10 and width 5, the columns 10 to 14 count and 15
// does not.
bool contains(const ZTRectT<long> &r, long x, long y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Calls a mouse custom event with the pointer relative to the gadget.
void customAt(ZTItem *item, uint16_t kind) {
    if (!item || !item->customFunc) return;
    InputState &s = input();
    ZTRectT<long> r = itemOnDesktop(item);
    ZTCustomEvent e = customEvent(item, kind);
    e.x = int32_t(s.pointerX - r.x);
    e.y = int32_t(s.pointerY - r.y);
    e.dx = int32_t(s.dx);
    e.dy = int32_t(s.dy);
    callCustom(item, e);
}

// Looks for the item's address among the items of the displayed palettes, so an item on a palette
// that is not displayed counts as gone. Handlers test this again after each call that may have run
// user code.
bool alive(ZTItem *item) {
    if (!item || !item->group || !item->group->palette) return false;
    bool found = false;
    walkDisplayed([&](ZTPalette *p) {
        for (ZTGroup *g = first<ZTGroup>(p->groups); g && !found; g = next(g))
            for (ZTItem *i = first<ZTItem>(g->items); i && !found; i = next(i)) found = i == item;
        return found;
    });
    return found;
}

void leaveHover() {
    InputState &s = input();
    ZTItem *hover = s.hover;
    // Cleared before the Leave call, so code run by that call finds no hovered gadget and cannot
    // cause a second Leave for the same one.
    s.hover = nullptr;
    if (!hover || !alive(hover)) return;
    hover->flags &= ~(ZTIF_PointerInside | ZTIF_Hover);
    customAt(hover, ZTCE_Leave);
}

// Wraps the pointer at the desktop's edges while movement is unlimited or wrapping.
void wrapPointer(long *x, long *y) {
    LoopState &loopState = loop();
    if (!loopState.infinite && !loopState.wrap) return;
    ZTRectT<long> d;
    platform::desktopBounds(&d);
    long nx = *x, ny = *y;
    // The landing place lies just inside the opposite margin, so the pointer does not wrap
    // straight back. On a desktop from 0 with width 1920, x 5 goes to 1909 and x 1915 goes to 10;
    // neither meets a wrapping condition again.
    if (nx < d.x + WrapMargin) nx = d.x + d.width - WrapMargin - 1;
    else if (nx >= d.x + d.width - WrapMargin) nx = d.x + WrapMargin;
    if (ny < d.y + WrapMargin) ny = d.y + d.height - WrapMargin - 1;
    else if (ny >= d.y + d.height - WrapMargin) ny = d.y + WrapMargin;
    if (nx == *x && ny == *y) return;
    platform::warpPointer(nx, ny);
    *x = nx;
    *y = ny;
}

// Brings pointer position, movement and the button and drag qualifiers up to date.
void trackPointer(long screenX, long screenY, uint32_t buttons, uint32_t modifiers) {
    InputState &s = input();
    // Mouse messages carry the keyboard's modifiers: a Ctrl-click is seen as one
    // even when the Ctrl key's own message went elsewhere.
    constexpr uint32_t Held = ZTQ_Control | ZTQ_Shift | ZTQ_Alt;
    s.qualifiers = (s.qualifiers & ~Held) | (modifiers & Held);
    LoopState &l = loop();
    // Movement is measured from the position stored at the end of the previous call, which already
    // includes a wrap.
    long dx = screenX - l.lastX, dy = screenY - l.lastY;
    l.lastX = screenX;
    l.lastY = screenY;
    s.dx = dx;
    s.dy = dy;
    // With unlimited movement the reported position is a running sum of the deltas, so it can pass
    // the desktop's edges while the real pointer is wrapped. Otherwise it is simply the screen
    // position.
    if (l.infinite) {
        l.virtualX += dx;
        l.virtualY += dy;
        s.pointerX = l.virtualX;
        s.pointerY = l.virtualY;
    } else {
        s.pointerX = screenX;
        s.pointerY = screenY;
    }
    long wx = screenX, wy = screenY;
    wrapPointer(&wx, &wy);
    // Stores where the pointer was put, not where it was seen, so the jump is not taken for
    // movement. After a wrap from 1915 to 10, a next message at 12 gives a dx of 2 instead of
    // -1903.
    l.lastX = wx;
    l.lastY = wy;
    s.movedSum += std::labs(dx) + std::labs(dy);
    if (s.movedSum > DragThreshold) s.qualifiers |= ZTQ_Dragged;
    // The low three bits of the qualifiers mirror the buttons held now; they are replaced on each
    // call, while the drag bit above stays until something clears it.
    s.qualifiers = (s.qualifiers & ~7u) | (buttons & 7u);
}

// A capturing gadget gets the move alone. Without a capture the controls may take it; then the
// group's handler, the item's mouseFunc, its custom function and finally the palette see it in
// that order. Each of these can close things, hence the checks after every call.
void mouseMove(const platform::Message &m) {
    InputState &s = input();
    trackPointer(m.screenX, m.screenY, m.buttons, m.modifiers);
    if (!s.captured && controlsTakeMouseMove(m)) return;
    if (s.captured) {
        ZTItem *item = s.captured;
        if (!alive(item)) {
            // The gadget went away while holding the mouse. The capture has to be given back here,
            // or later moves and releases would still be tied to it.
            s.captured = nullptr;
            platform::releaseMouse();
            return;
        }
        // The tracked position is used, not the message's, so with unlimited movement a gadget is
        // left once the summed position is outside it, even if the real pointer was wrapped.
        bool inside = contains(itemOnDesktop(item), s.pointerX, s.pointerY);
        bool was = item->flags & ZTIF_PointerInside;
        if (inside != was) {
            if (inside)
                item->flags |= ZTIF_PointerInside;
            else
                item->flags &= ~ZTIF_PointerInside;
            customAt(item, inside ? ZTCE_Enter : ZTCE_Leave);
        }
        if (alive(item)) customAt(item, ZTCE_MouseMove);
        return;
    }
    ZTWindow *w = recordOf(m.window);
    if (!w) return;
    ZTPalette *p = paletteAt(w, m.x, m.y);
    ZTEnv->mousePalette = p;
    if (!p) {
        leaveHover();
        applyCursor(0);
        return;
    }
    // The most specific cursor wins: the item's over the group's over the palette's, where 0 means
    // that level sets none.
    uint16_t cursor = p->cursor;
    ZTGroup *g = groupAt(p, m.x, m.y);
    if (g && g->cursor) cursor = g->cursor;
    if (g && g->handler) {
        ZTEvent e = newEvent(ZTEV_MouseMove);
        ZTRectT<long> c = groupContent(g);
        e.x = int32_t(m.x - c.x);
        e.y = int32_t(m.y - c.y);
        e.palette = p;
        g->handler(&e);
        if (!ZTEnv || !isAlive(p)) return;
    }
    ZTItem *item = g ? itemAt(g, m.x, m.y) : nullptr;
    if (item) {
        if (item->cursor) cursor = item->cursor;
        if (item->mouseFunc) {
            ZTEvent e = newEvent(ZTEV_MouseMove);
            ZTRectT<long> r = itemArea(item);
            e.x = int32_t(m.x - r.x);
            e.y = int32_t(m.y - r.y);
            e.palette = p;
            item->mouseFunc(&e);
            if (!ZTEnv || !isAlive(p) || !alive(item)) return;
        }
    }
    // The old gadget gets its Leave before the new one gets its Enter.
    if (s.hover && s.hover != item) leaveHover();
    if (item && item->customFunc) {
        // The flag makes Enter come once per visit. buttonUp leaves it set when the release is
        // inside, so the next move over the same gadget brings no second Enter.
        if (!(item->flags & ZTIF_PointerInside)) {
            item->flags |= ZTIF_PointerInside | ZTIF_Hover;
            s.hover = item;
            customAt(item, ZTCE_Enter);
        }
        if (alive(item)) customAt(item, ZTCE_MouseMove);
        if (!ZTEnv || !isAlive(p)) return;
    }
    // Kept so that tick can apply the same cursor again while the pointer rests.
    s.cursorId = cursor;
    applyCursor(cursor);
    ZTEvent e = newEvent(ZTEV_MouseMove);
    deliverToPalette(p, &e);
}

void buttonDown(const platform::Message &m) {
    InputState &s = input();
    trackPointer(m.screenX, m.screenY, m.buttons, m.modifiers);
    // trackPointer may just have set the drag bit from movement before this press, so the bits of
    // the previous press are cleared after it, and the new ones are set from this message.
    s.qualifiers &= ~(ZTQ_DoubleClick | ZTQ_Dragged | ZTQ_ContextPending);
    if (m.clicks >= 2) s.qualifiers |= ZTQ_DoubleClick;
    // Remembered until button 3 goes up; buttonUp turns it into a context click on the capturing
    // gadget.
    if (m.button == 3) s.qualifiers |= ZTQ_ContextPending;
    s.movedSum = 0;
    // Further buttons pressed during a capture change the qualifiers above but send no second
    // MouseDown.
    if (s.captured) return;  // another gadget holds the mouse
    if (controlsTakeButtonDown(m)) return;
    ZTWindow *w = recordOf(m.window);
    if (!w) return;
    ZTPalette *p = paletteAt(w, m.x, m.y);
    ZTGroup *g = groupAt(p, m.x, m.y);
    ZTItem *item = g ? itemAt(g, m.x, m.y) : nullptr;
    if (item && item->type == ZTGadgetPopup && item->menu && !(item->flags & ZTIF_Disabled) && m.button == 1) {
        // The function runs first and can still prepare the menu; it can also remove the gadget or
        // end the environment, so both are checked before the menu opens.
        if (item->customFunc) customAt(item, ZTCE_MouseDown);
        if (ZTEnv && alive(item)) menus::openForGadget(item);
        return;
    }
    if (!item || !item->customFunc || (item->flags & ZTIF_Disabled)) return;
    if (s.hover && s.hover != item) leaveHover();
    // Popup gadgets that get this far receive MouseDown without taking the capture, so buttonUp
    // sends them no MouseUp.
    if (item->type != ZTGadgetPopup) {
        s.captured = item;
        platform::captureMouse(m.window);
    }
    // Set by hand because a press can come without a move before it; the first captured move then
    // compares against the right state and sends no needless Enter.
    item->flags |= ZTIF_PointerInside;
    if (item->cursor) applyCursor(item->cursor);
    customAt(item, ZTCE_MouseDown);
}

void buttonUp(const platform::Message &m) {
    InputState &s = input();
    trackPointer(m.screenX, m.screenY, m.buttons, m.modifiers);
    ZTItem *item = s.captured;
    // Read before the next line clears it. If button 3 goes up while another button is still held,
    // the mark is gone by the time the capture ends, and no context click follows.
    bool context = m.button == 3 && (s.qualifiers & ZTQ_ContextPending);
    if (m.button == 3) s.qualifiers &= ~ZTQ_ContextPending;
    if (!item && controlsTakeButtonUp(m)) return;
    if (!item) return;
    if (m.buttons & 7u) return;  // the capture lasts until every button is up
    // The capture ends before the gadget is told, so its MouseUp function already runs with the
    // mouse free and may open windows or remove the gadget.
    s.captured = nullptr;
    platform::releaseMouse();
    if (!alive(item)) return;
    bool inside = contains(itemOnDesktop(item), s.pointerX, s.pointerY);
    if (inside)
        item->flags |= ZTIF_PointerInside;
    else
        item->flags &= ~ZTIF_PointerInside;
    customAt(item, ZTCE_MouseUp);
    if (context && alive(item)) customAt(item, ZTCE_ContextClick);
    // A release inside turns the captured gadget into the hovered one, so that it gets hover ticks
    // and a Leave later on. A release outside only drops its hover flag.
    if (inside && alive(item) && item->customFunc) {
        s.hover = item;
        item->flags |= ZTIF_Hover;
    } else if (alive(item)) {
        item->flags &= ~ZTIF_Hover;
    }
}

void mouseLeave(const platform::Message &m) {
    InputState &s = input();
    // During a capture, Enter and Leave come from mouseMove's own inside test, so the window's
    // message is ignored.
    if (s.captured) return;
    ZTWindow *w = recordOf(m.window);
    // Leave is sent only when the hovered gadget sits in the window being left; the pointer may
    // already be over a gadget of another window.
    if (s.hover && s.hover->group && s.hover->group->palette->window == w) leaveHover();
    if (ZTEnv->mousePalette && ZTEnv->mousePalette->window == w) ZTEnv->mousePalette = nullptr;
}

// The wheel over a library gadget that steps or scrolls with it.
void wheel(const platform::Message &m) {
    if (input().captured || m.wheelY == 0) return;
    ZTWindow *w = recordOf(m.window);
    ZTPalette *p = w ? paletteAt(w, m.x, m.y) : nullptr;
    ZTGroup *g = p ? groupAt(p, m.x, m.y) : nullptr;
    ZTItem *item = g ? itemAt(g, m.x, m.y) : nullptr;
    if (item && item->customFunc) wheelGadget(item, m.wheelY);
}

// ---------------------------------------------------------------------------
// Keys

// The palette that receives keys: the popup displayed most recently, else the modal palette.
ZTPalette *keyPalette() {
    ZTEnvironment *env = ZTEnv;
    // The id may name a palette that no longer exists, is hidden or is not a popup; then the modal
    // palette is used. A null result means that no palette claims the keys, and sendKey falls back
    // to the environment's callback.
    if (ZTPalette *last = findAnyById(env->lastDisplayedId))
        if (last->mode == ZTModePopup && isDisplayed(last)) return last;
    return env->modalPalette;
}

// `keys` is the keyboard's modifier state as it was when the key message was made.
void sendKey(uint32_t character, uint32_t code, bool repeat, bool released, uint32_t keys) {
    InputState &s = input();
    ZTEnvironment *env = ZTEnv;
    // The caller's modifiers replace the stored ones, because a held-back press is sent later than
    // it was made and the stored state may have moved on.
    keys &= ZTQ_CapsLock | ZTQ_Control | ZTQ_Shift | ZTQ_Alt;
    s.qualifiers = (s.qualifiers & ~(ZTQ_CapsLock | ZTQ_Control | ZTQ_Shift | ZTQ_Alt)) | keys;
    if (repeat) s.qualifiers |= ZTQ_Repeat;
    if (released) s.qualifiers |= ZTQ_Released;
    ZTEvent e = newEvent(ZTEV_Key);
    e.data = character;
    e.code = code & 0xFFFF;
    ZTPalette *receiver = keyPalette();
    // The library gadget under the pointer takes the keys that move it, unless a popup or modal palette has them.
    if (!released && s.hover && alive(s.hover) && (!receiver || receiver == paletteOf(s.hover)) &&
        keyGadget(s.hover, code & 0xFFFF, s.qualifiers))
        return;
    if (receiver) {
        deliverToPalette(receiver, &e);
    } else {
        e.palette = nullptr;
        if (env->eventCallback) env->eventCallback(&e);
    }
    // A handler that sets the event's result has used the key, and the shortcuts must not act on
    // it as well.
    if (!ZTEnv || e.result || released) return;
    // Unhandled presses go to the keyboard shortcuts: the active palette's own
    // chain when it binds the key, else the application's unless a palette is modal.
    ZTEnvironment *now = ZTEnv;
    uint32_t modifiers = s.qualifiers & ZTQ_KeyModifiers;
    ZTPalette *active = now->modalPalette ? now->modalPalette : now->activePalette;
    if (active && !isAlive(active)) active = nullptr;
    // The binding is looked up before it is run, so a palette whose chain lacks this key lets it
    // pass to the application's chain below.
    if (active && active->keySection && GetKeyActionZT(active->keySection, long(code), modifiers)) {
        ProcessKeyEventZT(active->keySection, long(code), modifiers);
        return;
    }
    if (!now->modalPalette && now->keySection) ProcessKeyEventZT(now->keySection, long(code), modifiers);
}

void flushPendingKey() {
    InputState &s = input();
    if (!s.keyPending) return;
    // Cleared before sending, since handlers run inside sendKey and must not find the same press
    // still waiting.
    s.keyPending = false;
    // No character came for this press, so the key's code stands in for it in the event's data.
    sendKey(s.pendingCode, s.pendingCode, s.pendingRepeat, false, s.pendingModifiers);
}

// Finds a key code for a character that arrives without its press. Capitals become their small
// letter, so Q (81) gives q (113). A character whose value falls among the special key codes gives
// 0, so it is not mistaken for such a key.
uint32_t codeOfCharacter(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c >= ZTKEY_F1 && c <= ZTKEY_CapsLock) return 0;
    return c & 0xFFFF;
}

void keyDown(const platform::Message &m) {
    InputState &s = input();
    // An earlier press that still waits goes out first, so keys reach the handlers in the order
    // they were pressed.
    flushPendingKey();
    if (m.modifierKey) return;  // Shift, Ctrl and Alt only change the qualifiers
    // Tab in a text box's entry field goes on to the next box, not to the field's control.
    if (m.keyCode == ZTKEY_Tab && textBoxEntryTab((m.modifiers & ZTQ_Shift) != 0)) return;
    // Gadget events raised while a control takes the key can tell which key it was.
    s.keyInControls = m.keyCode;
    // Cleared for each press, so a mark from an earlier key cannot be read as belonging to this
    // one.
    s.controlTookKey = false;
    bool taken = controlsTakeKey(m, false);
    // The key is only known to gadget events while the controls are handling it; later events must
    // not see it.
    input().keyInControls = 0;
    if (taken) return;
    // With Ctrl held the key is sent at once under its own code, without waiting for a character.
    if (m.characterFollows && !(m.modifiers & ZTQ_Control)) {
        // The key waits for the character it types, when one comes next.
        platform::Message next;
        // The character is only looked at here. It arrives through dispatch as its own message,
        // where character joins it with the stored press into one event.
        if (platform::peekMessage(&next) && next.kind == platform::MessageKind::Character) {
            s.keyPending = true;
            s.pendingCode = m.keyCode;
            s.pendingRepeat = m.repeat;
            s.pendingModifiers = m.modifiers;
            return;
        }
    }
    sendKey(m.keyCode, m.keyCode, m.repeat, false, m.modifiers);
}

void keyUp(const platform::Message &m) {
    // Sends a press that still waits before its release, so that a handler never sees the two the
    // wrong way round.
    flushPendingKey();
    if (m.modifierKey) return;
    if (controlsTakeKey(m, true)) return;
    sendKey(m.keyCode, m.keyCode, false, true, m.modifiers);
}

void character(const platform::Message &m) {
    InputState &s = input();
    if (controlsTakeCharacter(m)) {
        // The control used the character, so the press that produced it is dropped as well and
        // raises no key event.
        s.keyPending = false;
        return;
    }
    // With a press waiting, its code, repeat state and modifiers are used, so a capital typed with
    // Shift keeps the code of the key itself.
    uint32_t code = s.keyPending ? s.pendingCode : codeOfCharacter(m.character);
    bool repeat = s.keyPending && s.pendingRepeat;
    uint32_t modifiers = s.keyPending ? s.pendingModifiers : m.modifiers;
    s.keyPending = false;
    sendKey(m.character, code, repeat, false, modifiers);
}

// ---------------------------------------------------------------------------
// Ticks

void tick() {
    InputState &s = input();
    ++s.ticks;
    controlsTick(platform::messageTime());
    if (!ZTEnv) return;
    // The hovered gadget is ticked whether or not it has ZTIF_Ticks, but not during a capture.
    if (ZTItem *hover = s.hover; hover && !s.captured && alive(hover)) {
        customAt(hover, ZTCE_Tick);
        if (!ZTEnv) return;
        applyCursor(s.cursorId);
    }
    // The palettes are gathered before any is ticked, because handlers may open or close palettes
    // and so change the lists being walked. Groups and items are gathered in the same way below.
    std::vector<ZTPalette *> visible;
    walkDisplayed([&](ZTPalette *p) {
        if (isOnScreen(p)) visible.push_back(p);
        return false;
    });
    for (ZTPalette *p : visible) {
        if (!ZTEnv || !isAlive(p)) continue;
        ZTEvent e = newEvent(ZTEV_Tick);
        e.data = reinterpret_cast<unsigned long>(p);
        // Each palette is ticked before its groups, and each group before its items.
        deliverToPalette(p, &e);
        if (!ZTEnv || !isAlive(p)) continue;
        std::vector<ZTGroup *> groups;
        for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
            if (!(g->flags & ZTGF_Hidden)) groups.push_back(g);
        for (ZTGroup *g : groups) {
            if (!isAlive(p)) break;
            if (g->handler) {
                ZTEvent ge = newEvent(ZTEV_Tick);
                ge.palette = p;
                g->handler(&ge);
                if (!ZTEnv || !isAlive(p)) break;
            }
            std::vector<ZTItem *> items;
            for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i))
                if (!(i->flags & ZTIF_Hidden)) items.push_back(i);
            for (ZTItem *i : items) {
                // An item that has gone ends the round for this group only; the next group still
                // gets its turn if the palette lives.
                if (!isAlive(p) || !alive(i)) break;
                // The capturing gadget is left out here because it gets its tick after the loops,
                // so one pass does not tick it twice while the capture lasts.
                if ((i->flags & ZTIF_Ticks) && i != s.captured && i->customFunc) customAt(i, ZTCE_Tick);
                if (!ZTEnv || !isAlive(p)) break;
                if (i->mouseFunc && alive(i)) {
                    ZTEvent ie = newEvent(ZTEV_Tick);
                    ie.palette = p;
                    i->mouseFunc(&ie);
                    if (!ZTEnv) return;
                }
            }
        }
    }
    // A gadget that holds the mouse still gets its repeat ticks.
    if (ZTEnv && s.captured && alive(s.captured) && (s.captured->flags & ZTIF_Ticks)) customAt(s.captured, ZTCE_Tick);
}

// ---------------------------------------------------------------------------
// Windows

void closeWindow(ZTWindow *w) {
    ZTEnvironment *env = ZTEnv;
    // Closing the main window, or an application palette's own window, closes nothing here: it
    // only raises ZTEV_Quit and leaves the decision to the program. While a palette is modal the
    // request is ignored.
    if (w == mainWindowRecord() || (w->mode == ZTModeApplication && (w->state & ZTWS_PaletteWindow))) {
        if (env->modalPalette) return;
        ZTEvent e = newEvent(ZTEV_Quit);
        e.palette = w->shownPalette;
        if (w->shownPalette)
            deliverToPalette(w->shownPalette, &e);
        else if (env->eventCallback)
            env->eventCallback(&e);
        return;
    }
    ZTPalette *p = w->shownPalette;
    if (!p) return;
    if (w->mode == ZTModeDocument) {
        ZTEvent e = newEvent(ZTEV_CloseRequest);
        // The result starts as 1, meaning close. A handler that sets it to 0 keeps the document
        // open.
        e.result = 1;
        e.data = reinterpret_cast<unsigned long>(p);
        deliverToPalette(p, &e);
        // The handler may have closed the palette itself, so it is closed here only if it still
        // lives.
        if (ZTEnv && e.result && isAlive(p)) ClosePaletteZT(p);
        return;
    }
    ClosePaletteZT(p);
}

void scroll(const platform::Message &m) {
    ZTWindow *w = recordOf(m.window);
    ZTPalette *p = w ? w->shownPalette : nullptr;
    if (!p || m.scrollAction == platform::ScrollAction::EndScroll) return;
    bool vertical = m.scrollBar == platform::ScrollBar::Vertical;
    // A reference into the palette: writing pos below is what stores the new position.
    int32_t &pos = vertical ? p->vScrollPos : p->hScrollPos;
    int32_t lo = vertical ? p->vScrollMin : p->hScrollMin, hi = vertical ? p->vScrollMax : p->hScrollMax;
    int32_t page = vertical ? p->vScrollPage : p->hScrollPage;
    long next = pos;
    switch (m.scrollAction) {
    case platform::ScrollAction::LineUp: next = pos - 1; break;
    case platform::ScrollAction::LineDown: next = pos + 1; break;
    case platform::ScrollAction::PageUp: next = long(pos) - page; break;
    case platform::ScrollAction::PageDown: next = long(pos) + page; break;
    // The remaining actions carry an absolute position in the message, not a step.
    default: next = m.scrollPosition; break;
    }
    // The last position leaves a full page in view. With a range of 0 to 100 and a page of 20 the
    // limit is 80, so a page down from 70 aims at 90 and stops at 80. If the page is larger than
    // the range, the inner max raises the limit to lo, because clamp needs its bounds in order.
    next = std::clamp<long>(next, lo, std::max<long>(lo, long(hi) - page));
    pos = int32_t(next);
    platform::setScrollBar(m.window, m.scrollBar, lo, hi, page, pos);
    // Raised after the palette and the bar are updated, and also when the position did not change,
    // as with a line down at the limit.
    ZTEvent e = newEvent(vertical ? ZTEV_VScroll : ZTEV_HScroll);
    e.data = (unsigned long)(long)pos;
    deliverToPalette(p, &e);
}

void resized(const platform::Message &m) {
    ZTWindow *w = recordOf(m.window);
    if (!w) return;
    w->width = int32_t(m.x);
    w->height = int32_t(m.y);
    ZTPalette *p = w->shownPalette;
    if (p && hostsInMainWindow(w)) {
        // The palette gets the height below the main window's top offset: a height of 600 with an
        // offset of 24 gives 576. The floor of 1 keeps a very low window from asking for a zero or
        // negative height.
        ResizePaletteZT(p, m.x, std::max<long>(1, m.y - mainWindowTop(w)));
        return;
    }
    // Other windows record their new size, but their palette keeps its own.
    if (!p || !(w->state & ZTWS_PaletteWindow)) return;
    ResizePaletteZT(p, m.x, m.y);
}

void moved(const platform::Message &m) {
    if (ZTWindow *w = recordOf(m.window)) {
        w->x = int32_t(m.x);
        w->y = int32_t(m.y);
    }
}

void handOver() {
    platform::HandOver h;
    // Several instances may have handed over before this message is handled, so the loop runs
    // until none is left.
    while (platform::takeHandOver(&h)) {
        if (ZTWindow *main = mainWindowRecord()) {
            platform::restoreWindow(nativeOf(main));
            platform::raiseWindow(nativeOf(main));
        }
        // A hand-over without arguments only brings the main window forward. Arguments that arrive
        // while a palette is modal are dropped, since the hand-over has already been taken.
        if (!h.hasArguments || !ZTEnv || ZTEnv->modalPalette) continue;
        ZTEvent e = newEvent(ZTEV_Arguments);
        e.data = reinterpret_cast<unsigned long>(h.text);
        if (ZTEnv->eventCallback) ZTEnv->eventCallback(&e);
        if (!ZTEnv) return;
    }
}

}  // namespace

// Handles queued moves one by one through mouseMove, without the merging that dispatch does, so
// each recorded position reaches the gadgets. Stops as soon as a handler ends the environment.
void deliverMouseQueue() {
    ZTMouseQueueEntry entry;
    while (ZTEnv && takeQueuedMove(&entry)) {
        platform::Window *native = platform::windowAtPoint(entry.x, entry.y);
        // A window holding the mouse gets the move even when the pointer is over another, so a
        // drag goes on outside its window.
        if (platform::Window *capture = platform::mouseCapture()) native = capture;
        if (!native) {
            // Over no window of ours the move is still tracked, so the next delta starts from here
            // and the drag distance stays right.
            trackPointer(entry.x, entry.y, entry.buttons, platform::keyboardModifiers());
            continue;
        }
        ZTRectT<long> client;
        platform::windowClientRect(native, &client);
        platform::Message m;
        m.kind = platform::MessageKind::MouseMove;
        m.window = native;
        m.screenX = entry.x;
        m.screenY = entry.y;
        // Queue entries hold screen positions; paletteAt and itemAt expect them relative to the
        // client area.
        m.x = entry.x - client.x;
        m.y = entry.y - client.y;
        m.buttons = entry.buttons;
        m.time = entry.time;
        mouseMove(m);
    }
}

// Drops the stored gadgets that belong to the window without sending them a Leave or MouseUp. It
// reads each item's group and palette, so it has to run while those still exist.
void forgetWindowInput(ZTWindow *window) {
    InputState &s = input();
    auto inWindow = [&](ZTItem *i) { return i && i->group && i->group->palette && i->group->palette->window == window; };
    if (inWindow(s.hover)) s.hover = nullptr;
    if (inWindow(s.pendingLeave)) s.pendingLeave = nullptr;
    if (inWindow(s.captured)) {
        s.captured = nullptr;
        platform::releaseMouse();
    }
}

void dispatch(const platform::Message &m) {
    if (!ZTEnv) return;
    // Layouts that dependency rules ask for while this message is handled run once, at its end.
    DispatchLayoutScope layouts;
    InputState &s = input();
    using K = platform::MessageKind;
    // A key waits for its character only until the next message.
    if (s.keyPending && m.kind != K::Character) flushPendingKey();
    // Sending the waiting key ran handlers, which may have ended the environment.
    if (!ZTEnv) return;
    // Open menus, and presses on the menu bar, take the input first.
    if (menus::takeMessage(m)) {
        // The early return needs the same clearing as the normal end, or this message's one-event
        // qualifiers would show up in the next one.
        if (ZTEnv) input().qualifiers &= ~OneEventQualifiers;
        return;
    }
    switch (m.kind) {
    case K::MouseMove: case K::ButtonDown: case K::ButtonUp: case K::KeyDown: case K::KeyUp:
    case K::Character: case K::Wheel:
        // The pen's packets come with the input they belong to.
        if (ZTWindow *w = recordOf(m.window)) tablet::readPackets(w);
        break;
    default:
        break;
    }
    switch (m.kind) {
    case K::MouseMove: {
        // Moves waiting behind this one make it stale: only the newest is handled.
        platform::Message newer;
        platform::Message current = m;
        // Merging stops at the first message that is not a move in the same window, so a press
        // keeps its place between the moves around it. Skipped moves lose no distance, since
        // trackPointer measures from the last handled position.
        while (platform::peekMessage(&newer) && newer.kind == K::MouseMove && newer.window == current.window &&
               platform::takeMessage(platform::messageBit(K::MouseMove), &newer))
            current = newer;
        mouseMove(current);
        break;
    }
    case K::ButtonDown: buttonDown(m); break;
    case K::ButtonUp: buttonUp(m); break;
    case K::MouseLeave: mouseLeave(m); break;
    case K::KeyDown: keyDown(m); break;
    case K::KeyUp: keyUp(m); break;
    case K::Character: character(m); break;
    case K::Tick: tick(); break;
    case K::Paint: paintWindow(m.window, m.rect); break;
    case K::Activate:
        controlsWindowActive(m.window, true);
        if (ZTWindow *w = recordOf(m.window)) windowActivated(w);
        break;
    case K::Deactivate: controlsWindowActive(m.window, false); break;
    case K::Wheel:
        // The controls are asked first; a library gadget gets the wheel only if they decline.
        if (!controlsTakeWheel(m)) wheel(m);
        break;
    case K::Close:
        if (ZTWindow *w = recordOf(m.window)) closeWindow(w);
        break;
    case K::Scroll: scroll(m); break;
    case K::Resized: resized(m); break;
    case K::Moved: moved(m); break;
    case K::User:
        // Both markers must match before a user message counts as a second instance's hand-over.
        if (m.param1 == platform::InstanceMarker1 && m.param2 == platform::InstanceMarker2) handOver();
        else if (m.param1 == hooks::MailTextsMessage) hooks::deliverMailTexts();
        break;
    default:
        break;
    }
    if (ZTEnv) input().qualifiers &= ~OneEventQualifiers;
}

}  // namespace zt::gui
