// Items inside a group: relative placement, measuring, stretching, alignment
#include <initializer_list>

// and spreading.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/layout/layout.h"
#include "gui/palettes/palette_internal.h"
#include "gui/palettes/placement.h"

namespace zt::gui {

void readItemSpacing(ZTItem *item) {
    int32_t gap = -1, percent = 0;
    bool spread = false;
    TagItem *state = item->tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->tag) {
        case ZTLA_GapStd:
        case ZTLA_SpreadStd:
            gap = -1;
            break;
        case ZTLA_GapWide:
        case ZTLA_SpreadWide:
            gap = styleMetric(ZTSM_WideGap);
            break;
        case ZTLA_GapLarge:
        case ZTLA_SpreadLarge:
            gap = styleMetric(ZTSM_LargeGap);
            break;
        case ZTLA_Gap:
        case ZTLA_Spread:
            gap = int32_t(tag->data);
            break;
        case ZTLA_NoGap:
            gap = 0;
            break;
        case ZTLA_GapPercent:
            percent = int32_t(tag->data);
            break;
        case ZTGA_StretchWidth:
            item->stretchPercent[0] = int32_t(tag->data);
            continue;
        case ZTGA_StretchHeight:
            item->stretchPercent[1] = int32_t(tag->data);
            continue;
        default:
            continue;
        }
        if (tag->tag >= ZTLA_SpreadStd && tag->tag <= ZTLA_Spread && (tag->tag & 1)) spread = true;
    }
    item->gap = gap;
    item->gapPercent = percent;
    item->spacing = spread ? uint32_t(ItemSpread) : 0u;
}

ItemGap itemGap(const ZTItem *item, int32_t sw, int32_t sh) {
    int32_t gap = item->gap < 0 ? styleMetric(ZTSM_StdGap) : item->gap;
    return {gap + sw * item->gapPercent / 100, gap + sh * item->gapPercent / 100, (item->spacing & ItemSpread) != 0};
}

namespace {

// First item of the group with each id, for references by id; built when
// the first reference by id is looked up.
class IdIndex {
public:
    explicit IdIndex(ZTGroup *group) : group_(group) {}
    ZTItem *find(uint16_t id) const {
        if (!built_) build();
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry &e, uint16_t v) { return e.id < v; });
        return it != entries_.end() && it->id == id ? it->item : nullptr;
    }

private:
    struct Entry {
        uint16_t id;
        ZTItem *item;
    };
    void build() const {
        entries_.clear();
        for (ZTItem *i = first<ZTItem>(group_->items); i; i = next(i)) entries_.push_back({itemId(i), i});
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry &a, const Entry &b) { return a.id < b.id; });
        built_ = true;
    }
    ZTGroup *group_;
    mutable bool built_ = false;
    static inline std::vector<Entry> entries_;  // reused: layout runs on the GUI thread only
};

ZTItem *referenceOf(const ZTItem *item, const IdIndex &index) {
    if (item->reference) return item->reference;
    return item->relativeId ? index.find(item->relativeId) : nullptr;
}

bool isScroller(const ZTItem *item) {
    return item->kind == ZTItemGadget && (item->type == ZTGadgetHScroller || item->type == ZTGadgetVScroller);
}

// A reference's left edge for rule 0: a scroller's leftmost part.
int32_t leftEdge(const ZTItem *r) {
    int32_t x = r->x;
    if (isScroller(r))
        for (const ZTItem *part : {r->leftLabel, r->rightLabel, r->aboveLabel, r->belowLabel})
            if (part && part->owner == r && part->x != ZTUnplaced) x = std::min(x, part->x);
    return x;
}

int32_t topEdge(const ZTItem *r) {
    int32_t y = r->y;
    if (isScroller(r))
        for (const ZTItem *part : {r->leftLabel, r->rightLabel, r->aboveLabel, r->belowLabel})
            if (part && part->owner == r && part->y != ZTUnplaced) y = std::min(y, part->y);
    return y;
}

// One axis of relative placement: positions and sizes along it, the gap's
// share, the labels on its low side (left, above) and high side (right,
// below), and the edge of a reference for rule 0.
struct Axis {
    int32_t ZTItem::*pos;
    int32_t ZTItem::*size;
    int32_t ItemGap::*gap;
    ZTItem *ZTItem::*lowLabel;
    ZTItem *ZTItem::*highLabel;
    int32_t (*edge)(const ZTItem *);
};
constexpr Axis XAxis{&ZTItem::x, &ZTItem::width, &ItemGap::x, &ZTItem::leftLabel, &ZTItem::rightLabel, leftEdge};
constexpr Axis YAxis{&ZTItem::y, &ZTItem::height, &ItemGap::y, &ZTItem::aboveLabel, &ZTItem::belowLabel, topEdge};

