// The menu bar at the top of the main window: making and clearing it, its
// titles' geometry and its painting.
#include "gui/menus/menu_internal.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"

namespace zt::menus {

using gui::first;
using gui::next;

namespace {

// Keeps whether the main window has a menu bar, and derives its height, titles and painting afresh
// from the environment's menu list on each request. While this flag is false the height is 0 and
// no titles are listed, so the other functions do nothing. Making the bar sets the flag before
// anything is measured or invalidated; destroying it clears the flag last.
bool made = false;

constexpr long TitlePadding = 8;   // each side of a title
constexpr long BarIndent = 4;

constexpr unsigned long Pen(unsigned n) { return ZTPenBase + n; }

// The handle is the node's own address, given only to nodes that have items; switching off clears
// it through the whole subtree.
void markNative(ZTMenu *m, bool on) {
    m->nativeMenu = on && !List_Empty(&m->items) ? reinterpret_cast<ZTHandle>(m) : nullptr;
    for (ZTMenu *c = first<ZTMenu>(m->items); c; c = next(c)) markNative(c, on);
}

void invalidateBar() {
    ZTWindow *main = gui::mainWindowRecord();
    if (!main || !made) return;
    ZTRectT<long> r{0, 0, main->width, barHeight()};
    wl::invalidate(main, &r);
}

}  // namespace

bool barMade() { return made; }

void destroyBar() {
    closeAll();
    if (List *bar = barList())
        for (ZTMenu *m = first<ZTMenu>(*bar); m; m = next(m)) markNative(m, false);
    // Must come before the flag is cleared: afterwards invalidateBar returns early and the old bar
    // would stay on screen.
    invalidateBar();
    made = false;
}

long barHeight() {
    ZTWindow *main = gui::mainWindowRecord();
    if (!made || !main || main->width <= 0) return 0;
    return wl::fontMetrics(wl::UIFont::Standard).cellHeight + 6;
}

std::vector<ZTMenu *> barMenus() {
    std::vector<ZTMenu *> all;
    if (!made || !barList()) return all;
    // Title indexes count only the nodes kept here, not positions in the menu list.
    for (ZTMenu *m = first<ZTMenu>(*barList()); m; m = next(m))
        if (!(m->flags & (ZTMF_Detached | ZTMF_Separator))) all.push_back(m);
    return all;
}

ZTRectT<long> barTitleRect(int index) {
    long h = barHeight();
    std::vector<ZTMenu *> menus = barMenus();
    if (!h || index < 0 || size_t(index) >= menus.size()) return {0, 0, 0, 0};
    long x = BarIndent;
    for (int i = 0;; ++i) {
        // Each title starts where the one before ends. With text widths 30 and 40, the first is at
        // x 4, 46 wide, and the second at x 50, 56 wide.
        long w = wl::textWidth(wl::UIFont::Standard, menus[size_t(i)]->text) + 2 * TitlePadding;
        if (i == index) return {x, 0, w, h};
        x += w;
    }
}

void paintBar(ZTDrawInfo *dc, const ZTRectT<long> &) {
    long h = barHeight();
    ZTWindow *main = gui::mainWindowRecord();
    if (!h || !main) return;
    SetClipRectZT(dc, 0, 0, main->width, h);
    SetPenZT(dc, GetColorZT(Pen(10)));
    FillRectZT(dc, 0, 0, main->width - 1, h - 1);
    SetPenZT(dc, GetColorZT(Pen(3)));
    DrawLineZT(dc, 0, h - 1, main->width - 1, h - 1);
    SetFontZT(dc, 0);
    SetTextTransparencyZT(dc, 1);
    std::vector<ZTMenu *> menus = barMenus();
    // Both negative values match no title: -2 when no menu is open, -1 when the open one is not
    // from the bar, such as a contextual menu.
    int open = openLevelCount() > 0 ? -1 : -2;
    if (open == -1)
        for (size_t i = 0; i < menus.size(); ++i)
            if (levelMenu(0) == menus[i]) open = int(i);
    long cell = wl::fontMetrics(wl::UIFont::Standard).cellHeight;
    for (size_t i = 0; i < menus.size(); ++i) {
        ZTRectT<long> r = barTitleRect(int(i));
        bool disabled = menus[i]->flags & ZTMF_Disabled;
        unsigned long text = GetColorZT(Pen(7));
        if (int(i) == open) {
            SetPenZT(dc, GetColorZT(Pen(17)));
            // The highlight keeps clear of the bottom line: at height 20 it is given rows 1 to 17,
            // and the line is at 19.
            FillRectZT(dc, r.x, r.y + 1, r.x + r.width - 1, r.y + r.height - 3);
        }
        SetPenZT(dc, disabled ? DisableColorZT(text) : text);
        DrawTextZT(dc, menus[i]->text ? menus[i]->text : "", r.x + TitlePadding, (h - cell) / 2);
    }
}

// The node is not looked at, so null will do; the whole bar is repainted, as one changed text
// moves the titles after it.
void changed(ZTMenu *) {
    if (made) invalidateBar();
    if (tracking()) closeAllIfStale();
}

void forgetting(ZTMenu *menu) {
    if (tracking()) closeAllShowing(menu);
    if (made) invalidateBar();
}

}  // namespace zt::menus

using namespace zt::menus;

int MakeMenuBarZT(void) {
    if (!ZTEnv) return 0;
    if (made) destroyBar();
    made = true;
    refreshAllShortcuts();
    for (ZTMenu *m : barMenus()) markNative(m, true);
    invalidateBar();
    return 1;
}

void ClearMenuBarZT(void) {
    if (!ZTEnv) return;
    // Open menus close and the native marks are cleared while the nodes still exist; the menu
    // being built is forgotten before the tree is freed.
    destroyBar();
    resetBuilding();
    while (Node *n = RemHead(barList())) freeTree(reinterpret_cast<ZTMenu *>(n));
    ZTEnv->errorCode = 0;
}
