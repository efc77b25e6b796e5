// The column grid of gadget widths and the standard gadget heights.
#include "gui/gadgets/gadget_metrics.h"

#include "gui/palettes/palette_internal.h"

namespace zt::gui {

// Works out gadget widths from the main monitor's width and the item gap, and gadget heights from
// the font cells. computeGrid lowers a trial width in steps of 4 until it divides evenly, for at
// most ten tries, and gadgetMetrics caches the result. resetGadgetMetrics only marks the cache
// invalid, so the next gadgetMetrics call refills the same object.
GadgetGrid computeGrid(long screenWidth, int32_t gap) {
    long s = screenWidth > 1600 ? 1600 : screenWidth;
    long g = gap;
    long t = ((s - 13 * g) / 14) * 3;
    t -= t % 4;
    for (int i = 0; i < 10; ++i) {
        if (t % 6 == 0 && (t + 2 * g) % 4 == 0 && ((t + 3 * g) / 3) * 14 + 13 * g < s) break;
        t -= 4;
    }
    // For width 1024 and gap 8, t falls from 192 to 168 and u is 208: three thirds of 64, or four
    // quarters of 46, fill it with their gaps.
    long u = t + 5 * g;
    long third = (u - 2 * g) / 3;
    long twoThirds = (2 * u - g) / 3;
    GadgetGrid grid{};
    grid.widths[ZTSizeStandard] = int32_t(third);
    grid.widths[ZTSizeSixth] = int32_t(t / 6);
    grid.widths[ZTSizeQuarter] = int32_t((u - 3 * g) / 4);
    grid.widths[ZTSizeThird] = int32_t(third);
    grid.widths[ZTSizeHalf] = int32_t((u - g) / 2);
    grid.widths[ZTSizeTwoThirds] = int32_t(twoThirds);
    grid.widths[ZTSizeFiveSixths] = int32_t(t / 6 + twoThirds + g);
    return grid;
}

namespace {

struct Cache {
    bool valid = false;
    GadgetMetrics metrics{};
};

Cache &cache() {
    static Cache c;
    return c;
}

}  // namespace

const GadgetMetrics &gadgetMetrics() {
    Cache &c = cache();
    if (!c.valid) {
        long width = mainMonitorWidth();
        if (ZTEnv && ZTEnv->multiDocument) width -= 2 * styleMetric(ZTSM_ScreenMargin);
        GadgetMetrics &m = c.metrics;
        m.grid = computeGrid(width, styleMetric(ZTSM_StdGap));
        m.font = wl::fontMetrics(wl::UIFont::Standard);
        m.small = wl::fontMetrics(wl::UIFont::Small);
        m.standardHeight = 7 * m.font.cellHeight / 4 - 1;
        m.smallHeight = 7 * m.small.cellHeight / 4 - 4;
        c.valid = true;
    }
    return c.metrics;
}

void resetGadgetMetrics() { cache().valid = false; }

}  // namespace zt::gui