// Room a label beside an item takes along the axis: its size and its own gap.
int32_t labelSpan(const ZTItem *label, const ZTItem *self, const Axis &axis, int32_t sw, int32_t sh) {
    if (!label || label == self || collapsed(label)) return 0;
    return label->*axis.size + itemGap(label, sw, sh).*axis.gap;
}

// Places item i along one axis by its rule relative to r (rc: r is collapsed).
void placeOnAxis(ZTItem *i, const ZTItem *r, unsigned rule, bool rc, const ItemGap &gap, const Axis &axis,
                 int32_t sw, int32_t sh) {
    int32_t &pos = i->*axis.pos;
    switch (rule) {
    case 0:
        pos = (!r || i->placement == 0) ? 0 : (r->*axis.pos == ZTUnplaced ? ZTUnplaced : axis.edge(r));
        break;
    case 1:
        pos = rc ? r->*axis.pos
                 : r->*axis.pos - i->*axis.size - gap.*axis.gap - labelSpan(i->*axis.highLabel, i, axis, sw, sh) -
                       labelSpan(r->*axis.lowLabel, i, axis, sw, sh);
        break;
    case 2:
        pos = rc ? r->*axis.pos
                 : r->*axis.pos + r->*axis.size + gap.*axis.gap + labelSpan(i->*axis.lowLabel, i, axis, sw, sh) +
                       labelSpan(r->*axis.highLabel, i, axis, sw, sh);
        break;
    case 3:
    case 9:
    case 10:
        break;
    case 4:
        pos = r->*axis.pos;
        break;
    default:
        pos = rc ? r->*axis.pos
                 : int32_t(placeCoordinate(rule, r->*axis.pos, r->*axis.size, 0, 0, i->*axis.size, 0, r->*axis.pos));
        break;
    }
}

bool needsReference(unsigned rule) { return !(rule == 0 || containerRule(rule)); }

// Relative placement of every item; false when an item refers to a missing or
// unplaced item. Container-placed coordinates stay ZTUnplaced.
bool placeRelative(ZTGroup *group, int32_t sw, int32_t sh) {
    IdIndex index(group);
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) i->x = i->y = ZTUnplaced;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        ItemGap gap = itemGap(i, sw, sh);
        ZTItem *r = referenceOf(i, index);
        unsigned xr = xRule(i->placement), yr = yRule(i->placement);
        if (needsReference(xr) && (!r || r->x == ZTUnplaced)) return false;
        if (needsReference(yr) && (!r || r->y == ZTUnplaced)) return false;
        bool rc = r && collapsed(r);

        placeOnAxis(i, r, xr, rc, gap, XAxis, sw, sh);
        placeOnAxis(i, r, yr, rc, gap, YAxis, sw, sh);
        if (i->x != ZTUnplaced) i->x += i->xNudge;
        if (i->y != ZTUnplaced) i->y += i->yNudge;
    }

    int32_t minX = INT32_MAX, minY = INT32_MAX;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (i->x != ZTUnplaced) minX = std::min(minX, i->x);
        if (i->y != ZTUnplaced) minY = std::min(minY, i->y);
    }
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (i->x != ZTUnplaced) i->x -= minX;
        if (i->y != ZTUnplaced) i->y -= minY;
    }
    return true;
}

// Size of the block of items that take room; unplaced items raise it to their own size.
void blockSize(ZTGroup *group, int32_t *w, int32_t *h) {
    int32_t bw = 0, bh = 0;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (collapsed(i)) continue;
        bw = std::max(bw, i->x == ZTUnplaced ? i->width : i->x + i->width);
        bh = std::max(bh, i->y == ZTUnplaced ? i->height : i->y + i->height);
    }
    *w = int16_t(bw);
    *h = int16_t(bh);
}

// Places the coordinates relative placement left to the container, in a box of w x h.
void placeInContainer(ZTGroup *group, int32_t w, int32_t h) {
    IdIndex index(group);
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (i->x == ZTUnplaced) {
            unsigned xr = xRule(i->placement);
            if (containerRule(xr)) {
                i->x = int32_t(placeCoordinate(xr, 0, 0, 0, w, i->width, 0, 0)) + i->xNudge;
            } else {
                ZTItem *r = referenceOf(i, index);
                i->x = (r && r->x != ZTUnplaced ? r->x : 0) + i->xNudge;
            }
        }
        if (i->y == ZTUnplaced) {
            unsigned yr = yRule(i->placement);
            if (containerRule(yr)) {
                i->y = int32_t(placeCoordinate(yr, 0, 0, 0, h, i->height, 0, 0)) + i->yNudge;
            } else {
                ZTItem *r = referenceOf(i, index);
                i->y = (r && r->y != ZTUnplaced ? r->y : 0) + i->yNudge;
            }
        }
    }
}

