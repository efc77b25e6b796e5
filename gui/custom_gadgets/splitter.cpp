// The splitter bar: dragging it gives the gadgets on one side the room it
// takes from the other, within their minimum sizes. A dotted outline shows
// where the bar goes while it is dragged.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Moves room between two lists of gadgets by dragging a bar or by arrow keys. A Splitter made at
// creation hangs on the item's customData until clean-up and carries the drag from press to
// release. While the mouse moves, only an outline is drawn over saved pixels; the layout changes
// on release. Both ways go through limit and then apply, which alters the gadgets' extra sizes and
// rebuilds the palette.
constexpr uint16_t CursorHorizontalBar = 1200;
constexpr uint16_t CursorVerticalBar = 1190;

// The sides are kept as ids and looked up at each use, so no gadget pointers are held between
// events. A positive movement enlarges side A and shrinks side B.
struct Splitter {
    std::vector<uint16_t> sideA, sideB;
    long pressX = 0, pressY = 0;
    bool pressed = false;
    bool outlined = false;
    long outlineX = 0, outlineY = 0;      // palette-content offset of the outline drawn
    std::vector<ZTRGB> under;              // the pixels under the outline
};

Splitter *splitterOf(ZTItem *item) {
    return item && item->customFunc == splitterFunction ? static_cast<Splitter *>(item->customData) : nullptr;
}

// Reads 32-bit words up to a zero, at most 4096 of them: {5, 6, 0} gives 5 and 6. A null list
// gives an empty side, which keeps the bar from moving.
std::vector<uint16_t> idsFrom(const void *data) {
    std::vector<uint16_t> ids;
    if (!data) return ids;
    for (auto *p = static_cast<const uint32_t *>(data); *p && ids.size() < 4096; ++p) ids.push_back(uint16_t(*p));
    return ids;
}

bool horizontal(const ZTItem *item) { return item->width > item->height; }

// The movement limited by the minimum sizes of both sides.
void limit(ZTItem *bar, const Splitter &s, long *dx, long *dy) {
    // The tightest gadget of each side sets the bound. If A is 120 wide with minimum 80 and B is
    // 90 with minimum 60, dx stays within -40 to 30, so -70 becomes -40. Ids not found in the
    // palette set no bound.
    ZTPalette *p = paletteOf(bar);
    for (uint16_t id : s.sideA)
        if (ZTItem *i = p ? FindItem2ZT(p, id) : nullptr) {
            *dx = std::max<long>(*dx, long(i->minWidth) - i->width);
            *dy = std::max<long>(*dy, long(i->minHeight) - i->height);
        }
    for (uint16_t id : s.sideB)
        if (ZTItem *i = p ? FindItem2ZT(p, id) : nullptr) {
            *dx = std::min<long>(*dx, long(i->width) - i->minWidth);
            *dy = std::min<long>(*dy, long(i->height) - i->minHeight);
        }
    // A bar wider than tall moves only up and down, any other only sideways.
    if (horizontal(bar))
        *dx = 0;
    else
        *dy = 0;
}

// The outline's pixels, in the palette's drawing coordinates, every second one.
template <class F>
void outlinePixels(ZTItem *bar, long ox, long oy, F &&fn) {
    long x0 = bar->group->content.x + bar->x + ox, y0 = bar->group->content.y + bar->y + oy;
    long x1 = x0 + bar->width - 1, y1 = y0 + bar->height - 1;
    for (long x = x0; x <= x1; x += 2) fn(x, y0), fn(x, y1);
    // Starts two rows down because the loop above already visited the corners. The visiting order
    // must stay fixed: saved colours are matched to pixels by position in the list alone.
    for (long y = y0 + 2; y < y1; y += 2) fn(x0, y), fn(x1, y);
}

void removeOutline(ZTItem *bar, Splitter &s) {
    if (!s.outlined) return;
    // Cleared before drawing begins, so the saved pixels are not tried again if no drawing context
    // is to be had.
    s.outlined = false;
    ZTDrawInfo *dc = DrawBeginZT(paletteOf(bar));
    if (!dc) return;
    size_t k = 0;
    outlinePixels(bar, s.outlineX, s.outlineY, [&](long x, long y) {
        if (k < s.under.size()) WritePixelZT(dc, x, y, &s.under[k++]);
    });
    DrawEndZT(dc);
}

void drawOutline(ZTItem *bar, Splitter &s, long dx, long dy) {
    // The old outline has to go first, or its white dots would be saved as background.
    removeOutline(bar, s);
    ZTDrawInfo *dc = DrawBeginZT(paletteOf(bar));
    if (!dc) return;
    s.under.clear();
    // All pixels are read before one is written. On a bar one pixel high the top and bottom edges
    // coincide, and a mixed pass would save white on the second read.
    outlinePixels(bar, dx, dy, [&](long x, long y) {
        ZTRGB c{};
        ReadPixelZT(dc, x, y, &c);
        s.under.push_back(c);
    });
    ZTRGB white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    outlinePixels(bar, dx, dy, [&](long x, long y) { WritePixelZT(dc, x, y, &white); });
    DrawEndZT(dc);
    s.outlined = true;
    s.outlineX = dx;
    s.outlineY = dy;
}

