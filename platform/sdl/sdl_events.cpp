// Translating SDL events into the library's messages: pointer routing to
// windows and child windows, the frame interactions the layer handles itself
// (moving and sizing child windows, their close box, scroll bars), keys and
// typed text, and window state changes.
#include <algorithm>
#include <cstring>

#include "foundation/utf8.h"
#include "platform/controls.h"
#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// Where a desktop point falls: the deepest window, the part of it, and the
// point in that window's client coordinates.
struct Location {
    // Null only when hit is None, the point then being outside the top window altogether.
    Window *window = nullptr;
    FrameHit hit = FrameHit::None;
    // Filled in for Client hits only; for frame parts they stay 0.
    long x = 0, y = 0;
};

// Steps back from the client corner by the frame insets, giving the desktop corner that hitFrame's
// coordinates count from.
void outerOrigin(const Window *w, long *x, long *y) {
    ZTRectT<long> client;
    windowClientRect(w, &client);
    FrameInsets in = insetsOf(w);
    *x = client.x - in.left;
    *y = client.y - in.top;
}

// Tests the top window's frame first, then goes down one child level at a time. A frame part ends
// the search at once, while a client hit goes on into that child's own children until none of them
// contains the point.
Location locate(Window *top, long desktopX, long desktopY) {
    Location at;
    long ox = 0, oy = 0;
    outerOrigin(top, &ox, &oy);
    FrameHit hit = hitFrame(top, desktopX - ox, desktopY - oy);
    if (hit != FrameHit::Client) {
        at.window = hit == FrameHit::None ? nullptr : top;
        at.hit = hit;
        return at;
    }
    Window *w = top;
    for (bool descended = true; descended;) {
        descended = false;
        // Walked from the end of the list, so where two siblings overlap the later one takes the
        // point.
        for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
            Window *child = *c;
            if (!child->shown) continue;
            long cx = 0, cy = 0;
            outerOrigin(child, &cx, &cy);
            FrameHit h = hitFrame(child, desktopX - cx, desktopY - cy);
            if (h == FrameHit::None) continue;
            if (h != FrameHit::Client) {
                at.window = child;
                at.hit = h;
                return at;
            }
            w = child;
            descended = true;
            break;
        }
    }
    ZTRectT<long> client;
    windowClientRect(w, &client);
    at.window = w;
    at.hit = FrameHit::Client;
    at.x = desktopX - client.x;
    at.y = desktopY - client.y;
    return at;
}

// An id with no window of ours falls back to the active window; the result is null when that is
// gone too, so callers must test it.
Window *topForEvent(uint32_t windowId) {
    LayerState &s = layer();
    Window *w = windowFromSdlId(windowId);
    if (w) return w;
    if (alive(s.active)) return s.active;
    return nullptr;
}

// Null means the pointer is over no client area. Only leaving is announced, and only to a window
// that still exists; entering shows through the next MouseMove.
void setHover(Window *w) {
    LayerState &s = layer();
    if (s.hover == w) return;
    if (alive(s.hover)) {
        Message leave;
        leave.kind = MessageKind::MouseLeave;
        leave.window = s.hover;
        queueMessage(leave);
    }
    s.hover = w;
}

// Raises before it activates. A window with WindowNoActivate still gets its clicked children
// raised, but never becomes s.active through this path.
void activateForClick(Window *w) {
    LayerState &s = layer();
    Window *top = topLevelOf(w);
    if (w->kind == WindowKind::Child) {
        // The clicked child and every child window around it come to the front and become active.
        for (Window *c = w; c && c->kind == WindowKind::Child; c = c->parent)
            if (c->parent && c->parent->activeChild != c) raiseWindow(c);
    }
    if (top && s.active != top && !(top->style & WindowNoActivate)) {
        Window *old = s.active;
        // Set before the messages go out, so that the focus event SDL may send for the same click
        // finds the window already active and posts no second activation.
        s.active = top;
        // The old window may have been destroyed while it was still recorded, so it is named only
        // if alive.
        postActivation(alive(old) ? old : nullptr, top);
    }
}

