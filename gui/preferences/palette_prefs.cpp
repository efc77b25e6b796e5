// Palette entries of the window preferences: refreshed from the open windows
// before a palette closes and before saving, and looked up when a palette is
// displayed. Saved positions are moved onto the monitors that exist now, so a
// palette left on a monitor that has gone comes back on screen.
#include <algorithm>
#include <strings.h>

#include "gui/palettes/palette_internal.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/windows/window_layer.h"
#include "platform/window_system.h"

namespace zt::gui {

namespace {

using prefs::PaletteEntry;
using prefs::WindowEntry;

// Keeps a list of window entries, each holding the palette entries of one window, in step with the
// open windows, and turns saved entries back into positions. recordWindowPositions rewrites the
// entries of open palettes and leaves those of closed ones, which markClosedPalettes then flags.
// lookupSavedPalette goes the other way, through findEntry and restoredPosition. Palettes are
// matched by name, ignoring case, and the name is prefsName or else the title. Rectangles are
// fitted to the monitor that bestMonitor picks.
const char *prefsNameOf(const ZTPalette *p) { return p->prefsName ? p->prefsName : p->title; }

// Palettes without a name, document palettes and those with ZTPF_NoPrefs get no entry.
bool remembered(const ZTPalette *p) {
    const char *name = prefsNameOf(p);
    return name && *name && p->mode != ZTModeDocument && !(p->flags & ZTPF_NoPrefs);
}

bool isPseudo(const ZTWindow *w) { return w->state & ZTWS_Pseudo; }

void freeEntry(PaletteEntry *e) {
    Remove(&e->node);
    FreeMemoryZT(e->node.name);
    FreeMemoryZT(e);
}

void freeWindowEntry(WindowEntry *w) {
    Remove(&w->node);
    FreeMemoryZT(w);
}

template <class F>
void forEachPalette(F &&fn) {
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        for (ZTPalette *p = first<ZTPalette>(w->palettes); p; p = next(p)) fn(w, p);
}

// Pseudo windows are found by the low 16 bits of their id, others by exact position under id 0.
// Two ordinary windows at the same place therefore share an entry. Null means that memory ran out.
WindowEntry *entryFor(const ZTWindow *w) {
    uint32_t id = isPseudo(w) ? uint16_t(w->node.id) : 0;
    // The list ends at a node without a successor, which is not an entry itself.
    for (Node *n = ZTEnv->windowPrefList.head; n->succ; n = n->succ) {
        auto *e = reinterpret_cast<WindowEntry *>(n);
        if (e->node.id != id) continue;
        if (id || (e->x == w->x && e->y == w->y)) return e;
    }
    auto *e = static_cast<WindowEntry *>(AllocMemoryZT(sizeof(WindowEntry), ZTMEM_Clear));
    if (!e) return nullptr;
    NewList(&e->palettes);
    e->node.id = id;
    e->x = w->x;
    e->y = w->y;
    AddTail(&ZTEnv->windowPrefList, &e->node);
    return e;
}

void dropEmptyWindows() {
    for (Node *n = ZTEnv->windowPrefList.head; n->succ;) {
        // Taken first, because freeing the entry frees n as well.
        Node *following = n->succ;
        auto *e = reinterpret_cast<WindowEntry *>(n);
        if (List_Empty(&e->palettes)) freeWindowEntry(e);
        n = following;
    }
}

// The monitor a rectangle overlaps most; the main monitor when it overlaps none.
ZTRectT<long> bestMonitor(const ZTRectT<long> &r) {
    ZTEnvironment *env = ZTEnv;
    long best = -1;
    ZTRectT<long> chosen = mainMonitor();
    for (int i = 0; i < env->monitorCount && i < 4; ++i) {
        const ZTRectT<long> &m = env->monitors[i];
        // A negative result means no overlap: x 1800 with width 400 on a monitor from 0 to 1920
        // gives 2200 cut to 1920, less 1800, so 120.
        long w = std::min(r.x + r.width, m.x + m.width) - std::max(r.x, m.x);
        long h = std::min(r.y + r.height, m.y + m.height) - std::max(r.y, m.y);
        // Both sides must be positive, or two negative ones would multiply to a positive area.
        long area = (w > 0 && h > 0) ? w * h : 0;
        // A tie keeps the earlier monitor.
        if (area > best && area > 0) best = area, chosen = m;
    }
    return chosen;
}

}  // namespace

// Returns the first match over all window entries. holder may be null, and is left untouched when
// nothing matches.
PaletteEntry *findEntry(const char *name, WindowEntry **holder) {
    if (!ZTEnv || !name) return nullptr;
    for (Node *n = ZTEnv->windowPrefList.head; n->succ; n = n->succ) {
        auto *w = reinterpret_cast<WindowEntry *>(n);
        for (Node *m = w->palettes.head; m->succ; m = m->succ)
            if (m->name && strcasecmp(m->name, name) == 0) {
                if (holder) *holder = w;
                return reinterpret_cast<PaletteEntry *>(m);
            }
    }
    return nullptr;
}

// An entry with a window id keeps its stored position, as it belongs to a particular window.
// Missing sizes count as 1, so the rectangle can still overlap a monitor.
ZTRectT<long> restoredPosition(const WindowEntry *holder, const PaletteEntry *entry) {
    ZTRectT<long> r{holder->x, holder->y, std::max<long>(entry->width, 1), std::max<long>(entry->height, 1)};
    if (holder->node.id) return r;
    ZTRectT<long> m = bestMonitor(r);
    if (m.width <= 0 || m.height <= 0) return r;
    // The client area is kept on the monitor, whole when it fits, else from its top-left corner.
    r.x = std::max(m.x, std::min(r.x, m.x + m.width - r.width));
    // On a monitor from 0 to 1080, height 300 at y 1000 moves up to 780. With height 1200 the
    // inner limit is -120, and the outer max brings it back to 0.
    r.y = std::max(m.y, std::min(r.y, m.y + m.height - r.height));
    return r;
}

// An entry with an id needs the pseudo window of that id. One without matches the first window
// that holds a palette named in the entry, wherever that window is now.
ZTWindow *windowOfEntry(const WindowEntry *holder) {
    if (!ZTEnv) return nullptr;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w)) {
        if (holder->node.id) {
            if (isPseudo(w) && uint16_t(w->node.id) == holder->node.id) return w;
            continue;
        }
        for (ZTPalette *p = first<ZTPalette>(w->palettes); p; p = next(p))
            for (Node *m = holder->palettes.head; m->succ; m = m->succ)
                if (prefsNameOf(p) && m->name && strcasecmp(m->name, prefsNameOf(p)) == 0) return w;
    }
    return nullptr;
}

