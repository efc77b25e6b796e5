// The control set inside palette windows: hosts per native window, painting
// with the UI fonts, the opened drop-down list's popup window, and input.
#include "gui/windows/window_controls.h"

#include <map>
#include <memory>
#include <vector>

#include "gui/gadgets/gadget_controls.h"
#include "gui/gadgets/item_internal.h"
#include "gui/loop/input_state.h"
#include "gui/windows/native_windows.h"
#include "imaging/device_context.h"
#include "imaging/ui_font_set.h"
#include "platform/controls/raster_painter.h"

namespace zt::gui {

namespace ctl = zt::controls;

namespace {

// One of these exists per outermost window record, made by controlHostOf when first asked to
// create it. While popup is null popupRect is empty; syncPopup sets both together and
// closePopupWindow clears both, so coordinate shifts in painting and mouse input can rely on the
// pair.
struct WindowControls {
    ZTWindow *window = nullptr;
    ctl::ControlHost host;
    platform::Window *popup = nullptr;  // the opened drop-down list's window
    ctl::Rect popupRect;                // where it is, in the window's client coordinates
};

// One shared measure serves each host and painter. The fonts are set anew on each call, so the
// pointer a host keeps sees the latest ones without being replaced.
ctl::FontMeasure &measure() {
    static ctl::FontMeasure m{ctl::UIFonts{}};
    m.setFonts(ctl::UIFonts{uifonts::font(uifonts::Standard), uifonts::font(uifonts::Small),
                            uifonts::font(uifonts::Bold)});
    return m;
}

// Keyed by the record that nativeHost returns, not by a pseudo window. The unique_ptr lets
// forgetWindowControls hand a host over to retired() without changing its address, which callers
// up the stack may still hold.
std::map<ZTWindow *, std::unique_ptr<WindowControls>> &hosts() {
    static std::map<ZTWindow *, std::unique_ptr<WindowControls>> all;
    return all;
}

// Hosts whose window went while their input was being handled: freed later.
std::vector<std::unique_ptr<WindowControls>> &retired() {
    static std::vector<std::unique_ptr<WindowControls>> list;
    return list;
}
// Depth of notification delivery now running in settle. It is a counter because a callback may
// cause further input or focus changes that reach settle again; only at zero may retired() be
// emptied.
int handling = 0;

WindowControls *find(ZTWindow *w) {
    auto it = hosts().find(w);
    return it == hosts().end() ? nullptr : it->second.get();
}

// Sets *isPopup to tell which of the host's two windows matched, since messages of the popup carry
// coordinates relative to the popup and need shifting.
WindowControls *byNative(platform::Window *native, bool *isPopup) {
    *isPopup = false;
    for (auto &[w, wc] : hosts()) {
        if (wc->popup && wc->popup == native) {
            *isPopup = true;
            return wc.get();
        }
        if (nativeOf(w) == native) return wc.get();
    }
    return nullptr;
}

void closePopupWindow(WindowControls &wc) {
    if (!wc.popup) return;
    // The capture is given up while the popup handle still exists, and only if this popup holds
    // it, so that a capture taken by another window is left alone.
    if (platform::mouseCapture() == wc.popup) platform::releaseMouse();
    platform::destroyWindow(wc.popup);
    wc.popup = nullptr;
    wc.popupRect = ctl::Rect{};
}

void paintPopup(WindowControls &wc) {
    ZTNativeBitmap *surface = wc.popup ? platform::windowSurface(wc.popup) : nullptr;
    if (!surface) return;
    raster::Target target = raster::targetFor(surface);
    // The host draws its list in the owner window's client coordinates; the negative offset moves
    // popupRect's corner to 0,0 of the popup surface. With popupRect at 40,120, a row drawn at
    // 45,130 lands at 5,10.
    ctl::RasterPainter painter(target, measure(), -wc.popupRect.left, -wc.popupRect.top);
    ctl::hostPaintPopup(wc.host, painter);
    platform::markChanged(wc.popup, ZTRectT<long>{0, 0, wc.popupRect.width(), wc.popupRect.height()});
}

// Opens, moves or closes the popup window to match the host's opened list.
void syncPopup(WindowControls &wc) {
    ctl::Rect want = ctl::hostPopupRect(wc.host);
    if (want.empty()) {
        closePopupWindow(wc);
        return;
    }
    // A list that moved or changed size gets a new window: the old one is closed here and the
    // block below creates its replacement.
    if (wc.popup && (want.left != wc.popupRect.left || want.top != wc.popupRect.top ||
                     want.width() != wc.popupRect.width() || want.height() != wc.popupRect.height()))
        closePopupWindow(wc);
    if (!wc.popup) {
        long ox = 0, oy = 0;
        // The wanted rectangle is relative to the client area, while the popup is placed on the
        // desktop, so the client origin is added.
        clientOrigin(wc.window, &ox, &oy);
        platform::WindowDesc desc;
        desc.kind = platform::WindowKind::Popup;
        desc.style = platform::WindowNoActivate | platform::WindowTopMost;
        desc.parent = nativeOf(wc.window);
        desc.x = ox + want.left;
        desc.y = oy + want.top;
        desc.width = want.width();
        desc.height = want.height();
        wc.popup = platform::createWindow(desc);
        // Without a window the list could be neither seen nor operated, so the host is told to
        // close it and its state matches the screen again.
        if (!wc.popup) {
            ctl::hostClosePopup(wc.host, platform::messageTime());
            return;
        }
        // Must be stored before the painting below, which takes its offset and the changed area
        // from popupRect.
        wc.popupRect = want;
        platform::showWindow(wc.popup, true);
        // With the pointer captured, presses outside the list also arrive here and the host can
        // respond to them.
        platform::captureMouse(wc.popup);
        wc.host.popupDirty = true;
    }
    if (wc.host.popupDirty) paintPopup(wc);
}

// What follows every input a host took: notifications become gadget events,
// the popup follows the opened list, the changed area is repainted.
void settle(WindowControls *wc) {
    // Callbacks run by the delivery may close this very window. While the count is above zero
    // forgetWindowControls keeps the host alive in retired() instead of freeing it.
    ++handling;
    deliverControlNotifications(wc->host);
    --handling;
    // wc can still be read here because a dropped host waits in retired(). Comparing the pointer,
    // not just testing for null, also catches a callback that dropped this host and had a new one
    // made for the same record. After the clear, wc must not be touched.
    if (find(wc->window) != wc) {  // the window went during a callback
        if (handling == 0) retired().clear();
        return;
    }
    syncPopup(*wc);
    ctl::Rect dirty = ctl::hostTakeDirty(wc->host);
    if (!dirty.empty()) {
        ZTRectT<long> r{dirty.left, dirty.top, dirty.width(), dirty.height()};
        platform::invalidateWindow(nativeOf(wc->window), &r);
    }
    if (handling == 0) retired().clear();
}

// Brings popup coordinates back to the owner window's client area, which the host works in: a
// press at 5,10 in a popup at 40,120 becomes 45,130. A message without button or click count
// passes as button 1 with one click.
ctl::MouseInput mouseInput(const platform::Message &m, const WindowControls &wc, bool popup) {
    ctl::MouseInput in;
    in.x = m.x + (popup ? wc.popupRect.left : 0);
    in.y = m.y + (popup ? wc.popupRect.top : 0);
    in.button = m.button ? m.button : 1;
    in.clicks = m.clicks ? m.clicks : 1;
    in.qualifiers = m.modifiers;
    in.time = m.time;
    return in;
}

// Opened lists stay on the desktop (in the window's client coordinates as it is now).
void refreshPopupLimit(WindowControls &wc) {
    // Shifts the desktop rectangle by the client position. A desktop of 1920 by 1080 at 0,0 with
    // the client area at 300,200 gives the limit -300,-200 to 1620,880. It goes stale when the
    // window moves, so it is renewed before input is handled.
    ZTRectT<long> d, client;
    platform::desktopBounds(&d);
    platform::windowClientRect(nativeOf(wc.window), &client);
    wc.host.popupLimit = ctl::Rect{d.x - client.x, d.y - client.y, d.x + d.width - client.x,
                                   d.y + d.height - client.y};
}

// `refresh` false leaves the popup limit to the caller, for input that only a
// focused control takes (most keys reach none, and the limit costs two
// rectangle look-ups).
WindowControls *target(const platform::Message &m, bool *popup, bool refresh = true) {
    // The limit is not renewed for messages of the popup itself, as its list has already been
    // placed.
    WindowControls *wc = byNative(m.window, popup);
    if (wc && !*popup && refresh) refreshPopupLimit(*wc);
    if (!wc) {
        // While a list is open its popup holds the pointer wherever it is.
        for (auto &[w, c] : hosts())
            if (c->popup && platform::mouseCapture() == c->popup) {
                *popup = false;
                return c.get();
            }
    }
    return wc;
}

// Every item of a palette and of the palettes nested in it.
template <class F>
void walkPalette(ZTPalette *p, F &&f) {
    // Hidden groups and hidden nested palettes are left out with all they contain, but the hidden
    // flag of the palette passed in and of single items is not tested; callbacks check items
    // themselves. A palette's own items come before those of its children.
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (g->flags & ZTGF_Hidden) continue;
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i)) f(i);
    }
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c))
        if (!(c->flags & ZTPF_Hidden)) walkPalette(c, f);
}