CursorShape cursorForHit(FrameHit hit) {
    switch (hit) {
    case FrameHit::SizeLeft: case FrameHit::SizeRight: return CursorShape::SizeWE;
    case FrameHit::SizeTop: case FrameHit::SizeBottom: return CursorShape::SizeNS;
    case FrameHit::SizeTopLeft: case FrameHit::SizeBottomRight: return CursorShape::SizeNWSE;
    case FrameHit::SizeTopRight: case FrameHit::SizeBottomLeft: return CursorShape::SizeNESW;
    default: return CursorShape::Arrow;
    }
}

// Relies on FrameHit declaring the sizing parts in one run from SizeLeft to SizeBottomRight.
bool isSizing(FrameHit hit) { return hit >= FrameHit::SizeLeft && hit <= FrameHit::SizeBottomRight; }

bool isThumb(FrameHit hit) { return hit == FrameHit::HScrollThumb || hit == FrameHit::VScrollThumb; }

// Whatever lies outside the horizontal run counts as Vertical, even parts that belong to no scroll
// bar, so the answer means something only for scroll bar hits.
ScrollBar barOf(FrameHit hit) {
    return hit >= FrameHit::HScrollLeft && hit <= FrameHit::HScrollThumb ? ScrollBar::Horizontal
                                                                         : ScrollBar::Vertical;
}

ScrollInfo &infoOf(Window *w, ScrollBar bar) { return bar == ScrollBar::Vertical ? w->vScroll : w->hScroll; }

// Only reports. Line and page steps carry the position as it stands and do not move it; a thumb
// drag is the exception, where dragFrame stores the new position before posting.
void postScroll(Window *w, ScrollBar bar, ScrollAction action, long position) {
    Message m;
    m.kind = MessageKind::Scroll;
    m.window = w;
    m.scrollBar = bar;
    m.scrollAction = action;
    m.scrollPosition = position;
    queueMessage(m);
}

// Pointer position along a scroll bar, from the bar's start.
long alongBar(Window *w, ScrollBar bar, long desktopX, long desktopY) {
    // Both bars are measured from the client corner: with the client top at 100, a pointer at 130
    // is 30 along the vertical bar.
    ZTRectT<long> client;
    windowClientRect(w, &client);
    return bar == ScrollBar::Vertical ? desktopY - client.y : desktopX - client.x;
}

// The step a held arrow or track part repeats, or false for other parts.
bool repeatedAction(FrameHit hit, ScrollAction *action) {
    // On false *action is left unset, so callers test the result before reading it.
    switch (hit) {
    case FrameHit::VScrollUp: case FrameHit::HScrollLeft: *action = ScrollAction::LineUp; return true;
    case FrameHit::VScrollDown: case FrameHit::HScrollRight: *action = ScrollAction::LineDown; return true;
    case FrameHit::VScrollPageUp: case FrameHit::HScrollPageLeft: *action = ScrollAction::PageUp; return true;
    case FrameHit::VScrollPageDown: case FrameHit::HScrollPageRight: *action = ScrollAction::PageDown; return true;
    default: return false;
    }
}

// Starts a drag on a frame part. Once dragWindow is set, pointer motion goes to dragFrame and
// button events reach no window until the left button's release calls releaseFrame. Arrows and
// track parts post their first step here, and repeatFrameScroll posts the later ones.
void pressFrame(Window *w, FrameHit hit, long desktopX, long desktopY) {
    LayerState &s = layer();
    if (!enabledChain(w)) return;
    activateForClick(w);
    s.dragWindow = w;
    s.dragHit = hit;
    s.dragStartX = desktopX;
    s.dragStartY = desktopY;
    // The rectangle at the press is kept because dragFrame works out each new one from it and the
    // total pointer travel. Limits applied on the way therefore leave no drift when the pointer
    // comes back.
    s.dragOrigX = w->x;
    s.dragOrigY = w->y;
    s.dragOrigW = w->width;
    s.dragOrigH = w->height;
    // The first repeat waits for this longer delay; repeatFrameScroll then sets the shorter
    // interval.
    s.dragRepeatAt = messageTime() + controls::RepeatDelayMs;
    // For captions, borders and the close box this is merely the vertical bar, and the switch
    // below uses neither value.
    ScrollBar bar = barOf(hit);
    const ScrollInfo &info = infoOf(w, bar);
    switch (hit) {
    case FrameHit::VScrollUp: case FrameHit::HScrollLeft:
        postScroll(w, bar, ScrollAction::LineUp, info.position);
        break;
    case FrameHit::VScrollDown: case FrameHit::HScrollRight:
        postScroll(w, bar, ScrollAction::LineDown, info.position);
        break;
    case FrameHit::VScrollPageUp: case FrameHit::HScrollPageLeft:
        postScroll(w, bar, ScrollAction::PageUp, info.position);
        break;
    case FrameHit::VScrollPageDown: case FrameHit::HScrollPageRight:
        postScroll(w, bar, ScrollAction::PageDown, info.position);
        break;
    case FrameHit::VScrollThumb: case FrameHit::HScrollThumb: {
        long start = 0, length = 0, trackStart = 0, trackLength = 0;
        scrollThumb(w, bar, &start, &length, &trackStart, &trackLength);
        // Remembers where the thumb was gripped: a press at 30 on a thumb starting at 24 stores 6.
        // dragFrame subtracts it, so the thumb does not jump to the pointer.
        s.dragThumbOffset = alongBar(w, bar, desktopX, desktopY) - start;
        break;
    }
    default:
        break;
    }
}

