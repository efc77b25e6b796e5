// The floater's tab strip: one slanted tab per palette sharing the window,
// the shown one in front. A click shows a palette, a double click docks or
// undocks it, a drag out of the window gives it a window of its own, and the
// arrow keys over the strip switch between the palettes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/gadgets/item_internal.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Lays out, draws and hit-tests one tab per palette of a window, all from the rectangles
// tabStripTabs works out in window coordinates. A press only remembers the palette under the
// pointer; the release decides between showing, docking and undocking it, from the time held, the
// qualifiers and where the pointer is. The remembered press is shared by all strips, so the
// release checks that the palette still belongs to its window.
constexpr uint16_t DragCursor = 1070;
constexpr uint32_t DragTicks = 5;

// The palette whose tab was pressed and the tick of the press.
ZTPalette *pressedTab = nullptr;
uint32_t pressTick = 0;

ZTWindow *windowOf(ZTItem *strip) { return strip->group && strip->group->palette ? strip->group->palette->window : nullptr; }

}  // namespace

std::vector<TabGeometry> tabStripTabs(ZTWindow *w, ZTDrawInfo *dc) {
    std::vector<TabGeometry> tabs;
    if (!w) return tabs;
    long h = wl::tabStripHeight();
    // A context passed in is used and left open; one opened here is closed again below. With
    // neither, the width is estimated at 7 pixels per character.
    ZTDrawInfo *own = dc ? nullptr : DrawBeginZT(w);
    ZTDrawInfo *use = dc ? dc : own;
    if (use) SetFontZT(use, 0);
    long x = 6, total = 0;
    for (ZTPalette *p = first<ZTPalette>(w->palettes); p; p = next(p)) {
        const char *title = p->title ? p->title : "";
        long tw = use ? GetTextWidthZT(use, title) : long(std::strlen(title)) * 7;
        // The strip height is added to leave room for the slanted right edge.
        long width = tw + h + 4;
        tabs.push_back({p, x, width});
        // Neighbours overlap by 10 pixels: at strip height 20, a title 40 wide gives a tab 64
        // wide, and the next one starts 54 further on.
        x += width - 10;
        total += width - 10;
    }
    if (own) DrawEndZT(own);
    long n = long(tabs.size());
    long excess = total + 20 - w->width;
    // Tabs that do not fit are pushed together, not narrowed. With three tabs and an excess of 30
    // they shift left by 0, 15 and 30. Requiring two tabs also avoids a division by zero.
    if (excess > 0 && n >= 2)
        for (long i = 0; i < n; ++i) tabs[size_t(i)].x -= i * excess / (n - 1);
    return tabs;
}

bool tabHit(const TabGeometry &t, long px, long py) {
    long h = wl::tabStripHeight();
    if (px < t.x || px > t.x + t.width || py < 2 || py > h) return false;
    // Left of the slant the full height counts.
    if (px < t.x + t.width - h + 2) return true;
    // Below the slanted edge from (x + w - h - 1, 1) to (x + w, h).
    long sx = t.x + t.width - h - 1;
    // The edge falls one pixel per column. With x 6, width 64 and height 20 it starts at 49, so
    // column 60 is hit from row 12 down; above that the point may belong to the tab behind.
    return (px - sx) <= (py - 1);
}

// Where tabs overlap, the later one wins, as it is drawn over the earlier; the second loop then
// puts the shown tab above both. The result is null between and beyond the tabs.
ZTPalette *tabStripPaletteAt(ZTWindow *w, long px, long py) {
    ZTPalette *found = nullptr;
    std::vector<TabGeometry> tabs = tabStripTabs(w, nullptr);
    for (const TabGeometry &t : tabs)
        if (tabHit(t, px, py)) found = found && found == w->shownPalette ? found : t.palette;
    // The shown tab lies on top.
    for (const TabGeometry &t : tabs)
        if (t.palette == w->shownPalette && tabHit(t, px, py)) found = t.palette;
    return found;
}