// Stretched sizes: natural + extra + a percentage of the spare space, kept
// above the minimum; what a minimum takes is withdrawn from the items after it.
void stretchItems(ZTGroup *group, int32_t sw, int32_t sh) {
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        i->width = i->naturalWidth;
        i->height = i->naturalHeight;
        if (i->flags & ZTIF_StretchWidth) {
            int32_t p = i->stretchPercent[0];
            int32_t w = i->naturalWidth + i->extraWidth + sw * p / 100;
            if (w < i->minWidth) {
                if (p) sw -= (i->minWidth - w) * 100 / p;
                w = i->minWidth;
            }
            i->width = w;
        }
        if (i->flags & ZTIF_StretchHeight) {
            int32_t p = i->stretchPercent[1];
            int32_t h = i->naturalHeight + i->extraHeight + sh * p / 100;
            if (h < i->minHeight) {
                if (p) sh -= (i->minHeight - h) * 100 / p;
                h = i->minHeight;
            }
            i->height = h;
        }
    }
}

int32_t alignOffset(unsigned rule, int32_t space) {
    switch (rule) {
    case 3: return space / 2;
    case 6:
    case 10: return space;
    default: return 0;
    }
}

// Moves the placed items by the block alignment or by the spread shares.
void alignAndSpread(ZTGroup *group, int32_t bw, int32_t bh) {
    uint16_t align = uint16_t(GetTagDataZT(ZTGR_ItemAlign, 0x0404, group->tags));
    int32_t spaceX = group->content.width - bw, spaceY = group->content.height - bh;
    int32_t offX = alignOffset(xRule(align), spaceX), offY = alignOffset(yRule(align), spaceY);

    int n = 0;
    bool horizontal = false, vertical = false;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (collapsed(i) || !itemGap(i, 0, 0).spread) continue;
        ++n;
        unsigned xr = xRule(i->placement), yr = yRule(i->placement);
        if (xr == 1 || xr == 2) horizontal = true;
        if (yr == 1 || yr == 2) vertical = true;
    }
    if (horizontal && vertical) return;  // spreading both ways is not laid out further

    int32_t shareX = n ? spaceX / n : 0, shareY = n ? spaceY / n : 0;
    int32_t runX = 0, runY = 0;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if (n && !collapsed(i) && itemGap(i, 0, 0).spread) {
            if (xRule(i->placement) == 2) runX += shareX;
            if (yRule(i->placement) == 2) runY += shareY;
        }
        if (i->x != ZTUnplaced) i->x += horizontal ? runX : offX;
        if (i->y != ZTUnplaced) i->y += vertical ? runY : offY;
    }
}

// The passes over a group read fields from all over its item records: the
// first pass asks for every line of each record at once, so that a large
// palette's records, which do not stay in the cache between layouts, arrive
// together instead of one line at a time in later passes.
void fetchRecord(const ZTItem *i) {
    uintptr_t at = reinterpret_cast<uintptr_t>(i);
    for (uintptr_t line = at & ~uintptr_t(63); line < at + sizeof(ZTItem); line += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(line), 1);
}

// Item rectangles from before a placement attempt, put back when it fails so
// that no item is left unplaced.
class SavedGeometry {
public:
    explicit SavedGeometry(ZTGroup *group) : group_(group) {
        rects_.clear();
        for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
            fetchRecord(i);
            rects_.push_back({i->x, i->y, i->width, i->height});
        }
    }
    void restore() {
        size_t k = 0;
        for (ZTItem *i = first<ZTItem>(group_->items); i; i = next(i), ++k) {
            i->x = rects_[k].x;
            i->y = rects_[k].y;
            i->width = rects_[k].width;
            i->height = rects_[k].height;
        }
    }

private:
    ZTGroup *group_;
    static inline std::vector<ZTRectT<int32_t>> rects_;  // reused, as the id index
};

// Natural size of a group's block of items (unchanged when placement fails);
// false when the items were left as they were.
bool measureItems(ZTGroup *group) {
    if ((group->flags & ZTGF_Empty) || List_Empty(&group->items)) {
        group->naturalWidth = group->naturalHeight = 0;
        return false;
    }
    SavedGeometry saved(group);
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        i->width = i->naturalWidth;
        i->height = i->naturalHeight;
    }
    if (!placeRelative(group, 0, 0)) {
        saved.restore();
        if (group->naturalWidth < 0) group->naturalWidth = group->naturalHeight = 0;
        return false;
    }
    int32_t w, h;
    blockSize(group, &w, &h);
    placeInContainer(group, w, h);
    group->naturalWidth = w;
    group->naturalHeight = h;
    return true;
}