void dragFrame(long desktopX, long desktopY) {
    LayerState &s = layer();
    Window *w = s.dragWindow;
    // The window can be destroyed in mid-drag; the drag then ends without any message.
    if (!alive(w)) {
        s.dragWindow = nullptr;
        return;
    }
    long dx = desktopX - s.dragStartX, dy = desktopY - s.dragStartY;
    // Only child windows are moved here. A caption drag on a top-level window passes through all
    // the branches and changes nothing.
    if (s.dragHit == FrameHit::Caption && w->kind == WindowKind::Child) {
        moveWindow(w, s.dragOrigX + dx, s.dragOrigY + dy);
        Message m;
        m.kind = MessageKind::Moved;
        m.window = w;
        // Read back after moveWindow, so the message carries the position the window really has.
        m.x = w->x;
        m.y = w->y;
        queueMessage(m);
        return;
    }
    if (isSizing(s.dragHit)) {
        // Works on edges, not on position and size, so that a corner is simply two edges moving
        // independently.
        long left = s.dragOrigX, top = s.dragOrigY, right = left + s.dragOrigW, bottom = top + s.dragOrigH;
        FrameHit h = s.dragHit;
        if (h == FrameHit::SizeLeft || h == FrameHit::SizeTopLeft || h == FrameHit::SizeBottomLeft) left += dx;
        if (h == FrameHit::SizeRight || h == FrameHit::SizeTopRight || h == FrameHit::SizeBottomRight) right += dx;
        if (h == FrameHit::SizeTop || h == FrameHit::SizeTopLeft || h == FrameHit::SizeTopRight) top += dy;
        if (h == FrameHit::SizeBottom || h == FrameHit::SizeBottomLeft || h == FrameHit::SizeBottomRight) bottom += dy;
        // Whatever the window asks for, it stays at least 16 wide and 1 high.
        long minW = std::max(w->minWidth, 16L), minH = std::max(w->minHeight, 1L);
        // The dragged edge gives way and the opposite one stays put. With left 100, right 300 and
        // the left edge dragged by 190, the width would be 10, so at a minimum of 16 left becomes
        // 284. An unchanged left means the right edge is the one being dragged.
        if (right - left < minW) {
            if (left != s.dragOrigX) left = right - minW; else right = left + minW;
        }
        if (bottom - top < minH) {
            if (top != s.dragOrigY) top = bottom - minH; else bottom = top + minH;
        }
        // A maximum of 0 means no limit. It is applied after the minimum, so it wins if the two
        // conflict.
        if (w->maxWidth && right - left > w->maxWidth) {
            if (left != s.dragOrigX) left = right - w->maxWidth; else right = left + w->maxWidth;
        }
        if (w->maxHeight && bottom - top > w->maxHeight) {
            if (top != s.dragOrigY) top = bottom - w->maxHeight; else bottom = top + w->maxHeight;
        }
        // Compared with the present rectangle before either call changes it. Motion beyond a limit
        // thus sends nothing, and dragging a left or top edge usually yields Moved followed by
        // Resized.
        bool moved = left != w->x || top != w->y, sized = right - left != w->width || bottom - top != w->height;
        if (moved) moveWindow(w, left, top);
        if (sized) resizeWindow(w, right - left, bottom - top);
        if (moved) {
            Message m;
            m.kind = MessageKind::Moved;
            m.window = w;
            m.x = w->x;
            m.y = w->y;
            queueMessage(m);
        }
        if (sized) {
            Message m;
            m.kind = MessageKind::Resized;
            m.window = w;
            m.x = w->width;
            m.y = w->height;
            queueMessage(m);
        }
        return;
    }
    if (isThumb(s.dragHit)) {
        ScrollBar bar = barOf(s.dragHit);
        ScrollInfo &info = infoOf(w, bar);
        // Turns the wanted start of the thumb, not the pointer's own place, into a scroll
        // position.
        long position = scrollThumbPosition(w, bar, alongBar(w, bar, desktopX, desktopY) - s.dragThumbOffset);
        if (position != info.position) {
            // The thumb follows the pointer without waiting for the window to answer ThumbTrack.
            // Motion too small to change the position posts nothing.
            info.position = position;
            w->frameChanged = true;
            markOuterChanged(w);
            postScroll(w, bar, ScrollAction::ThumbTrack, position);
        }
    }
}

