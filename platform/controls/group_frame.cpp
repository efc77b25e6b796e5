// Group frames: an etched rectangle with the title set into its top edge.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"
#include "zt_foundation.h"

namespace zt::controls {

void paintGroupFrame(const GroupFrame &f, Painter &p) {
    if (f.bounds.width() < 4 || f.bounds.height() < 4) return;
    bool disabled = !f.enabled;
    long lineHeight = p.lineHeight(f.font);
    long top = f.bounds.top + (f.title.empty() ? 0 : std::min(lineHeight / 2, f.bounds.height() - 3));
    uint32_t dark = look::colour(ZTPenBase + 5, disabled), light = look::colour(ZTPenBase + 4, disabled);
    // Etched: a dark line with a light one one pixel below and right of it.
    look::frame(p, Rect{f.bounds.left + 1, top + 1, f.bounds.right, f.bounds.bottom}, light);
    look::frame(p, Rect{f.bounds.left, top, f.bounds.right - 1, f.bounds.bottom - 1}, dark);
    if (f.title.empty()) return;
    long x = f.bounds.left + 8;
    long w = p.textWidth(f.font, f.title.data(), f.title.size());
    Rect gap = intersect(Rect{x - 2, f.bounds.top, x + w + 2, top + 2}, f.bounds);
    p.fillRect(gap, look::windowBackground(false));
    Rect textRow = intersect(Rect{x, f.bounds.top, f.bounds.right - 2, f.bounds.top + lineHeight}, f.bounds);
    look::textInRow(p, f.font, textRow, x, f.title, look::text(disabled));
}

}  // namespace zt::controls