bool lookupSavedPalette(const ZTPalette *p, SavedPalette *saved) {
    WindowEntry *holder = nullptr;
    PaletteEntry *e = findEntry(prefsNameOf(p), &holder);
    if (!e) return false;
    *saved = SavedPalette{};
    // Tests the stored height, before the tab strip is taken off.
    saved->hasSize = e->width > 0 && e->height > 0;
    saved->width = e->width;
    saved->height = e->height;
    // Undoes what recordWindowPositions adds: a palette of 300 with a strip of 20 is stored as 320
    // and comes back as 300.
    if (p->mode == ZTModeFloater && !(p->flags & ZTPF_NoTabStrip)) saved->height -= wl::tabStripHeight();
    // A window id replaces the position: the caller gets either namesWindow or hasPosition.
    if (holder->node.id) {
        saved->namesWindow = true;
        saved->windowId = uint16_t(holder->node.id);
    } else {
        ZTRectT<long> r = restoredPosition(holder, e);
        saved->hasPosition = true;
        saved->x = r.x;
        saved->y = r.y;
    }
    return true;
}

// Old entries must go before new ones are added, or a palette that moved to another window would
// be listed twice.
void recordWindowPositions() {
    ZTEnvironment *env = ZTEnv;
    if (!env) return;
    // 1. The open palettes' old entries go.
    forEachPalette([](ZTWindow *, ZTPalette *p) {
        // The name alone decides here, so an open palette that is no longer remembered loses its
        // old entry and gets no new one.
        if (!prefsNameOf(p)) return;
        while (PaletteEntry *e = findEntry(prefsNameOf(p), nullptr)) freeEntry(e);
    });
    // Window entries that still hold closed palettes stay, and entryFor can find them again below.
    dropEmptyWindows();
    // 2-3. Each window's entry gets its palettes' entries.
    for (ZTWindow *w = first<ZTWindow>(env->paletteList); w; w = next(w)) {
        WindowEntry *holder = nullptr;
        for (ZTPalette *p = first<ZTPalette>(w->palettes); p; p = next(p)) {
            if (!remembered(p)) continue;
            // The window entry is made at the first remembered palette, so a window without one
            // adds nothing. If it cannot be made, recording stops.
            if (!holder && !(holder = entryFor(w))) return;
            auto *e = static_cast<PaletteEntry *>(AllocMemoryZT(sizeof(PaletteEntry), ZTMEM_Clear));
            if (!e) continue;
            // Entries are found by name, so one without a name is dropped. It is not linked yet,
            // so it is freed directly and not through freeEntry.
            if (!AddName(&e->node, prefsNameOf(p))) {
                FreeMemoryZT(e);
                continue;
            }
            e->active = w->shownPalette == p ? 1 : 0;
            e->width = p->width;
            e->height = p->height + (p->mode == ZTModeFloater && !(p->flags & ZTPF_NoTabStrip) ? wl::tabStripHeight() : 0);
            AddTail(&holder->palettes, &e->node);
        }
    }
    // 4.
    dropEmptyWindows();
}

