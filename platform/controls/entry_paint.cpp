// Painting of single-line entries: sunken field, text scrolled to the caret,
// the selection while focused, the blinking caret.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"

namespace zt::controls {

// Paints back to front: field and border, then, clipped to entryTextArea, the selection, the text
// over it and the caret last. It changes nothing in the entry and relies on the scrollX that
// editing left behind.
void paintEntry(const Entry &e, Painter &p) {
    if (e.bounds.empty()) return;
    bool disabled = !e.enabled;
    p.fillRect(e.bounds, look::fieldBackground(disabled));
    look::shineBorder(p, e.bounds, true, disabled);

    Rect area = entryTextArea(e);
    if (area.empty()) return;
    long lineHeight = p.lineHeight(e.font);
    long y = area.top + (area.height() - lineHeight) / 2;
    long x0 = area.left - e.scrollX;
    // Measured from the start of the text, as positionAt does, so the selection's edges and the
    // caret stand where a click would put them.
    auto widthTo = [&](size_t pos) { return pos ? p.textWidth(e.font, e.text.data(), pos) : 0; };

    p.pushClip(area);
    bool live = e.focused && e.enabled;
    if (live && e.caret != e.anchor) {
        size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
        p.fillRect(Rect{x0 + widthTo(a), y, x0 + widthTo(b), y + lineHeight}, look::selectionBackground(false));
    }
    if (!e.text.empty()) p.drawText(e.font, x0, y, e.text.data(), e.text.size(), look::text(disabled));
    if (live && e.caretOn) {
        long cx = x0 + widthTo(e.caret);
        p.fillRect(Rect{cx, y, cx + 1, y + lineHeight}, look::text(false));
    }
    p.popClip();
}

}  // namespace zt::controls
