// Open menus: popups of a node's items as borderless popup windows, opened
// from the bar, as submenus or at the pointer, and the user's input while
// they are open. The pointer tracks across the bar and the rows; arrows move
// between rows and menus, Return chooses, Escape closes one level, a click
// outside closes them all, and Alt on its own opens the bar's first menu.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "gui/gadgets/item_internal.h"
#include "gui/loop/input_state.h"
#include "gui/menus/menu_internal.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"
#include "imaging/drawing_contexts.h"
#include "zt_keys.h"

namespace zt::menus {

using gui::first;
using gui::next;

namespace {

// paintLevel starts the text at Border + CheckRoom and layOut reserves the same room, so it stays
// free in unchecked rows too and the labels line up.
constexpr long CheckRoom = 20;     // left of the text: the check mark
constexpr long ArrowRoom = 18;     // right: the submenu arrow
constexpr long KeyGap = 24;        // between text and key
// layOut, painting and hit testing all use this height for a separator and rowHeight() for other
// rows, so a change to one must be made in all of them.
constexpr long SeparatorHeight = 7;
constexpr long Border = 1;

constexpr unsigned long Pen(unsigned n) { return ZTPenBase + n; }

// One open menu. A level without a window stands for a bar title that counts as open but shows no
// popup; its rows stay empty, so the input code checks the window before it works on them.
struct Level {
    ZTMenu *menu = nullptr;
    platform::Window *window = nullptr;
    // Held by pointer so that the key keeps its address when Level objects are copied or moved as
    // the vector grows.
    std::shared_ptr<ZTWindow> drawKey;  // names the window's drawing contexts (no palette window)
    std::vector<ZTMenu *> rows;
    std::vector<long> tops;    // row tops inside the window
    long x = 0, y = 0, width = 0, height = 0;  // desktop
    int selected = -1;
};

// levels runs from the outermost menu to the deepest, and each further level is the submenu of the
// selected row before it. Opening a level can reallocate the vector, so no Level reference may be
// used after openLevel.
struct Tracking {
    std::vector<Level> levels;
    bool fromBar = false;
    bool pressOnBar = false;   // the press that opened the menu (on its title or gadget) is still down
    bool altArmed = false;     // Alt went down with nothing else since
    std::vector<uint32_t> keysDown;  // presses the menus took: their releases go too
    platform::Window *focus = nullptr;  // had the keyboard when the first menu opened
    ZTItem *gadget = nullptr;  // the popup gadget whose menu is open: a choice becomes its state
};

// The one instance, built on first use and shared by the functions below.
Tracking &state() {
    static Tracking t;
    return t;
}

long cellHeight() { return wl::fontMetrics(wl::UIFont::Standard).cellHeight; }
// The 4 extra pixels leave 2 above and 2 below the text, because paintLevel centres it with (rh -
// cell) / 2.
long rowHeight() { return cellHeight() + 4; }

// The label split at its tab: text, then key.
void labelParts(ZTMenu *m, std::string *text, std::string *key) {
    // "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the whole label is text and the key
    // comes back empty.
    char label[256];
    GetMenuLabelZT(m, label, sizeof label);
    const char *tab = std::strchr(label, '\t');
    *text = tab ? std::string(label, size_t(tab - label)) : std::string(label);
    *key = tab ? std::string(tab + 1) : std::string();
}

// Rebuilds rows and tops from the menu's items, then the window size. With rows 20 high, an item,
// a separator and an item get tops 3, 23 and 30; y ends at 50 and the height is 53.
void layOut(Level &l) {
    l.rows.clear();
    l.tops.clear();
    long textWidth = 0, keyWidth = 0, y = Border + 2;
    for (ZTMenu *c = first<ZTMenu>(l.menu->items); c; c = next(c)) {
        l.rows.push_back(c);
        l.tops.push_back(y);
        if (c->flags & ZTMF_Separator) {
            y += SeparatorHeight;
            continue;
        }
        y += rowHeight();
        std::string text, key;
        labelParts(c, &text, &key);
        textWidth = std::max<long>(textWidth, wl::textWidth(wl::UIFont::Standard, text.c_str()));
        if (!key.empty()) keyWidth = std::max<long>(keyWidth, wl::textWidth(wl::UIFont::Standard, key.c_str()));
    }
    // With text 60 wide and keys 30 wide this is 2 + 20 + 60 + 54 + 18 = 154. Without any key the
    // gap goes as well, which leaves 100. Text narrower than 40 counts as 40.
    l.width = 2 * Border + CheckRoom + std::max<long>(textWidth, 40) + (keyWidth ? KeyGap + keyWidth : 0) + ArrowRoom;
    l.height = y + 2 + Border;
    // The selection is an index, so it survives a new layout only while that many rows remain.
    if (l.selected >= int(l.rows.size())) l.selected = -1;
}

// Redraws the whole popup from the rows and tops of the last layOut. It does nothing for a level
// without a window, so callers need not test for one. Coordinates are window-relative, and the
// right and bottom edges are inclusive, hence the - 1.
void paintLevel(Level &l) {
    if (!l.window) return;
    ZTNativeBitmap *surface = platform::windowSurface(l.window);
    if (!surface || !l.drawKey) return;
    ZTDrawInfo *dc = draw::openOnSurface(l.drawKey.get(), l.window, surface, 0, 0);
    if (!dc) return;
    SetPenZT(dc, GetColorZT(Pen(10)));
    FillRectZT(dc, 0, 0, l.width - 1, l.height - 1);
    SetPenZT(dc, GetColorZT(Pen(3)));
    DrawRectZT(dc, 0, 0, l.width - 1, l.height - 1);
    SetFontZT(dc, 0);
    SetTextTransparencyZT(dc, 1);
    long rh = rowHeight(), cell = cellHeight();
    for (size_t i = 0; i < l.rows.size(); ++i) {
        ZTMenu *c = l.rows[i];
        long top = l.tops[i];
        if (c->flags & ZTMF_Separator) {
            SetPenZT(dc, GetColorZT(Pen(3)));
            DrawLineZT(dc, Border + 4, top + SeparatorHeight / 2, l.width - Border - 5, top + SeparatorHeight / 2);
            continue;
        }
        bool disabled = c->flags & ZTMF_Disabled;
        if (int(i) == l.selected) {
            SetPenZT(dc, GetColorZT(Pen(17)));
            FillRectZT(dc, Border + 1, top, l.width - Border - 2, top + rh - 1);
        }
        unsigned long ink = GetColorZT(Pen(7));
        // Disabled rows can still be highlighted; only their ink differs.
        if (disabled) ink = DisableColorZT(ink);
        SetPenZT(dc, ink);
        long mid = top + rh / 2;
        if (c->flags & ZTMF_Checked) {
            // A check mark drawn as two strokes.
            long cx = Border + 6;
            // The second pass repeats both strokes one pixel lower, which thickens the mark.
            for (int t = 0; t < 2; ++t) {
                DrawLineZT(dc, cx, mid - 1 + t, cx + 3, mid + 2 + t);
                DrawLineZT(dc, cx + 3, mid + 2 + t, cx + 9, mid - 4 + t);
            }
        }
        std::string text, key;
        labelParts(c, &text, &key);
        long ty = top + (rh - cell) / 2;
        DrawTextZT(dc, text.c_str(), Border + CheckRoom, ty);
        if (!key.empty()) {
            // Keys are right-aligned: each ends where the arrow room begins, whatever its width.
            long kw = wl::textWidth(wl::UIFont::Standard, key.c_str());
            DrawTextZT(dc, key.c_str(), l.width - Border - ArrowRoom - kw, ty);
        }
        if (!List_Empty(&c->items)) {
            long ax = l.width - Border - 10;
            // Four upright lines make a triangle pointing right, reaching 3, 2, 1 and 0 pixels
            // above and below the middle.
            for (long d = 0; d < 4; ++d) DrawLineZT(dc, ax + d, mid - 3 + d, ax + d, mid + 3 - d);
        }
    }
    DrawEndZT(dc);
    platform::markChanged(l.window, ZTRectT<long>{0, 0, l.width, l.height});
}

void repaintBar() {
    if (!barMade()) return;
    if (ZTWindow *main = gui::mainWindowRecord()) {
        ZTRectT<long> r{0, 0, main->width, barHeight()};
        wl::invalidate(main, &r);
    }
}

// Closes the deepest level only. The drawing contexts are dropped while their key still exists,
// then the window goes, then the entry. The level below is repainted because it is now the
// deepest.
void closeLevel() {
    Tracking &t = state();
    if (t.levels.empty()) return;
    Level &l = t.levels.back();
    if (l.drawKey) draw::forgetWindow(l.drawKey.get());
    // Noted now because l refers to an element that pop_back destroys.
    bool hadWindow = l.window != nullptr;
    if (l.window && platform::windowSystemRunning()) platform::destroyWindow(l.window);
    t.levels.pop_back();
    // Some window systems hand the keyboard to a popup when it appears and to
    // nobody when it goes: it goes back where it was.
    if (hadWindow && t.focus && platform::windowSystemRunning() && platform::activeWindow() != t.focus &&
        platform::windowShown(t.focus))
        platform::raiseWindow(t.focus);
    if (!t.levels.empty()) paintLevel(t.levels.back());
}

// Lays out a menu, fits it on the desktop, and pushes it as the deepest level. Returns false and
// pushes nothing when the menu is null or empty or no window can be made. A nonzero alignRight is
// the right edge to use when the menu has to open to the left.
bool openLevel(ZTMenu *menu, long x, long y, long alignRight) {
    if (!menu || List_Empty(&menu->items) || !platform::windowSystemRunning()) return false;
    Level l;
    l.menu = menu;
    refreshShortcuts(menu);  // the key file may have changed since the menu was made
    layOut(l);
    // Kept on the desktop: a menu that would leave it at the right opens to the left.
    ZTRectT<long> d;
    platform::desktopBounds(&d);
    // On a desktop 1000 wide starting at 0, a menu 154 wide asked for at 901 would end at 1055.
    // With alignRight 753 it moves to 599; with 0 it moves to 846, flush with the desktop's edge.
    // A menu wider than the room starts at the desktop's left.
    if (x + l.width > d.x + d.width) x = std::max(d.x, (alignRight ? alignRight : d.x + d.width) - l.width);
    if (y + l.height > d.y + d.height) y = std::max(d.y, d.y + d.height - l.height);
    l.x = x;
    l.y = y;
    platform::WindowDesc desc;
    desc.kind = platform::WindowKind::Popup;
    desc.style = platform::WindowNoActivate | platform::WindowTopMost;
    if (ZTWindow *main = gui::mainWindowRecord()) desc.parent = gui::nativeOf(main);
    desc.x = x;
    desc.y = y;
    desc.width = l.width;
    desc.height = l.height;
    desc.title = "";
    // Read before the popup exists, and only for the first level, so that a submenu does not
    // record a popup as the window to return to.
    if (state().levels.empty()) state().focus = platform::activeWindow();
    l.window = platform::createWindow(desc);
    if (!l.window) return false;
    l.drawKey = std::make_shared<ZTWindow>();
    state().levels.push_back(l);
    Level &shown = state().levels.back();
    platform::showWindow(shown.window, true);
    paintLevel(shown);
    platform::invalidateWindow(shown.window, nullptr);  // painted again once the window system shows it
    return true;
}

// Opens the submenu of the selected row of a level, when it has one.
bool openSubmenu(size_t level) {
    Tracking &t = state();
    Level &l = t.levels[level];
    if (l.selected < 0) return false;
    ZTMenu *row = l.rows[size_t(l.selected)];
    if (List_Empty(&row->items) || (row->flags & ZTMF_Disabled)) return false;
    while (t.levels.size() > level + 1) closeLevel();
    // Overlaps the parent by 3 pixels and lines up the first row: with the parent at y 100 and the
    // row's top at 23, the submenu starts at 120 and its own first row, at top 3, lands on 123.
    long x = l.x + l.width - 3, y = l.y + t.levels[level].tops[size_t(l.selected)] - Border - 2;
    return openLevel(row, x, y, t.levels[level].x + 3);
}

int barIndexOf(ZTMenu *menu) {
    std::vector<ZTMenu *> menus = barMenus();
    for (size_t i = 0; i < menus.size(); ++i)
        if (menus[i] == menu) return int(i);
    return -1;
}

// Disabled rows count as selectable: they can be highlighted but not chosen.
bool selectable(ZTMenu *m) { return !(m->flags & ZTMF_Separator); }

// Moves the highlight by one row in the direction of step, passing over separators and wrapping at
// both ends. With nothing selected, a step down starts at the first row and a step up at the last.
void selectStep(Level &l, int step) {
    int n = int(l.rows.size());
    if (!n) return;
    int at = l.selected;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the sum from going negative: with 4 rows, stepping up from 0 gives (0 - 1
        // + 4) % 4 = 3, and stepping down from 3 gives 0.
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (selectable(l.rows[size_t(at)])) break;
    }
    l.selected = at;
    paintLevel(l);
}

// Replaces whatever is open with the bar menu at index. It returns true even when the title has
// nothing to show, since a level without a window then stands for it; false means a bad index or
// no main window.
bool openBarMenu(int index, bool selectFirst) {
    std::vector<ZTMenu *> menus = barMenus();
    ZTWindow *main = gui::mainWindowRecord();
    if (index < 0 || size_t(index) >= menus.size() || !main) return false;
    closeAll();
    Tracking &t = state();
    // Has to follow closeAll, which clears it.
    t.fromBar = true;
    ZTRectT<long> r = barTitleRect(index);
    long ox = 0, oy = 0;
    gui::clientOrigin(main, &ox, &oy);
    ZTMenu *menu = menus[size_t(index)];
    bool opened = !(menu->flags & ZTMF_Disabled) && openLevel(menu, ox + r.x, oy + r.y + r.height, 0);
    if (!opened) {
        // A title without items (or disabled) shows as open while the user holds it.
        Level l;
        l.menu = menu;
        t.levels.push_back(l);
    }
    if (selectFirst && opened) selectStep(t.levels.back(), 1);
    repaintBar();
    return true;
}

// The level whose window holds a desktop point, deepest first; -1 none.
int levelAt(long x, long y) {
    // Submenus overlap their parents, so the deepest has to win where two windows share a point.
    Tracking &t = state();
    for (int i = int(t.levels.size()) - 1; i >= 0; --i) {
        const Level &l = t.levels[size_t(i)];
        if (l.window && x >= l.x && y >= l.y && x < l.x + l.width && y < l.y + l.height) return i;
    }
    return -1;
}

int rowAt(const Level &l, long y) {
    // Row tops are relative to the window. Only y is tested: callers have already found the level
    // with levelAt. Separators and the margins above and below the rows give -1.
    long local = y - l.y;
    for (size_t i = 0; i < l.rows.size(); ++i) {
        long h = (l.rows[i]->flags & ZTMF_Separator) ? SeparatorHeight : rowHeight();
        if (local >= l.tops[i] && local < l.tops[i] + h) return selectable(l.rows[i]) ? int(i) : -1;
    }
    return -1;
}

// The bar title under a desktop point; -1 none.
int barTitleAt(long x, long y) {
    ZTWindow *main = gui::mainWindowRecord();
    if (!barMade() || !main) return -1;
    // A title counts only where the main window is really the one at that point, not where another
    // window covers it.
    if (platform::windowAtPoint(x, y) != gui::nativeOf(main)) return -1;
    long ox = 0, oy = 0;
    gui::clientOrigin(main, &ox, &oy);
    std::vector<ZTMenu *> menus = barMenus();
    for (size_t i = 0; i < menus.size(); ++i) {
        ZTRectT<long> r = barTitleRect(int(i));
        if (x >= ox + r.x && x < ox + r.x + r.width && y >= oy + r.y && y < oy + r.y + r.height) return int(i);
    }
    return -1;
}

// Covers the full strip, including the blank part beside the titles, where barTitleAt finds
// nothing.
bool onBar(long x, long y) {
    ZTWindow *main = gui::mainWindowRecord();
    if (!barMade() || !main || platform::windowAtPoint(x, y) != gui::nativeOf(main)) return false;
    long ox = 0, oy = 0;
    gui::clientOrigin(main, &ox, &oy);
    return y >= oy && y < oy + barHeight() && x >= ox && x < ox + main->width;
}

void chooseAndClose(ZTMenu *m) {
    // Read first, because closeAll clears it. The menus are gone before the choice takes effect.
    ZTItem *gadget = state().gadget;
    closeAll();
    if (!gadget) {
        choose(m);
        return;
    }
    // A popup gadget's menu: the item's id becomes the gadget's state.
    gadget->state = int32_t(m->node.id);
    gui::callCustom(gadget, ZTCE_MouseUp);
    if (ZTEnv) gui::raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(gadget), gadget);
}

// Follows the pointer while menus are open. Over a popup it selects the row below the pointer and
// opens its submenu; on the bar it switches to another title's menu.
void pointerMoved(long x, long y) {
    Tracking &t = state();
    int level = levelAt(x, y);
    if (level < 0) {
        int title = t.fromBar ? barTitleAt(x, y) : -1;
        // Comparing with the first level keeps moves within the open title from closing and
        // reopening its menu.
        if (title >= 0 && !t.levels.empty() && barMenus()[size_t(title)] != t.levels[0].menu) openBarMenu(title, false);
        // Leaving the deepest menu clears its highlight unless a submenu hangs from it.
        if (!t.levels.empty()) {
            Level &deep = t.levels.back();
            if (deep.window && deep.selected >= 0) {
                deep.selected = -1;
                paintLevel(deep);
            }
        }
        return;
    }
    Level &l = t.levels[size_t(level)];
    int row = rowAt(l, y);
    // Coming back from a submenu to the row it hangs from ends here, so that submenu stays open.
    // Any other row, or a separator, closes the deeper levels.
    if (row == l.selected) return;
    while (t.levels.size() > size_t(level) + 1) closeLevel();
    Level &here = t.levels[size_t(level)];
    here.selected = row;
    paintLevel(here);
    if (row >= 0) openSubmenu(size_t(level));
}

bool buttonDown(const platform::Message &m) {
    Tracking &t = state();
    int title = barTitleAt(m.screenX, m.screenY);
    if (title >= 0) {
        // Pressing the title of the menu that is already open closes it.
        if (!t.levels.empty() && t.fromBar && t.levels[0].menu == barMenus()[size_t(title)]) {
            closeAll();
            return true;
        }
        openBarMenu(title, false);
        // Set after openBarMenu, whose closeAll would clear it.
        t.pressOnBar = true;
        return true;
    }
    if (t.levels.empty()) return false;
    if (levelAt(m.screenX, m.screenY) >= 0) return true;  // chosen on release
    closeAll();
    return true;  // the click that closes the menus does nothing else
}

// Chooses the item under the released button, so both a click and a press on the bar dragged to an
// item work. Rows with a submenu and disabled rows keep the menus open.
bool buttonUp(const platform::Message &m) {
    Tracking &t = state();
    if (t.levels.empty()) return false;
    // Good for one release only; a later release outside is judged by its position alone.
    bool wasBarPress = t.pressOnBar;
    t.pressOnBar = false;
    int level = levelAt(m.screenX, m.screenY);
    if (level < 0) {
        // Released on the bar, or outside after a press on the bar: the menu stays open.
        if (!wasBarPress && !onBar(m.screenX, m.screenY)) closeAll();
        return true;
    }
    Level &l = t.levels[size_t(level)];
    int row = rowAt(l, m.screenY);
    if (row < 0) return true;
    ZTMenu *c = l.rows[size_t(row)];
    if (!List_Empty(&c->items) || (c->flags & ZTMF_Disabled)) return true;
    chooseAndClose(c);
    return true;
}

// Returns true when the menus take the key. While any level is open that holds for every key
// except modifiers, even those that do nothing here, so typing does not reach what lies behind.
bool key(const platform::Message &m) {
    Tracking &t = state();
    if (m.kind == platform::MessageKind::Character) return !t.levels.empty();
    if (m.modifierKey) {
        bool alt = (m.modifiers & ZTQ_Alt) != 0;
        if (m.kind == platform::MessageKind::KeyDown) {
            // Armed by a first press of Alt without Control or Shift. Another modifier key, a
            // repeat, an ordinary key or a mouse button disarms it, so only Alt pressed and
            // released alone fires.
            t.altArmed = alt && !(m.modifiers & (ZTQ_Control | ZTQ_Shift)) && !m.repeat;
            return false;
        }
        bool fire = t.altArmed && !alt;
        t.altArmed = false;
        if (!fire || !barMade()) return false;
        if (!t.levels.empty()) closeAll();
        else openBarMenu(0, true);
        return true;
    }
    t.altArmed = false;
    if (m.kind == platform::MessageKind::KeyUp) {
        // Return may have closed the menus by the time it is released. The remembered press still
        // claims that release.
        auto at = std::find(t.keysDown.begin(), t.keysDown.end(), m.keyCode);
        if (at == t.keysDown.end()) return !t.levels.empty();
        t.keysDown.erase(at);
        return true;
    }
    if (t.levels.empty()) return false;
    if (t.keysDown.size() < 16) t.keysDown.push_back(m.keyCode);
    // Valid only until a level is opened or closed below; after openSubmenu the code asks for
    // levels.back() again.
    Level &deep = t.levels.back();
    // Stays -1 for contextual and gadget menus, so Left and Right do not step along the bar from
    // them.
    int barIndex = t.fromBar ? barIndexOf(t.levels[0].menu) : -1;
    int bars = int(barMenus().size());
    switch (m.keyCode) {
    case ZTKEY_Down:
        if (deep.window) selectStep(deep, 1);
        break;
    case ZTKEY_Up:
        if (deep.window) selectStep(deep, -1);
        break;
    case ZTKEY_Right:
        if (deep.window && deep.selected >= 0 && openSubmenu(t.levels.size() - 1)) {
            selectStep(t.levels.back(), 1);
        } else if (barIndex >= 0 && bars > 0) {
            // Wraps around the bar: of 3 menus, Right from index 2 opens 0, and Left from 0 opens
            // (0 + 3 - 1) % 3 = 2.
            openBarMenu((barIndex + 1) % bars, true);
        }
        break;
    case ZTKEY_Left:
        if (t.levels.size() > 1) closeLevel();
        else if (barIndex >= 0 && bars > 0) openBarMenu((barIndex + bars - 1) % bars, true);
        break;
    case ZTKEY_Return:
    case ZTKEY_KeypadEnter:
    case ' ':
        if (deep.window && deep.selected >= 0) {
            ZTMenu *c = deep.rows[size_t(deep.selected)];
            if (!List_Empty(&c->items)) {
                if (openSubmenu(t.levels.size() - 1)) selectStep(t.levels.back(), 1);
            } else if (!(c->flags & ZTMF_Disabled)) {
                chooseAndClose(c);
            }
        }
        break;
    case ZTKEY_Escape:
        if (t.levels.size() > 1) closeLevel();
        else closeAll();
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

bool tracking() { return !state().levels.empty(); }

// Ends tracking and resets what belonged to it. The focus is cleared after the loop because
// closeLevel still needs it. keysDown is kept for releases still to come.
void closeAll() {
    Tracking &t = state();
    bool any = !t.levels.empty();
    while (!t.levels.empty()) closeLevel();
    t.fromBar = false;
    t.pressOnBar = false;
    t.focus = nullptr;
    t.gadget = nullptr;
    if (any) repaintBar();
}

// Closes everything when the given menu is on show as a level, as a row, or as an ancestor of a
// level. It returns straight after closeAll, which empties the vector being walked.
void closeAllShowing(ZTMenu *menu) {
    for (const Level &l : state().levels) {
        for (ZTMenu *up = l.menu; up; up = up->parent)
            if (up == menu) {
                closeAll();
                return;
            }
        for (ZTMenu *row : l.rows)
            if (row == menu) {
                closeAll();
                return;
            }
    }
}

// Closes nothing: each level with a window is laid out again from its items, resized if its size
// changed, and repainted where it stands.
void closeAllIfStale() {
    for (Level &l : state().levels) {
        if (!l.window) continue;
        long w = l.width, h = l.height;
        layOut(l);
        if (l.width != w || l.height != h) platform::resizeWindow(l.window, l.width, l.height);
        paintLevel(l);
    }
}

void openContextual(ZTMenu *menu, long x, long y) {
    closeAll();
    state().fromBar = false;
    openLevel(menu, x, y, 0);
}

// Opens the menu flush left below the gadget. The gadget is recorded only once the menu is open,
// and chooseAndClose then puts the choice into its state.
bool openForGadget(ZTItem *item) {
    if (!item || !item->menu || !item->group || !item->group->palette) return false;
    closeAll();
    ZTRectT<long> r = gui::itemArea(item);
    long ox = 0, oy = 0;
    gui::clientOrigin(item->group->palette->window, &ox, &oy);
    if (!openLevel(item->menu, ox + r.x, oy + r.y + r.height, 0)) return false;
    state().gadget = item;
    state().pressOnBar = true;  // its release keeps the menu open
    return true;
}

// Closing drops the pointer to the item, through which chooseAndClose would otherwise write later.
void forgetItem(ZTItem *item) {
    if (item && state().gadget == item) closeAll();
}

// Walks up the parents, so the menus also close when the gadget sits in a palette below the given
// one.
void forgetPalette(ZTPalette *palette) {
    ZTItem *g = state().gadget;
    if (!g || !g->group) return;
    for (ZTPalette *p = g->group->palette; p; p = p->parent)
        if (p == palette) {
            closeAll();
            return;
        }
}

// Offers a message to the menus first; true means they took it and it should go no further.
bool takeMessage(const platform::Message &m) {
    using K = platform::MessageKind;
    Tracking &t = state();
    if (!ZTEnv) return false;
    // Levels without a window are passed over, since a null window never matches. Messages to a
    // popup other than Paint go on to the switch.
    for (Level &l : t.levels)
        if (m.window && m.window == l.window) {
            if (m.kind == K::Paint) {
                paintLevel(l);
                return true;
            }
            break;
        }
    // While a modal palette waits for its answer the bar does not open.
    if (t.levels.empty() && ZTEnv->modalPalette) {
        t.altArmed = false;
        return false;
    }
    switch (m.kind) {
    case K::KeyDown:
    case K::KeyUp:
    case K::Character:
        return key(m);
    case K::ButtonDown:
        t.altArmed = false;
        // Other buttons cannot open a menu, but once one is open they act like the first.
        if (m.button != 1 && t.levels.empty()) return false;
        return buttonDown(m);
    case K::ButtonUp:
        return buttonUp(m);
    case K::MouseMove:
        if (t.levels.empty()) return false;
        pointerMoved(m.screenX, m.screenY);
        return true;
    case K::Wheel:
        return !t.levels.empty();
    case K::Deactivate:
        return false;
    default:
        return false;
    }
}

// Counts popups on screen. A bar title held open without one is left out, though levelMenu still
// reports it at index 0.
int openLevelCount() {
    int n = 0;
    for (const Level &l : state().levels) n += l.window ? 1 : 0;
    return n;
}

ZTMenu *levelMenu(int level) {
    auto &ls = state().levels;
    return level >= 0 && size_t(level) < ls.size() ? ls[size_t(level)].menu : nullptr;
}

platform::Window *levelWindow(int level) {
    auto &ls = state().levels;
    return level >= 0 && size_t(level) < ls.size() ? ls[size_t(level)].window : nullptr;
}

int levelSelection(int level) {
    auto &ls = state().levels;
    return level >= 0 && size_t(level) < ls.size() ? ls[size_t(level)].selected : -1;
}

// The row's area relative to its window, inside the border: in a window 154 wide, x is 1 and the
// width 152. Bad indexes give an empty rectangle.
ZTRectT<long> levelRowRect(int level, int row) {
    auto &ls = state().levels;
    if (level < 0 || size_t(level) >= ls.size() || row < 0 || size_t(row) >= ls[size_t(level)].rows.size())
        return {0, 0, 0, 0};
    const Level &l = ls[size_t(level)];
    long h = (l.rows[size_t(row)]->flags & ZTMF_Separator) ? SeparatorHeight : rowHeight();
    return {Border, l.tops[size_t(row)], l.width - 2 * Border, h};
}

}  // namespace zt::menus

using namespace zt::menus;

void DisplayContextualMenuZT(ZTMenu *menu) {
    if (!ZTEnv || !menu) return;
    long x = 0, y = 0;
    zt::platform::pointerPosition(&x, &y);
    refreshShortcuts(menu);
    openContextual(menu, x, y);
}

void IgnoreContextualMenuEventZT(void) {
    if (ZTEnv) zt::gui::input().qualifiers &= ~ZTQ_ContextPending;
}