// Moves the bar's sides by the limited movement and lays the palette out again.
void apply(ZTItem *bar, const Splitter &s, long dx, long dy) {
    if (!dx && !dy) return;
    ZTPalette *p = paletteOf(bar);
    // A movement of 12 adds 12 to each gadget of side A and takes 12 from each of side B.
    for (uint16_t id : s.sideA)
        if (ZTItem *i = FindItem2ZT(p, id)) i->extraWidth += int32_t(dx), i->extraHeight += int32_t(dy);
    for (uint16_t id : s.sideB)
        if (ZTItem *i = FindItem2ZT(p, id)) i->extraWidth -= int32_t(dx), i->extraHeight -= int32_t(dy);
    RebuildPaletteZT(outermost(p));
}

void raiseBarEvent(ZTItem *bar, uint32_t qualifiers) {
    raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(bar), bar, qualifiers);
}

}  // namespace

int splitterFunction(ZTCustomEvent *e) {
    ZTItem *item = e->item;
    // Handled before the lookup below, since customData holds no Splitter yet. The id lists are
    // copied, so they need not outlive this call.
    if (e->kind == ZTCE_Create) {
        auto *s = new (std::nothrow) Splitter;
        if (!s) return 1;
        s->sideA = idsFrom(item->userData);
        s->sideB = idsFrom(item->customData2);
        item->customData = s;
        return 1;
    }
    Splitter *s = splitterOf(item);
    if (!s) return 1;
    bool disabled = item->flags & ZTIF_Disabled;
    switch (e->kind) {
    case ZTCE_CleanUp:
        // Detached before it is freed, so a later event finds null and returns early.
        item->customData = nullptr;
        delete s;
        return 1;
    case ZTCE_Sized:
        item->cursor = e->width > e->height ? CursorHorizontalBar : CursorVerticalBar;
        return 1;
    case ZTCE_Draw:
    case ZTCE_Update:
    case ZTCE_DrawDisabled: {
        if (e->kind == ZTCE_Update) {
            wl::repaintItem(item);
            return 1;
        }
        bool off = e->kind == ZTCE_DrawDisabled || disabled;
        ZTDrawInfo *dc = DrawBeginZT(item);
        if (!dc) return 1;
        fillArea(dc, 1, 1, item->width - 2, item->height - 2, gadgetColour(stylePen(10), off));
        (off ? DrawShineBorder2ZT : DrawShineBorderZT)(dc, 0, 0, item->width, item->height);
        DrawEndZT(dc);
        return 1;
    }
    case ZTCE_MouseDown:
        // With no press recorded, the moves and the release that follow are ignored.
        if (disabled || s->sideA.empty() || s->sideB.empty()) return 1;
        s->pressX = e->x;
        s->pressY = e->y;
        s->pressed = true;
        raiseBarEvent(item, ZTQ_FieldEntered);
        return 1;
    case ZTCE_MouseMove: {
        if (!s->pressed) return 1;
        // Measured from the press, not from the last event, so dragging beyond a limit and back
        // brings the outline back in step with the pointer.
        long dx = e->x - s->pressX, dy = e->y - s->pressY;
        limit(item, *s, &dx, &dy);
        drawOutline(item, *s, dx, dy);
        return 1;
    }
    case ZTCE_MouseUp: {
        if (!s->pressed) return 1;
        s->pressed = false;
        // Must come before apply: the outline is located from the bar's position, which the new
        // layout may change.
        removeOutline(item, *s);
        s->under.clear();
        s->under.shrink_to_fit();
        long dx = e->x - s->pressX, dy = e->y - s->pressY;
        limit(item, *s, &dx, &dy);
        apply(item, *s, dx, dy);
        // Raised even when nothing moved, to close the entry event of the press.
        if (ZTEnv) raiseBarEvent(item, ZTQ_FieldCommitted);
        return 1;
    }
    default: return 1;
    }
}

bool splitterKey(ZTItem *item, uint32_t code, uint32_t qualifiers) {
    Splitter *s = splitterOf(item);
    // Keys are refused during a drag, whose outline and start point rely on the bar staying put.
    if (!s || (item->flags & ZTIF_Disabled) || s->pressed || s->sideA.empty() || s->sideB.empty()) return false;
    long step = (qualifiers & ZTQ_Shift) ? 32 : 4;
    long dx = 0, dy = 0;
    switch (code) {
    case ZTKEY_Left: dx = -step; break;
    case ZTKEY_Right: dx = step; break;
    case ZTKEY_Up: dy = -step; break;
    case ZTKEY_Down: dy = step; break;
    default: return false;
    }
    limit(item, *s, &dx, &dy);
    // At a limit the key still counts as taken, but no event is raised.
    if (!dx && !dy) return true;
    apply(item, *s, dx, dy);
    if (ZTEnv) raiseBarEvent(item, ZTQ_FieldCommitted);
    return true;
}

}  // namespace zt::gui