void layoutItems(ZTGroup *group) {
    SavedGeometry saved(group);

    int32_t sw = int16_t(group->content.width - std::max(group->naturalWidth, 0));
    int32_t sh = int16_t(group->content.height - std::max(group->naturalHeight, 0));
    stretchItems(group, sw, sh);
    if (!placeRelative(group, sw, sh)) {
        saved.restore();
        return;
    }
    int32_t bw, bh;
    blockSize(group, &bw, &bh);
    alignAndSpread(group, bw, bh);
    placeInContainer(group, group->content.width, group->content.height);

    ZTPalette *p = group->palette;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        ZTRectT<int32_t> abs{p->originX + group->content.x + i->x, p->originY + group->content.y + i->y,
                             i->width, i->height};
        if (abs.x != i->previous.x || abs.y != i->previous.y || abs.width != i->previous.width ||
            abs.height != i->previous.height)
            i->flags |= ZTIF_Recreate;
        i->previous = abs;
    }
}

bool inGroup(const ZTItem *item, const ZTGroup *group) { return !item || item->group == group; }

// Whether the final layout of the group's items depends only on their own
// sizes and references: nothing stretches, spreads, takes a share of the
// spare space as its gap or is placed against the container, and every
// reference and label is an item of the group. The final placement then
// repeats the measuring one (even in failing), and only the rectangles on
// screen remain to be worked out.
bool placedByMeasuring(ZTGroup *group) {
    if (group->flags & (ZTGF_TabStrip | ZTGF_Empty)) return false;
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
        if ((i->flags & (ZTIF_StretchWidth | ZTIF_StretchHeight)) || i->gapPercent || (i->spacing & ItemSpread) ||
            containerRule(xRule(i->placement)) || containerRule(yRule(i->placement)))
            return false;
        if (!inGroup(i->reference, group) || !inGroup(i->leftLabel, group) || !inGroup(i->rightLabel, group) ||
            !inGroup(i->aboveLabel, group) || !inGroup(i->belowLabel, group))
            return false;
    }
    return true;
}

// The block alignment moves nothing.
bool alignedAtOrigin(const ZTGroup *group) {
    uint16_t align = uint16_t(GetTagDataZT(ZTGR_ItemAlign, 0x0404, group->tags));
    auto still = [](unsigned rule) { return rule != 3 && rule != 6 && rule != 10; };
    return still(xRule(align)) && still(yRule(align));
}

// An item whose final rectangle inside its group is known from measuring,
// with the rectangle it had on screen.
struct PlacedItem {
    ZTItem *item;
    ZTRectT<int32_t> rect, previous;
};

struct MeasuredGroup {
    ZTGroup *group;
    bool placed;        // the final placement repeats the measuring one
    size_t begin, end;  // its items in placedItems (none when placement failed)
};

// What the layouts in progress learnt from measuring (a nested palette's
// layout ends before its parent measures), kept with its room from one
// layout to the next: a large palette's item records do not stay in the
// cache between measuring and final layout, and those of groups placed by
// measuring are then touched again only where their rectangle on screen
// changed.
std::vector<MeasuredGroup> measuredGroups;  // layout runs on the GUI thread only
std::vector<PlacedItem> placedItems;
size_t groupsTop = 0, itemsTop = 0;

}  // namespace

ItemLayout::ItemLayout() : groupsBase_(groupsTop), itemsBase_(itemsTop) {}

ItemLayout::~ItemLayout() {
    groupsTop = groupsBase_;
    itemsTop = itemsBase_;
}

void ItemLayout::measure(ZTGroup *group) {
    bool placed = measureItems(group);
    MeasuredGroup m{group, placedByMeasuring(group), itemsTop, itemsTop};
    if (m.placed && placed) {
        for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) {
            if (itemsTop == placedItems.size()) placedItems.emplace_back();
            placedItems[itemsTop++] = {i, {i->x, i->y, i->width, i->height}, i->previous};
        }
        m.end = itemsTop;
    }
    if (groupsTop == measuredGroups.size()) measuredGroups.emplace_back();
    measuredGroups[groupsTop++] = m;
}

void ItemLayout::layout(ZTGroup *group) {
    size_t k = groupsBase_ + laidOut_++;
    const MeasuredGroup *m = k < groupsTop && measuredGroups[k].group == group ? &measuredGroups[k] : nullptr;
    if (!m || !m->placed || !alignedAtOrigin(group)) {
        layoutItems(group);
        return;
    }
    ZTPalette *p = group->palette;
    int32_t dx = p->originX + group->content.x, dy = p->originY + group->content.y;
    for (size_t n = m->begin; n < m->end; ++n) {
        const PlacedItem &e = placedItems[n];
        ZTRectT<int32_t> abs{dx + e.rect.x, dy + e.rect.y, e.rect.width, e.rect.height};
        if (abs.x != e.previous.x || abs.y != e.previous.y || abs.width != e.previous.width ||
            abs.height != e.previous.height) {
            e.item->flags |= ZTIF_Recreate;
            e.item->previous = abs;
        }
    }
}

}  // namespace zt::gui
