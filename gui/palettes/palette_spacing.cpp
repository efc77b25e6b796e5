// A palette's margins, gap and content origin.
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

// Reduces a palette's tags to stored margins and a gap, then uses the margins to work out where
// its content starts. updateOrigins reads what readPaletteSpacing stored, so changed margins reach
// the origins once it runs again.
void readPaletteSpacing(ZTPalette *p) {
    bool embedded = p->flags & ZTPF_Embedded;
    long m = styleMetric(embedded ? ZTSM_EmbeddedPaletteMargin : ZTSM_PaletteMargin);
    long top = m, bottom = m, left = m, right = m;
    long gap = styleMetric(ZTSM_PlacementGap);
    TagItem *state = p->tags;
    // Tags apply in list order and later ones win: ZTLA_NoMargins followed by ZTLA_LeftMargin 5
    // leaves left at 5 and the rest at 0.
    while (TagItem *t = NextTagItem(&state)) {
        long v = long(t->data);
        switch (t->tag) {
        case ZTLA_Gap: gap = v; break;
        case ZTLA_NoGap: gap = 0; break;
        case ZTLA_Margins: top = bottom = left = right = v; break;
        case ZTLA_LeftMargin: left = v; break;
        case ZTLA_RightMargin: right = v; break;
        case ZTLA_TopMargin: top = v; break;
        case ZTLA_BottomMargin: bottom = v; break;
        case ZTLA_NoMargins: top = bottom = left = right = 0; break;
        default: break;
        }
    }
    // Added after the tags, so an embedded palette with ZTLA_NoMargins still gets margins of 1.
    // The gap does not grow.
    int grow = embedded ? 1 : 0;
    p->topMargin = uint16_t(top + grow);
    p->bottomMargin = uint16_t(bottom + grow);
    p->leftMargin = uint16_t(left + grow);
    p->rightMargin = uint16_t(right + grow);
    p->gap = int32_t(gap);
}

namespace {
bool hasTabStrip(ZTPalette *p) {
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
        if (g->flags & ZTGF_TabStrip) return true;
    return false;
}
}  // namespace

// A child's x and y count from its parent's content origin, so the parent is finished before the
// recursion: parent origin 10, x 5 and left margin 3 give 18.
void updateOrigins(ZTPalette *p) {
    if (p->parent) {
        p->originX = p->parent->originX + p->x + p->leftMargin;
        p->originY = p->parent->originY + p->y + p->topMargin;
    } else {
        p->originX = p->x + p->leftMargin;
        p->originY = p->y + p->topMargin + (hasTabStrip(p) ? wl::tabStripHeight() : 0);
    }
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) updateOrigins(c);
}

}  // namespace zt::gui
