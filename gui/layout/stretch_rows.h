// Rows and columns of the stretch step: for each stretchable group, how many
// stretchable groups share its row and how far the row reaches.
#ifndef ZT_GUI_STRETCH_ROWS_H
#define ZT_GUI_STRETCH_ROWS_H

#include <vector>

namespace zt::gui {

// A group seen along one axis: its extent lo..hi (inclusive; empty when hi <
// lo) across the stretch direction, and its far edge (position + size) along it.
struct StretchExtent {
    long lo, hi;
    long far;
    bool stretches;
};

struct StretchRow {
    int count;  // stretchable groups in the row, the group itself included
    long far;   // the row's far edge
};

// The row of a stretchable group G is every group whose extent holds G's lo or
// G's hi, and G itself. Answers for the stretchable entries; the others are
// left {0, 0}. O(n log n).
std::vector<StretchRow> stretchRows(const std::vector<StretchExtent> &groups);

}  // namespace zt::gui

#endif