// While a modal palette is up the controls still act on keys, but the key and character handlers
// then report them as not taken, so that they are passed on as well.
bool keysStayWithControls() { return !(ZTEnv && ZTEnv->modalPalette); }

// Encodes one code point as UTF-8 in one to four bytes; 0x20AC becomes E2 82 AC. Values above
// 0x10FFFF give an empty string.
std::string utf8Of(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

ctl::ControlHost *controlHostOf(ZTWindow *window) {
    WindowControls *wc = find(window);
    return wc ? &wc->host : nullptr;
}

// Resolves the item through its palette to the outermost window, so items in pseudo windows share
// the host of the window around them. Null also when the item has no palette or no such window,
// even with create set.
ctl::ControlHost *controlHostOf(const ZTItem *item, bool create) {
    ZTPalette *p = paletteOf(item);
    ZTWindow *w = p ? nativeHost(p->window, nullptr, nullptr) : nullptr;
    if (!w) return nullptr;
    if (!create) return controlHostOf(w);
    auto &slot = hosts()[w];
    if (!slot) {
        slot = std::make_unique<WindowControls>();
        slot->window = w;
        // The measure and the popup limit are set before the host is handed out, so its first
        // control finds both in place.
        slot->host.measure = &measure();
        refreshPopupLimit(*slot);
    }
    return &slot->host;
}

// itemArea is relative to the palette's window, which may be a pseudo window; nativeHost supplies
// that window's offset inside the native one. The item must belong to a group with a palette, as
// neither is tested.
ctl::Rect controlRectOf(const ZTItem *item) {
    ZTRectT<long> r = itemArea(item);
    long ox = 0, oy = 0;
    nativeHost(item->group->palette->window, &ox, &oy);
    return ctl::Rect{r.x + ox, r.y + oy, r.x + ox + r.width, r.y + oy + r.height};
}

bool itemHasWindowControl(const ZTItem *item) {
    ZTPalette *p = paletteOf(item);
    ZTWindow *w = p ? nativeHost(p->window, nullptr, nullptr) : nullptr;
    WindowControls *wc = w ? find(w) : nullptr;
    ctl::Control *c = wc ? gadgetControl(wc->host, item) : nullptr;
    // Owner-drawn buttons keep the gadget's own face; their control only adds the focus.
    return c && ctl::controlKind(*c) != ctl::ControlKind::Button;
}

// The popup is closed at once even during a callback; only the freeing of the host is put off.
// Does nothing for a window without a host, so repeated calls do no harm.
void forgetWindowControls(ZTWindow *window) {
    auto it = hosts().find(window);
    if (it == hosts().end()) return;
    closePopupWindow(*it->second);
    // Input handling may still be inside this host: free it once that is done.
    if (handling) retired().push_back(std::move(it->second));
    hosts().erase(it);
}

void forgetAllWindowControls() {
    while (!hosts().empty()) forgetWindowControls(hosts().begin()->first);
    // During a callback the hosts stay in retired(), and the outermost settle frees them.
    if (!handling) retired().clear();
}

// Takes the first enabled, visible gadget with the focus flag; the first text, integer or real
// entry counts only for modal or popup palettes with autoFocus. The controls must exist already,
// because no host is created here.
void focusOnOpen(ZTPalette *palette) {
    ZTItem *chosen = nullptr, *firstEntry = nullptr;
    walkPalette(palette, [&](ZTItem *i) {
        if (!isGadget(i) || (i->flags & (ZTIF_Hidden | ZTIF_Disabled))) return;
        if ((i->flags & ZTIF_Focus) && !chosen) chosen = i;
        bool isEntry = i->type == ZTGadgetText || i->type == ZTGadgetInteger || i->type == ZTGadgetReal;
        if (isEntry && !firstEntry) firstEntry = i;
    });
    bool automatic = palette->autoFocus && (palette->mode == ZTModeModal || palette->mode == ZTModePopup);
    if (!chosen && automatic) chosen = firstEntry;
    ctl::ControlHost *host = chosen ? controlHostOf(chosen, false) : nullptr;
    ctl::Control *c = host ? gadgetControl(*host, chosen) : nullptr;
    if (!c || host->focus) return;
    ctl::hostSetFocus(*host, c, platform::messageTime());
    // Focus changes can queue notifications and dirty areas just as input does, so settle must
    // follow. It may run callbacks, so neither the host nor the control is used afterwards.
    if (WindowControls *wc = find(nativeHost(palette->window, nullptr, nullptr))) settle(wc);
}

bool focusItem(ZTItem *item) {
    ctl::ControlHost *host = item ? controlHostOf(item, false) : nullptr;
    if (!host) return false;
    ctl::Control *c = gadgetControl(*host, item);
    // c may be null here: that is how the window's controls lose the focus when the item has no
    // control.
    ctl::hostSetFocus(*host, c, platform::messageTime());
    if (WindowControls *wc = find(nativeHost(item->group->palette->window, nullptr, nullptr))) settle(wc);
    return c != nullptr;
}

// Each item is compared with the focus of its own host, so a focused control belonging to another
// palette of the same window is not reported.
ZTItem *focusedItem(ZTPalette *palette) {
    ZTItem *found = nullptr;
    walkPalette(palette, [&](ZTItem *i) {
        if (found || !isGadget(i)) return;
        ctl::ControlHost *host = controlHostOf(i, false);
        ctl::Control *c = host ? gadgetControl(*host, i) : nullptr;
        if (c && host->focus == c) found = i;
    });
    return found;
}

bool controlsTakeButtonDown(const platform::Message &m) {
    bool popup = false;
    WindowControls *wc = target(m, &popup);
    if (!wc) return false;
    ctl::MouseInput in = mouseInput(m, *wc, popup);
    // With a list open this step is skipped: the press belongs to the list even when a button lies
    // beneath it.
    if (!wc->host.popupOwner) {
        // Owner-drawn buttons take the focus; their presses are the gadget's own.
        ctl::Control *c = ctl::hostControlAt(wc->host, in.x, in.y);
        if (c && ctl::controlKind(*c) == ctl::ControlKind::Button) {
            if (m.button == 1) ctl::hostSetFocus(wc->host, c, m.time);
            // Returns false after settling, so the gadget code still gets the press although the
            // focus may have moved.
            settle(wc);
            return false;
        }
    }
    bool taken = ctl::hostMouseDown(wc->host, mouseInput(m, *wc, popup));
    // The result was saved first because settle may free wc. The other input handlers keep the
    // same order.
    settle(wc);
    return taken;
}

bool controlsTakeMouseMove(const platform::Message &m) {
    bool popup = false;
    WindowControls *wc = target(m, &popup);
    // Moves matter only during a drag or with a list open; otherwise they are left to the gadget
    // code without touching the host.
    if (!wc || (!wc->host.capture && !wc->host.popupOwner)) return false;
    bool taken = ctl::hostMouseMove(wc->host, mouseInput(m, *wc, popup));
    settle(wc);
    return taken;
}

bool controlsTakeButtonUp(const platform::Message &m) {
    bool popup = false;
    WindowControls *wc = target(m, &popup);
    if (!wc || (!wc->host.capture && !wc->host.popupOwner)) return false;
    bool taken = ctl::hostMouseUp(wc->host, mouseInput(m, *wc, popup));
    settle(wc);
    return taken;
}

bool controlsTakeWheel(const platform::Message &m) {
    bool popup = false;
    WindowControls *wc = target(m, &popup);
    if (!wc) return false;
    ctl::MouseInput in = mouseInput(m, *wc, popup);
    bool taken = ctl::hostWheel(wc->host, in.x, in.y, m.wheelY, m.time);
    settle(wc);
    return taken;
}

bool controlsTakeKey(const platform::Message &m, bool released) {
    bool popup = false;
    WindowControls *wc = target(m, &popup, false);
    if (!wc || !wc->host.focus) return false;
    // Renewed only now that a focused control will get the key, since a key may open a list.
    if (!popup) refreshPopupLimit(*wc);
    uint32_t q = m.modifiers | (released ? ctl::qual::Released : 0) | (m.repeat ? ctl::qual::Repeat : 0);
    bool taken = ctl::hostKey(wc->host, m.keyCode, q, m.time);
    // Stored before settle, so gadget callbacks see it for the current key. It records the host's
    // answer even when a modal palette makes this function return false.
    input().controlTookKey = taken;
    settle(wc);
    return taken && keysStayWithControls();
}

bool controlsTakeCharacter(const platform::Message &m) {
    bool popup = false;
    WindowControls *wc = target(m, &popup, false);
    if (!wc || !wc->host.focus) return false;
    if (!popup) refreshPopupLimit(*wc);
    bool taken = ctl::hostText(wc->host, utf8Of(m.character).c_str(), m.time);
    settle(wc);
    return taken && keysStayWithControls();
}

void controlsTick(uint32_t now) {
    // The records are copied first because callbacks in settle may add or remove hosts, which
    // would upset a running loop over the map. Each is looked up again before use, so windows
    // closed meanwhile are skipped.
    std::vector<ZTWindow *> windows;
    for (auto &[w, wc] : hosts()) windows.push_back(w);
    for (ZTWindow *w : windows)
        if (WindowControls *wc = find(w)) {
            ctl::hostTick(wc->host, now);
            settle(wc);
        }
}

void controlsWindowActive(platform::Window *native, bool active) {
    bool popup = false;
    WindowControls *wc = byNative(native, &popup);
    // Activation of the list's popup is ignored; only the owner window's own state reaches the
    // host.
    if (!wc || popup) return;
    ctl::hostWindowActive(wc->host, active, platform::messageTime());
    settle(wc);
}

void paintWindowControls(ZTWindow *window, ZTDrawInfo *dc, const ZTRectT<long> &rect) {
    WindowControls *wc = find(window);
    draw::DeviceContext *context = draw::contextOf(dc);
    if (!wc || !context || !context->bitmap) return;
    raster::Target target = context->target();
    // Passes on the context's origin, so controls drawn in client coordinates land where the
    // gadget drawing of the same context does.
    ctl::RasterPainter painter(target, measure(), dc->originX, dc->originY);
    ctl::hostPaint(wc->host, painter, ctl::Rect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
}

bool paintControlPopup(platform::Window *native, const ZTRectT<long> &) {
    bool popup = false;
    WindowControls *wc = byNative(native, &popup);
    if (!wc || !popup) return false;
    // The rectangle asked for is ignored: marking the list dirty has it drawn whole.
    wc->host.popupDirty = true;
    paintPopup(*wc);
    return true;
}

}  // namespace zt::gui
