// Layout of items inside groups and of groups inside palettes.
#ifndef ZT_GUI_LAYOUT_H
#define ZT_GUI_LAYOUT_H

#include <cstddef>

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

// The items of one palette layout's groups: measure() gives each group the
// natural size of its block of items (unchanged when placement fails);
// layout() then gives the items their final sizes and positions inside the
// group's content rectangle, taking the groups in the order measured.
class ItemLayout {
public:
    ItemLayout();
    ~ItemLayout();
    ItemLayout(const ItemLayout &) = delete;
    ItemLayout &operator=(const ItemLayout &) = delete;
    void measure(ZTGroup *group);
    void layout(ZTGroup *group);

private:
    size_t groupsBase_, itemsBase_;
    size_t laidOut_ = 0;
};

}  // namespace zt::gui

#endif
