// Standard gadget widths (the column grid) and heights.
#ifndef ZT_GUI_GADGET_METRICS_H
#define ZT_GUI_GADGET_METRICS_H

#include "gui/windows/window_layer.h"

namespace zt::gui {

// Widths of the seven gadget sizes, indexed by ZTGadgetSize.
struct GadgetGrid {
    int32_t widths[7];
};

// The grid for a screen width and item gap: 14 columns, so that k gadgets of
// the 1/k size and their gaps fill the same width.
GadgetGrid computeGrid(long screenWidth, int32_t gap);

struct GadgetMetrics {
    GadgetGrid grid;
    int32_t standardHeight;  // 7 * cell height / 4 - 1
    int32_t smallHeight;     // 7 * small cell height / 4 - 4
    wl::FontMetrics font;
    wl::FontMetrics small;
};

// The metrics of the running library, computed on first use.
const GadgetMetrics &gadgetMetrics();
// Forgets them (the library stopped, or the monitor layout changed).
void resetGadgetMetrics();

}  // namespace zt::gui

#endif