void releaseFrame(long desktopX, long desktopY) {
    LayerState &s = layer();
    Window *w = s.dragWindow;
    FrameHit hit = s.dragHit;
    // The drag is cleared before anything else, so it is over even when the window has gone; the
    // local copies serve the rest.
    s.dragWindow = nullptr;
    s.dragHit = FrameHit::None;
    if (!alive(w)) return;
    if (hit == FrameHit::CloseBox) {
        // Looks the point up again: the box closes the window only if the button is released on
        // it, so sliding off cancels the click.
        Location at = locate(topLevelOf(w), desktopX, desktopY);
        if (at.window == w && at.hit == FrameHit::CloseBox) {
            Message m;
            m.kind = MessageKind::Close;
            m.window = w;
            queueMessage(m);
        }
        return;
    }
    if (isThumb(hit)) {
        ScrollBar bar = barOf(hit);
        postScroll(w, bar, ScrollAction::ThumbPosition, infoOf(w, bar).position);
    }
    // Relies on both bars' parts being declared in one run. Every scroll part ends with EndScroll,
    // which for a thumb comes after ThumbPosition.
    if (hit >= FrameHit::HScrollLeft && hit <= FrameHit::VScrollThumb)
        postScroll(w, barOf(hit), ScrollAction::EndScroll, infoOf(w, barOf(hit)).position);
}

// Coordinates are relative to the target's client area and can be negative or beyond its size when
// a holder gets events from outside it. Buttons and modifiers come from the shared state, so
// callers update that first.
void fillPointer(Message &m, Window *target, long desktopX, long desktopY) {
    LayerState &s = layer();
    ZTRectT<long> client;
    windowClientRect(target, &client);
    m.window = target;
    m.x = desktopX - client.x;
    m.y = desktopY - client.y;
    m.screenX = desktopX;
    m.screenY = desktopY;
    m.buttons = s.buttons;
    m.modifiers = s.modifiers;
}

// Desktop position of an SDL window-relative point.
void desktopPoint(Window *top, long x, long y, long *dx, long *dy) {
    long ox = 0, oy = 0;
    // SDL counts from the corner of its whole window, which includes the frame we draw, hence the
    // outer origin and not the client's.
    outerOrigin(top, &ox, &oy);
    *dx = ox + x;
    *dy = oy + y;
}