// Compares each saved name with all the open palettes. The flag is written both ways, so a palette
// that is open again is no longer marked hidden.
void markClosedPalettes() {
    ZTEnvironment *env = ZTEnv;
    if (!env) return;
    for (Node *n = env->windowPrefList.head; n->succ; n = n->succ) {
        auto *w = reinterpret_cast<WindowEntry *>(n);
        for (Node *m = w->palettes.head; m->succ; m = m->succ) {
            bool open = false;
            forEachPalette([&](ZTWindow *, ZTPalette *p) {
                if (!open && prefsNameOf(p) && m->name && strcasecmp(prefsNameOf(p), m->name) == 0) open = true;
            });
            reinterpret_cast<PaletteEntry *>(m)->hidden = open ? 0 : 1;
        }
    }
}

// Gives the smallest rectangle around the monitors, or the desktop bounds when none are known.
// Monitors at x 0 with width 1920 and at x -1280 with width 1280 give x -1280 and width 3200.
ZTRectT<long> screenOfMonitors() {
    ZTEnvironment *env = ZTEnv;
    if (!env || env->monitorCount <= 0) {
        ZTRectT<long> d;
        platform::desktopBounds(&d);
        return d;
    }
    long x0 = env->monitors[0].x, y0 = env->monitors[0].y;
    long x1 = x0 + env->monitors[0].width, y1 = y0 + env->monitors[0].height;
    for (int i = 1; i < env->monitorCount && i < 4; ++i) {
        const ZTRectT<long> &m = env->monitors[i];
        x0 = std::min(x0, m.x);
        y0 = std::min(y0, m.y);
        x1 = std::max(x1, m.x + m.width);
        y1 = std::max(y1, m.y + m.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The outputs are written just when the result is true; an unknown or empty placement leaves them
// alone.
bool savedAppWindow(ZTRectT<long> *outer, bool *maximised) {
    if (!ZTEnv) return false;
    prefs::Preferences p = prefs::environmentPreferences();
    const prefs::AppPlacement &a = *p.app;
    if (!a.known || a.width <= 0 || a.height <= 0) return false;
    ZTRectT<long> r{a.x, a.y, a.width, a.height};
    ZTRectT<long> m = bestMonitor(r);
    if (m.width > 0 && m.height > 0) {
        // Shrinking comes before moving, so the whole window fits: width 2500 on a monitor of 1920
        // becomes 1920, and x then becomes the monitor's left edge.
        r.width = std::min(r.width, m.width);
        r.height = std::min(r.height, m.height);
        r.x = std::max(m.x, std::min(r.x, m.x + m.width - r.width));
        r.y = std::max(m.y, std::min(r.y, m.y + m.height - r.height));
    }
    *outer = r;
    *maximised = a.maximised != 0;
    return true;
}

// Judged by geometry, not by a stored state: the window counts as maximised when it covers its
// monitor. Borders may hang over, so -8 with width 1936 still covers 0 to 1920.
bool mainWindowMaximised() {
    ZTWindow *main = wl::mainWindow();
    if (!main) return false;
    ZTRectT<long> outer;
    GetWindowRectZT(main, &outer);
    ZTRectT<long> m = bestMonitor(outer);
    return outer.x <= m.x && outer.y <= m.y && outer.x + outer.width >= m.x + m.width &&
           outer.y + outer.height >= m.y + m.height;
}

}  // namespace zt::gui