namespace {

void drawTab(ZTDrawInfo *dc, const TabGeometry &t, long offset, bool shown) {
    long H = wl::tabStripHeight();
    long x = t.x + offset, y = 1, w = t.width, h = H - 1;
    // Five points, the last repeating the first to close the shape.
    long pts[] = {x, y, x + w - h - 1, y, x + w, y + h, x, y + h, x, y};
    SetPenZT(dc, shown ? GetColorZT(stylePen(1)) : ShadeColorZT(stylePen(1), 1.3));
    FillPolygonZT(dc, 5, pts);
    unsigned long outline = shown ? 0x000000 : DisableColorZT(0x000000);
    SetPenZT(dc, outline);
    DrawLineZT(dc, x, y + h, x, y);
    DrawLineZT(dc, x, y, x + w - h - 1, y);
    DrawLineZT(dc, x + w - h - 1, y, x + w, y + h);
    if (shown) DrawLineZT(dc, x + w - h - 2, y, x + w - 1, y + h);
    SetPenZT(dc, shown ? GetColorZT(stylePen(4)) : DisableColorZT(GetColorZT(stylePen(4))));
    DrawLineZT(dc, x + 1, y + h - 1, x + 1, y + 1);
    DrawLineZT(dc, x + 1, y + 1, x + w - h - 2, y + 1);
    // Closes a tab at the back along its bottom; the shown tab gets no such line.
    if (!shown) {
        SetPenZT(dc, 0x000000);
        DrawLineZT(dc, x, y + h - 1, x + w, y + h - 1);
    }
    unsigned long text = GetColorZT(stylePen(7));
    // Text up to 0x808080 takes the disabled look, anything above is shaded by 0.7.
    if (!shown) text = text < 0x808081 ? DisableColorZT(text) : ShadeColorZT(text, 0.7);
    SetPenZT(dc, text);
    SetTextTransparencyZT(dc, 1);
    long ch = GetAveCharHeightZT(dc);
    const char *title = t.palette->title ? t.palette->title : "";
    DrawTextZT(dc, title, x + 5, y + (h - ch + 1) / 2);
}

void draw(ZTItem *strip) {
    ZTWindow *w = windowOf(strip);
    if (!w || !w->shownPalette) return;
    ZTDrawInfo *dc = DrawBeginZT(strip);
    if (!dc) return;
    long offset = -itemArea(strip).x;  // tabs are placed in window coordinates
    fillArea(dc, 0, 0, strip->width, strip->height, GetColorZT(stylePen(1)));
    SetPenZT(dc, 0x000000);
    DrawLineZT(dc, 0, strip->height - 1, strip->width - 1, strip->height - 1);
    SetFontZT(dc, 0);
    std::vector<TabGeometry> tabs = tabStripTabs(w, dc);
    // Two passes, so that the shown tab covers the overlapping edges of its neighbours.
    for (const TabGeometry &t : tabs)
        if (t.palette != w->shownPalette) drawTab(dc, t, offset, false);
    for (const TabGeometry &t : tabs)
        if (t.palette == w->shownPalette) drawTab(dc, t, offset, true);
    DrawEndZT(dc);
}

bool mayDrag(const ZTPalette *p) { return p && !(p->flags & ZTPF_NoDrag); }

// Docks the palette into its target window, or gives it a window of its own at a point.
void dockOrUndock(ZTPalette *p, bool toTarget, long screenX, long screenY) {
    ZTWindow *target = p->targetWindow;
    // A palette already in its target window, or without one, falls through to a window of its
    // own. This is how a double click both docks and undocks.
    if (toTarget && target && target != p->window) {
        putIntoWindow(p, target, true);
    } else {
        p->x = int32_t(screenX);
        p->y = int32_t(screenY);
        putIntoWindow(p, nullptr, true);
    }
    if (ZTEnv) recordWindowPositions();
}

}  // namespace

int tabStripFunction(ZTCustomEvent *e) {
    ZTItem *strip = e->item;
    ZTWindow *w = windowOf(strip);
    if (!w) return 1;
    ZTRectT<long> area = itemArea(strip);
    // Events arrive relative to the strip, while the tab rectangles are relative to the window.
    long px = e->x + area.x, py = e->y + area.y;  // window coordinates
    switch (e->kind) {
    case ZTCE_Draw:
    case ZTCE_DrawDisabled: draw(strip); return 1;
    case ZTCE_Update: wl::repaintItem(strip); return 1;
    case ZTCE_MouseMove:
        if (!strip->pressed) {
            ZTPalette *over = tabStripPaletteAt(w, px, py);
            // The drag cursor appears only over the shown tab, and only if its palette may be
            // dragged.
            strip->cursor = over && over == w->shownPalette && mayDrag(over) ? DragCursor : 0;
        }
        return 1;
    case ZTCE_MouseDown:
        pressedTab = tabStripPaletteAt(w, px, py);
        pressTick = e->tick;
        // A press beside the tabs leaves the strip unpressed, and its release does nothing.
        strip->pressed = pressedTab != nullptr;
        return 1;
    case ZTCE_MouseUp: {
        ZTPalette *p = pressedTab;
        pressedTab = nullptr;
        strip->pressed = 0;
        // The palette may have closed or changed windows since the press. isAlive has to come
        // first, before the pointer is followed.
        if (!p || !isAlive(p) || p->window != w) return 1;
        // Holding long enough counts as a drag even without the qualifier: pressed at tick 100, a
        // release at 104 is a click, at 105 a drag.
        bool dragged = (e->qualifiers & ZTQ_Dragged) || e->tick - pressTick >= DragTicks;
        long sx = 0, sy = 0;
        // Screen coordinates, because the drop may lie outside this window and is compared with
        // the target window too.
        wl::pointerPosition(&sx, &sy);
        if (dragged && mayDrag(p)) {
            // Dropped outside the window: a window of its own there; on its target window: docked.
            long ox = 0, oy = 0;
            clientOrigin(w, &ox, &oy);
            bool inside = sx >= ox && sy >= oy && sx < ox + w->width && sy < oy + w->height;
            if (!inside) {
                ZTWindow *target = p->targetWindow;
                long tx = 0, ty = 0;
                if (target) clientOrigin(target, &tx, &ty);
                bool onTarget = target && target != w && sx >= tx && sy >= ty && sx < tx + target->width &&
                                sy < ty + target->height;
                dockOrUndock(p, onTarget, sx, sy);
                return 1;
            }
            // Dropped back inside its own window: taken as a click.
        }
        if ((e->qualifiers & ZTQ_DoubleClick) && !dragged && mayDrag(p)) {
            dockOrUndock(p, true, sx, sy);
            return 1;
        }
        // A click on the tab already shown changes nothing and records nothing.
        if (w->shownPalette != p) {
            ActivatePaletteZT(p, 0);
            if (ZTEnv) recordWindowPositions();
        }
        return 1;
    }
    default: return 1;
    }
}

bool tabStripKey(ZTItem *strip, uint32_t code, uint32_t) {
    ZTWindow *w = windowOf(strip);
    if (!w || !w->shownPalette || (code != ZTKEY_Left && code != ZTKEY_Right)) return false;
    ZTPalette *p = w->shownPalette;
    ZTPalette *to = code == ZTKEY_Left ? previous(p) : next(p);
    // There is no wrap-around: at either end the palette stays, yet the key still counts as taken.
    if (to) ActivatePaletteZT(to, 0);
    return true;
}

}  // namespace zt::gui