void mouseMotion(const SDL_MouseMotionEvent &e) {
    LayerState &s = layer();
    // SDL also makes mouse events out of touches; those carry this id and are ignored here, as in
    // the button and wheel handlers.
    if (e.which == SDL_TOUCH_MOUSEID) return;
    Window *top = topForEvent(e.windowID);
    if (!top) return;
    long px = 0, py = 0;
    desktopPoint(top, e.x, e.y, &px, &py);
    // Kept up to date even during a drag, because scroll repeats, wheel and key messages take the
    // pointer position from here.
    s.pointerX = px;
    s.pointerY = py;
    if (s.dragWindow) {
        dragFrame(px, py);
        return;
    }
    Message m;
    m.kind = MessageKind::MouseMove;
    // While buttons are held the window that got the press keeps the pointer, as
    // the platform's implicit grab has it; an explicit capture wins over both.
    Window *holder = alive(s.capture) ? s.capture : alive(s.pressed) ? s.pressed : nullptr;
    if (holder) {
        // A disabled holder swallows the motion; it is not passed to the window underneath.
        if (!enabledChain(holder)) return;
        setHover(holder);
        fillPointer(m, holder, px, py);
        queueMessage(m);
        return;
    }
    Location at = locate(top, px, py);
    if (at.hit != FrameHit::Client) {
        setHover(nullptr);
        // Outside every window the cursor is left as it was.
        if (at.window) setCursor(cursorForHit(at.hit));
        return;
    }
    // A disabled window still becomes the hover window, though it gets no MouseMove; the wheel
    // then stops at it as well.
    setHover(at.window);
    if (!enabledChain(at.window)) return;
    fillPointer(m, at.window, px, py);
    queueMessage(m);
}

// Buttons without a bit give 0 and are ignored by mouseButton.
uint32_t buttonBit(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_RIGHT: return 4;
    default: return 0;
    }
}

void mouseButton(const SDL_MouseButtonEvent &e) {
    LayerState &s = layer();
    if (e.which == SDL_TOUCH_MOUSEID) return;
    uint32_t bit = buttonBit(e.button);
    if (!bit) return;
    Window *top = topForEvent(e.windowID);
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Taken before the mask changes, to tell a fresh press from one made while another button is
    // already down.
    bool first = s.buttons == 0;
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= ~bit;
    // Read before it is cleared, so that the last release still reaches the window that got the
    // press. Both steps precede the test of top, which keeps the button state right when no window
    // is found.
    Window *pressed = alive(s.pressed) ? s.pressed : nullptr;
    if (s.buttons == 0) s.pressed = nullptr;
    if (!top) return;
    long px = 0, py = 0;
    desktopPoint(top, e.x, e.y, &px, &py);
    s.pointerX = px;
    s.pointerY = py;
    if (s.dragWindow) {
        // Only the left button starts a drag, so only its release ends one; other buttons are
        // swallowed meanwhile.
        if (!down && bit == 1) releaseFrame(px, py);
        return;
    }
    Message m;
    m.kind = down ? MessageKind::ButtonDown : MessageKind::ButtonUp;
    m.button = e.button;
    // SDL keeps counting quick clicks. Even counts become double clicks, so four in a row read 1,
    // 2, 1, 2; releases always report 1.
    m.clicks = (down && e.clicks >= 2 && e.clicks % 2 == 0) ? 2 : 1;
    // With the left button held on one window, a right press over another still goes to the first.
    // A first press under capture goes to the capturing window and neither activates it nor sets
    // s.pressed.
    Window *holder = alive(s.capture) ? s.capture : (!first || !down) ? pressed : nullptr;
    if (holder) {
        if (!enabledChain(holder)) return;
        fillPointer(m, holder, px, py);
        queueMessage(m);
        return;
    }
    Location at = locate(top, px, py);
    if (at.hit != FrameHit::Client) {
        // Frame parts answer only to a left press.
        if (down && bit == 1 && at.window && at.hit != FrameHit::ScrollCorner) pressFrame(at.window, at.hit, px, py);
        return;
    }
    if (!enabledChain(at.window)) return;
    if (down) {
        activateForClick(at.window);
        s.pressed = at.window;
    }
    fillPointer(m, at.window, px, py);
    queueMessage(m);
}

void mouseWheel(const SDL_MouseWheelEvent &e) {
    LayerState &s = layer();
    if (e.which == SDL_TOUCH_MOUSEID) return;
    Window *target = alive(s.capture) ? s.capture : alive(s.hover) ? s.hover : nullptr;
    // Nothing is hovered until the pointer has moved over a client area, so the last known
    // position is looked up instead.
    if (!target) {
        Window *top = topForEvent(e.windowID);
        if (top) {
            Location at = locate(top, s.pointerX, s.pointerY);
            if (at.hit == FrameHit::Client) target = at.window;
        }
    }
    if (!target || !enabledChain(target)) return;
    Message m;
    m.kind = MessageKind::Wheel;
    fillPointer(m, target, s.pointerX, s.pointerY);
    // A flipped device reports both axes reversed; the sign turns them back.
    long sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    m.wheelX = sign * e.x;
    m.wheelY = sign * e.y;
    queueMessage(m);
}

