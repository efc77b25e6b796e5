// Layout of items inside groups and of groups inside palettes.
#ifndef ZT_GUI_LAYOUT_H
#define ZT_GUI_LAYOUT_H

#include "zt_gui.h"

namespace zt::gui {

inline bool collapsed(const ZTItem *item) {
    return (item->flags & (ZTIF_Hidden | ZTIF_Collapse)) == (ZTIF_Hidden | ZTIF_Collapse);
}
inline bool collapsed(const ZTGroup *group) {
    return (group->flags & (ZTGF_Hidden | ZTGF_Collapse)) == (ZTGF_Hidden | ZTGF_Collapse);
}

// An item's gaps to its reference for spare space sw, sh.
struct ItemGap {
    int32_t x, y;
    bool spread;  // one of the spread tags
};
ItemGap itemGap(const ZTItem *item, int32_t sw, int32_t sh);
// Reads an item's spacing and stretch tags into its record (once, when added).
void readItemSpacing(ZTItem *item);
enum : uint32_t { ItemSpread = 0x1 };

// Natural size of a group's block of items (unchanged when placement fails).
void measureGroup(ZTGroup *group);
// Final sizes and positions of a group's items inside its content rectangle.
void layoutGroupItems(ZTGroup *group);

}  // namespace zt::gui

#endif
