// The menu bar the menu tests walk: File, Edit with its Case submenu, View.
#ifndef ZT_TESTS_GUI_SAMPLE_MENU_BAR_H
#define ZT_TESTS_GUI_SAMPLE_MENU_BAR_H

#include "zt_gui.h"

namespace zt::test {

// Builds the three menus; `lastEditItem` adds the Edit menu's last item (202)
// and `gridTicked` starts View's Grid ticked. The caller makes the bar.
template <class AddItem>
void buildSampleMenus(AddItem lastEditItem, bool gridTicked) {
    InitMenuZT();
    AddMenuItemZT(101, "New", 1, TagDone);
    AddMenuItemZT(102, "", 0, ZTMN_Separator, 1UL, TagDone);
    AddMenuItemZT(103, "Quit", 2, TagDone);
    EndMenuZT(1, "File", TagDone);
    InitMenuZT();
    AddMenuItemZT(201, "Undo", 3, TagDone);
    InitMenuZT();
    AddMenuItemZT(211, "Upper", 4, TagDone);
    AddMenuItemZT(212, "Lower", 5, TagDone);
    EndMenuZT(210, "Case", TagDone);
    lastEditItem();
    EndMenuZT(2, "Edit", TagDone);
    InitMenuZT();
    AddMenuItemZT(301, "Grid", 7, ZTMN_Checkable, 1UL, ZTMN_Checked, gridTicked ? 1UL : 0UL, TagDone);
    EndMenuZT(3, "View", TagDone);
}

}  // namespace zt::test

#endif
