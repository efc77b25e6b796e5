// What the menu modules share: the tree walk, the menu being built, the
// shortcut look-up, choosing an item, and the bar and popups on screen.
#ifndef ZT_GUI_MENUS_MENU_INTERNAL_H
#define ZT_GUI_MENUS_MENU_INTERNAL_H

#include <vector>

#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::menus {

// The bar list (the environment's menu list); null before InitZT.
List *barList();
// Items of a node, or the bar list for null.
inline List *itemsOf(ZTMenu *menu) { return menu ? &menu->items : barList(); }

// Depth-first search within a list and the items below it.
ZTMenu *findIn(List *where, unsigned long id);
// The first id from `base` used by no node of the list's tree.
long freeId(List *where, long base);
// The top-level node above a node (the node itself at the top).
ZTMenu *topOf(ZTMenu *menu);
// Frees a node and its subtree (already unlinked).
void freeTree(ZTMenu *menu);
// Forgets the menu being built (the tree is being freed).
void resetBuilding();

// Looks the shortcut of the node and every node below it up again.
void refreshShortcuts(ZTMenu *menu);
void refreshAllShortcuts();

// A node changed: the bar and open menus showing it are painted again.
void changed(ZTMenu *menu);
// A node is going away: open menus close when they show it.
void forgetting(ZTMenu *menu);

// Chooses a node: toggles a checkable one and delivers the menu event.
void choose(ZTMenu *menu);

// The bar and the open menus (menu_bar.cpp, menu_tracking.cpp).
bool barMade();
void destroyBar();
// The bar's height in the main window's client area, 0 when there is none.
long barHeight();
// Paints the bar into a drawing context opened on the main window.
void paintBar(ZTDrawInfo *dc, const ZTRectT<long> &rect);
// Opens a popup of `menu`'s items at a desktop point (contextual menus).
void openContextual(ZTMenu *menu, long x, long y);
// Opens a popup gadget's menu below it; a chosen item's id becomes its state.
bool openForGadget(ZTItem *item);
// An item or palette is going away: a menu open for it closes.
void forgetItem(ZTItem *item);
void forgetPalette(ZTPalette *palette);
// Closes every open menu.
void closeAll();
// Open menus lay their rows out again after a change (closing when they lost
// their node); closes them all when one of them shows `menu` or a node below it.
void closeAllIfStale();
void closeAllShowing(ZTMenu *menu);
// Whether a menu is open (the bar tracking or a popup shown).
bool tracking();
// Input while menus are open, or on the bar: true when the menus took it.
bool takeMessage(const platform::Message &m);

// Geometry, for painting and for tests that point at menus.
// A bar title's rectangle in the main window's client area (empty when none).
ZTRectT<long> barTitleRect(int index);
// The top-level nodes shown in the bar, in order.
std::vector<ZTMenu *> barMenus();
// Open menu levels, outermost first: their window and selected row (-1 none).
int openLevelCount();
ZTMenu *levelMenu(int level);
platform::Window *levelWindow(int level);
int levelSelection(int level);
// A row's rectangle in its level's window (client coordinates).
ZTRectT<long> levelRowRect(int level, int row);

}  // namespace zt::menus

#endif