// The window keys go to: the focused window's active child chain.
Window *keyTarget(uint32_t windowId) {
    // The walk down stops at a parent whose active child is hidden or destroyed, so that parent
    // gets the keys.
    Window *w = topForEvent(windowId);
    if (!w) return nullptr;
    while (alive(w->activeChild) && w->activeChild->shown) w = w->activeChild;
    return w;
}

// A Ctrl or Alt combination reports its key at once; the text SDL may still
// send for it is not a typed character.
bool dropNextText = false;

void keyEvent(const SDL_KeyboardEvent &e) {
    LayerState &s = layer();
    bool down = e.type == SDL_KEYDOWN;
    SDL_Keycode key = e.keysym.sym;
    bool modifier = isModifierKey(key);
    uint32_t mods = modifiersFor(e.keysym.mod);
    if (modifier) {
        uint32_t bit = 0;
        if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) bit = 0x400;
        if (key == SDLK_LCTRL || key == SDLK_RCTRL) bit = 0x200;
        if (key == SDLK_LALT || key == SDLK_RALT) bit = 0x800;
        // Forces the key's own bit to match the event: pressing Shift reports 0x400 already set,
        // and releasing it reports the bit cleared.
        mods = down ? (mods | bit) : (mods & ~bit);
    }
    // Stored even when no window takes the key, since pointer and character messages read it too.
    s.modifiers = mods;
    Window *target = keyTarget(e.windowID);
    // Any key event, a release included, ends an earlier request to drop text.
    dropNextText = false;
    if (!target || !enabledChain(target)) return;
    Message m;
    m.kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
    m.window = target;
    m.keyCode = keyCodeFor(key);
    m.modifiers = mods;
    m.repeat = e.repeat != 0;
    m.modifierKey = modifier;
    m.characterFollows = down && !modifier && producesCharacter(key, e.keysym.mod);
    m.screenX = s.pointerX;
    m.screenY = s.pointerY;
    m.buttons = s.buttons;
    // Right Alt is left out because many layouts use it as AltGr to type characters.
    if (down && !modifier && !m.characterFollows && (e.keysym.mod & (KMOD_CTRL | KMOD_LALT))) dropNextText = true;
    queueMessage(m);
}

// Sends one Character message per code point: the bytes 61 C3 A9 give two, 0x61 and 0xE9. Empty
// text gives none.
void textEvent(const SDL_TextInputEvent &e) {
    if (dropNextText) {
        dropNextText = false;
        return;
    }
    Window *target = keyTarget(e.windowID);
    if (!target || !enabledChain(target)) return;
    // The text is terminated within its fixed-size buffer; never read past it.
    char text[sizeof e.text + 1];
    std::memcpy(text, e.text, sizeof e.text);
    text[sizeof e.text] = 0;
    const auto *end = reinterpret_cast<const unsigned char *>(text) + std::strlen(text);
    for (auto *at = reinterpret_cast<const unsigned char *>(text); at < end;) {
        // Moves at forward past the bytes it decoded, which is what brings the loop to its end.
        uint32_t code = zt::utf8::next(at, end);
        Message m;
        m.kind = MessageKind::Character;
        m.window = target;
        m.character = code;
        m.modifiers = layer().modifiers;
        queueMessage(m);
    }
}

