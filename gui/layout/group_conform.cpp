// Giving groups a common width or height.
#include <algorithm>
#include <vector>

#include "gui/palettes/palette_internal.h"

using namespace zt::gui;

namespace {

std::vector<ZTGroup *> listedGroups(ZTPalette *p, unsigned long id, va_list args) {
    std::vector<ZTGroup *> groups;
    // The list ends at an id of 0, which has to be passed as an unsigned long. Ids without a group
    // are dropped; the rest keep the caller's order, which mode 2 depends on.
    for (; id; id = va_arg(args, unsigned long))
        for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
            if (groupId(g) == uint16_t(id)) {
                groups.push_back(g);
                break;
            }
    return groups;
}

void conform(unsigned long mode, bool widths, unsigned long id, va_list args) {
    ZTPalette *p = ZTEnv ? ZTEnv->currentPalette : nullptr;
    if (!p) return;
    std::vector<ZTGroup *> groups = listedGroups(p, id, args);
    if (groups.empty()) return;
    // The sizes compared below come from this pass.
    layoutPalette(p, -1, -1);
    auto start = [widths](ZTGroup *g) { return long(widths ? g->rect.x : g->rect.y); };
    auto size = [widths](ZTGroup *g) { return long(widths ? g->rect.width : g->rect.height); };
    auto set = [widths](ZTGroup *g, long v) { (widths ? g->explicitWidth : g->explicitHeight) = int32_t(v); };
    if (mode == 1) {
        // Every listed group gets the largest size: 80 and 120 both become 120.
        long largest = 0;
        for (ZTGroup *g : groups) largest = std::max(largest, size(g));
        for (ZTGroup *g : groups) set(g, largest);
    } else if (mode == 2 && groups.size() > 1) {
        // The first group is made as long as the stretch the others cover, gaps included: groups
        // at 10 .. 60 and 70 .. 150 give it 140. Other modes, or a single group here, set nothing.
        long lo = start(groups[1]), hi = start(groups[1]) + size(groups[1]);
        for (size_t k = 2; k < groups.size(); ++k) {
            lo = std::min(lo, start(groups[k]));
            hi = std::max(hi, start(groups[k]) + size(groups[k]));
        }
        set(groups[0], hi - lo);
    }
}

}  // namespace

void ConformGroupWidthZT(unsigned long mode, unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    conform(mode, true, id, args);
    va_end(args);
}

void ConformGroupHeightZT(unsigned long mode, unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    conform(mode, false, id, args);
    va_end(args);
}