void windowEvent(const SDL_WindowEvent &e) {
    LayerState &s = layer();
    Window *w = windowFromSdlId(e.windowID);
    // Unlike pointer and key events, a window event has no fallback: one for an unknown id must
    // not alter the active window.
    if (!w) return;
    FrameInsets in = insetsOf(w);
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        w->frameChanged = true;
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // SDL gives the outer corner while x and y hold the client's: 100 with a left inset of 4
        // becomes 104.
        long x = e.data1 + in.left, y = e.data2 + in.top;
        if (x == w->x && y == w->y) break;
        w->x = x;
        w->y = y;
        Message m;
        m.kind = MessageKind::Moved;
        m.window = w;
        m.x = x;
        m.y = y;
        queueMessage(m);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
        long width = std::max(0L, long(e.data1) - in.left - in.right);
        long height = std::max(0L, long(e.data2) - in.top - in.bottom);
        // SDL can send both events for a single change; the second finds the size already stored
        // and stops here.
        if (width == w->width && height == w->height) break;
        // Our own resizes of a 0-wide window come back as 1 wide from SDL: keep what was asked for.
        if (w->width == 0 || w->height == 0) break;
        // Stored before resizeSurface, which is handed only the window and no size.
        w->width = width;
        w->height = height;
        resizeSurface(w);
        w->frameChanged = true;
        invalidateWindow(w, nullptr);
        Message m;
        m.kind = MessageKind::Resized;
        m.window = w;
        m.x = width;
        m.y = height;
        queueMessage(m);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimized = true;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        w->maximized = true;
        w->minimized = false;
        w->frameChanged = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        w->minimized = false;
        w->maximized = false;
        w->frameChanged = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // A capture keeps its hover window even when the pointer leaves.
        if (s.hover && topLevelOf(s.hover) == w && !s.capture) setHover(nullptr);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (s.active != w && !(w->style & WindowNoActivate)) {
            Window *old = s.active;
            s.active = w;
            postActivation(alive(old) ? old : nullptr, w);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If another window has already become active, this late loss must not clear it.
        if (s.active == w) {
            s.active = nullptr;
            postActivation(w, nullptr);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Only asks: the window is not destroyed here, and a disabled one does not even get the
        // message.
        if (enabledChain(w)) {
            Message m;
            m.kind = MessageKind::Close;
            m.window = w;
            queueMessage(m);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// True while an arrow or track part is held, even if its time has not come yet; *at receives that
// time for the caller to compare.
bool frameRepeatDue(uint32_t *at) {
    LayerState &s = layer();
    ScrollAction action;
    if (!alive(s.dragWindow) || !repeatedAction(s.dragHit, &action)) return false;
    *at = s.dragRepeatAt;
    return true;
}

void repeatFrameScroll() {
    LayerState &s = layer();
    uint32_t at = 0;
    ScrollAction action;
    // The signed difference survives the clock's wrap: with at 0xFFFFFFF0 and the time 0x10 it is
    // 32, so the repeat is due.
    if (!frameRepeatDue(&at) || !repeatedAction(s.dragHit, &action) || int32_t(messageTime() - at) < 0) return;
    // Counted from now, not from the missed time, so a late call posts one step and no burst.
    s.dragRepeatAt = messageTime() + controls::RepeatIntervalMs;
    Window *w = s.dragWindow;
    // Only while the pointer is on the part: paging stops once the thumb reaches it.
    Location here = locate(topLevelOf(w), s.pointerX, s.pointerY);
    // The drag itself goes on, so repeating resumes when the pointer returns to the part.
    if (here.window != w || here.hit != s.dragHit) return;
    ScrollBar bar = barOf(s.dragHit);
    postScroll(w, bar, action, infoOf(w, bar).position);
}

void translateEvent(const SDL_Event &event) {
    LayerState &s = layer();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        windowEvent(event.window);
        break;
    case SDL_MOUSEMOTION:
        mouseMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouseButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        mouseWheel(event.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keyEvent(event.key);
        break;
    case SDL_TEXTINPUT:
        textEvent(event.text);
        break;
    default:
        (void)s;
        break;
    }
}

// Stores the values as given and queues no Scroll message, so a window can call this while
// handling one without setting off another.
void setScrollBar(Window *window, ScrollBar bar, long minimum, long maximum, long page, long position) {
    if (!alive(window)) return;
    ScrollInfo &info = infoOf(window, bar);
    ScrollInfo next{minimum, maximum, page, position};
    // Setting the same values again costs no redraw of the frame.
    if (info.minimum == next.minimum && info.maximum == next.maximum && info.page == next.page &&
        info.position == next.position)
        return;
    info = next;
    window->frameChanged = true;
    markOuterChanged(window);
}

}  // namespace zt::platform
