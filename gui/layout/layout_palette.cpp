// Groups inside a palette: two passes (natural, final), stretching,
// normalisation and the palette's size.
#include <algorithm>
#include <vector>

#include "gui/layout/layout.h"
#include "gui/layout/stretch_rows.h"
#include "gui/palettes/palette_internal.h"
#include "gui/palettes/placement.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Running bounding box, each axis inclusive and possibly still empty.
struct Box {
    // The inclusive range 0..-1 is the empty form: right() is -1 and width() is 0, so arithmetic
    // such as hi - lo + 1 needs no special case.
    long lo[2] = {0, 0};
    long hi[2] = {-1, -1};
    bool empty[2] = {true, true};

    // The first interval replaces the defaults instead of merging with them; otherwise coordinate
    // 0 would be part of every box. The axes keep separate empty flags because a palette may be
    // given a requested size on one axis only.
    void growAxis(int axis, long from, long to) {
        if (empty[axis]) {
            lo[axis] = from;
            hi[axis] = to;
            empty[axis] = false;
        } else {
            lo[axis] = std::min(lo[axis], from);
            hi[axis] = std::max(hi[axis], to);
        }
    }
    // A zero size gives an interval ending one before its start, yet still marks the axis as used.
    // Growing 10..19 by x = 5, w = 0 merges 5..4, so the box becomes 5..19.
    void grow(long x, long y, long w, long h) {
        growAxis(0, x, x + w - 1);
        growAxis(1, y, y + h - 1);
    }
    long left() const { return empty[0] ? 0 : lo[0]; }
    long right() const { return empty[0] ? -1 : hi[0]; }
    long top() const { return empty[1] ? 0 : lo[1]; }
    long bottom() const { return empty[1] ? -1 : hi[1]; }
    long width() const { return empty[0] ? 0 : hi[0] - lo[0] + 1; }
    long height() const { return empty[1] ? 0 : hi[1] - lo[1] + 1; }
};

// What a group's tags ask of the layout.
struct GroupSpec {
    int32_t gap = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    // Fill takes over the content extent, while stretch adds the extra computed by stretchStep to
    // the group's own size.
    bool fillW = false, fillH = false, stretchW = false, stretchH = false;
    int32_t xOffset = 0, yOffset = 0;
    // Percentages of the spare space, which is zero in the natural pass and on an axis without a
    // requested size.
    int32_t widthPercent = 0, heightPercent = 0;
    int32_t gapPercent = 0, gapShare = 0;
    // These point into the group's own tag list; the data of each tag is the id of the group to
    // align with.
    TagItem *alignLeft = nullptr, *alignRight = nullptr, *alignTop = nullptr, *alignBottom = nullptr;
};

GroupSpec readGroupSpec(const ZTGroup *g, bool embedded) {
    GroupSpec s;
    s.gap = styleMetric(embedded ? ZTSM_EmbeddedGroupGap : ZTSM_GroupGap);
    int32_t m = styleMetric(embedded ? ZTSM_EmbeddedGroupMargin : ZTSM_GroupMargin);
    s.left = s.right = s.top = s.bottom = m;
    // Tags apply in list order and later ones overwrite earlier ones. A general margin of 4
    // followed by a left margin of 10 gives 10 on the left and 4 elsewhere; in the opposite order
    // all four are 4.
    TagItem *state = g->tags;
    while (TagItem *t = NextTagItem(&state)) {
        int32_t v = int32_t(t->data);
        switch (t->tag) {
        case ZTLA_Gap: s.gap = v; break;
        case ZTLA_NoGap: s.gap = 0; break;
        case ZTLA_GapPercent: s.gapPercent = v; break;
        case ZTLA_GapShare: s.gapShare = v; break;
        case ZTLA_Margins: s.left = s.right = s.top = s.bottom = v; break;
        case ZTLA_LeftMargin: s.left = v; break;
        case ZTLA_RightMargin: s.right = v; break;
        case ZTLA_TopMargin: s.top = v; break;
        case ZTLA_BottomMargin: s.bottom = v; break;
        case ZTLA_NoMargins: s.left = s.right = s.top = s.bottom = 0; break;
        case ZTGR_FillWidth: s.fillW = true; break;
        case ZTGR_FillHeight: s.fillH = true; break;
        case ZTGR_StretchWidth: s.stretchW = true; break;
        case ZTGR_StretchHeight: s.stretchH = true; break;
        case ZTGR_Stretch: s.stretchW = s.stretchH = true; break;
        case ZTGR_XOffset: s.xOffset = v; break;
        case ZTGR_YOffset: s.yOffset = v; break;
        case ZTGR_WidthPercent: s.widthPercent = v; break;
        case ZTGR_HeightPercent: s.heightPercent = v; break;
        case ZTGR_AlignLeft: s.alignLeft = t; break;
        case ZTGR_AlignRight: s.alignRight = t; break;
        case ZTGR_AlignTop: s.alignTop = t; break;
        case ZTGR_AlignBottom: s.alignBottom = t; break;
        default: break;
        }
    }
    // Stretch wins over fill on the same axis, since filling would replace the width that
    // stretching is meant to enlarge and would also move the group's starting position.
    if (s.stretchW) s.fillW = false;
    if (s.stretchH) s.fillH = false;
    return s;
}

// The first group of the palette with each id, for references by id.
class GroupIds {
public:
    explicit GroupIds(ZTPalette *p) {
        for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) entries_.push_back({groupId(g), g});
        // Stability keeps groups with equal ids in palette order, so that lower_bound in find()
        // lands on the first of them.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry &a, const Entry &b) { return a.id < b.id; });
    }
    ZTGroup *find(uint16_t id) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry &e, uint16_t v) { return e.id < v; });
        return it != entries_.end() && it->id == id ? it->group : nullptr;
    }

private:
    struct Entry {
        uint16_t id;
        ZTGroup *group;
    };
    std::vector<Entry> entries_;
};

// A direct pointer takes precedence over the id, and a relativeId of 0 means no reference. The
// result may be null or the group itself; placeGroups treats both as having no reference.
ZTGroup *referenceOf(const GroupIds &ids, const ZTGroup *g) {
    if (g->reference) return g->reference;
    return g->relativeId ? ids.find(g->relativeId) : nullptr;
}

bool laidOut(const ZTGroup *g) { return !(g->flags & ZTGF_TabStrip); }

// One coordinate of a group: container lo..hi inclusive, reference r (may be null).
long groupCoordinate(unsigned rule, const ZTRectT<int32_t> *r, bool rCollapsed, int axis, long lo, long hi,
                     long size, long gap, long current) {
    // Rules 3, 9 and 10 look only at the container. With 0..99 and size 20 they give 40 (centred),
    // 0 (near edge) and 80 (far edge).
    if (rule == 7 || rule == 8) rule = 0;
    switch (rule) {
    case 3: return lo + (hi - lo - size + 1) / 2;
    case 9: return lo;
    case 10: return hi - size + 1;
    default: break;
    }
    // Without a reference, rules 4 and 6 fall back to the container's near and far edge; the
    // remaining rules leave the coordinate as it was.
    if (!r) {
        if (rule == 4) return lo;
        if (rule == 6) return hi - size + 1;
        return current;
    }
    long rPos = axis ? r->y : r->x;
    long rSize = axis ? r->height : r->width;
    // A collapsed reference takes up no room: the group lands on its position, without gap or
    // size, so a chain of groups closes up over it.
    if (rCollapsed && (rule == 1 || rule == 2 || rule == 5 || rule == 6)) return rPos;
    // With a reference at 50 of size 30, a group of size 20 and a gap of 4, rule 1 gives 26, rule
    // 2 gives 84, rule 5 gives 55 and rule 6 gives 60.
    switch (rule) {
    case 0: return rPos;
    case 1: return rPos - size - gap;
    case 2: return rPos + rSize + gap;
    case 4: return rPos;
    case 5: return rPos + (rSize - size) / 2;
    case 6: return rPos + rSize - size;
    default: return current;
    }
}

// Spare space and the content box of the final pass.
struct FinalFrame {
    // All in palette content coordinates, before normalisation. Spare is the requested content
    // size less the natural size and goes negative when the request is smaller, which makes the
    // percentages shrink groups.
    long contentWidth = 0, contentHeight = 0;
    long contentLeft = 0, contentTop = 0;
    long spareWidth = 0, spareHeight = 0;
};

// One pass over the groups; the box starts as `start`.
Box placeGroups(ZTPalette *p, Box box, bool final, const FinalFrame &ff) {
    bool embedded = p->flags & ZTPF_Embedded;
    int shares = 0;
    GroupIds ids(p);
    // List order matters: a reference earlier in the list already has its rectangle from this
    // pass, a later one still has its older rectangle. The container is the box grown so far, not
    // the finished one.
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (!laidOut(g)) continue;
        GroupSpec s = readGroupSpec(g, embedded);
        // An explicit size already includes the margins, while a natural size gets them added. A
        // negative explicit size means none is set.
        long w = g->explicitWidth >= 0 ? g->explicitWidth : std::max(g->naturalWidth, 0) + s.left + s.right;
        long h = g->explicitHeight >= 0 ? g->explicitHeight : std::max(g->naturalHeight, 0) + s.top + s.bottom;
        long gap = s.gap;
        if (final) {
            // Order counts here: fill replaces even an explicit size, then stretch and percentages
            // add to the result. With 200 spare, 25 percent adds 50.
            if (s.fillW) w = ff.contentWidth;
            if (s.fillH) h = ff.contentHeight;
            if (s.stretchW) w += g->stretchWidth;
            if (s.stretchH) h += g->stretchHeight;
            w += ff.spareWidth * s.widthPercent / 100;
            h += ff.spareHeight * s.heightPercent / 100;
            // There is one gap for both axes, so vertical placement also uses a gap widened from
            // spare width.
            if (s.gapPercent) gap += ff.spareWidth * s.gapPercent / 100;
            if (s.gapShare > 0) {
                // The last share takes what rounding left over. With 100 spare and a share of 33,
                // count is 3 and the gaps grow by 33, 33 and 100 - 2 * 33 = 34. The counter runs
                // over the whole palette, not per row.
                long share = ff.spareWidth * s.gapShare / 100;
                long count = 100 / s.gapShare;
                if (shares + 1 == count) share = ff.spareWidth - (count - 1) * share;
                gap += share;
                ++shares;
            }
        }

        long x = g->rect.x, y = g->rect.y;
        if (g->placement == 0) {
            x = y = 0;
        } else {
            // This is only the starting coordinate; it survives when the placement rule returns
            // the current value, and is replaced otherwise.
            if (final && s.fillW) x = ff.contentLeft;
            if (final && s.fillH) y = ff.contentTop;
            ZTGroup *r = referenceOf(ids, g);
            const ZTRectT<int32_t> *rr = r && r != g ? &r->rect : nullptr;
            bool rc = rr && collapsed(r);
            x = groupCoordinate(xRule(g->placement), rr, rc, 0, box.left(), box.right(), w, gap, x);
            y = groupCoordinate(yRule(g->placement), rr, rc, 1, box.top(), box.bottom(), h, gap, y);
        }

        if (final) {
            auto aligned = [&ids](TagItem *t) { return t ? ids.find(uint16_t(t->data)) : nullptr; };
            // Alignment resizes the group, so an explicit size on the axis switches it off. An id
            // that matches no group changes nothing.
            if (g->explicitWidth < 0) {
                if (ZTGroup *a = aligned(s.alignLeft)) {
                    // The right edge stays put while the left one moves: x 30, w 50 aligned to 10
                    // becomes x 10, w 70. Right alignment must follow, because it measures from
                    // the new x.
                    w += x - a->rect.x;
                    x = a->rect.x;
                }
                if (ZTGroup *a = aligned(s.alignRight)) w = a->rect.x + a->rect.width - x;
            }
            if (g->explicitHeight < 0) {
                if (ZTGroup *a = aligned(s.alignTop)) {
                    h += y - a->rect.y;
                    y = a->rect.y;
                }
                if (ZTGroup *a = aligned(s.alignBottom)) h = a->rect.y + a->rect.height - y;
            }
        }

        // Offsets come after alignment, so they shift the finished rectangle without changing its
        // size.
        x += s.xOffset;
        y += s.yOffset;
        g->rect = {int32_t(x), int32_t(y), int32_t(w), int32_t(h)};
        g->content = {int32_t(x + s.left), int32_t(y + s.top), int32_t(w - s.left - s.right),
                      int32_t(h - s.top - s.bottom)};
        // Collapsed groups still get a rectangle, because others may refer to them, but they add
        // nothing to the palette's size.
        if (!collapsed(g)) box.grow(x, y, w, h);
    }
    return box;
}

bool stretchable(const ZTGroup *g, bool width) {
    TagItem *state = g->tags;
    while (TagItem *t = NextTagItem(&state))
        if (t->tag == ZTGR_Stretch || t->tag == (width ? ZTGR_StretchWidth : ZTGR_StretchHeight)) return true;
    return false;
}

// Extra width (height) of stretchable groups, from the natural pass.
void stretchStep(ZTPalette *p, const Box &natural, const FinalFrame &ff) {
    std::vector<ZTGroup *> groups;
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        // Reset before filtering, so that a group which is now collapsed or no longer stretchable
        // keeps no extra from an earlier layout.
        g->stretchCount = 0;
        g->stretchWidth = g->stretchHeight = 0;
        if (laidOut(g) && !collapsed(g)) groups.push_back(g);
    }
    std::vector<StretchExtent> extents(groups.size());
    for (int axis = 0; axis < 2; ++axis) {
        // The row (axis 0) or column (axis 1): groups whose extent across
        // the stretch direction holds g's leading or trailing edge.
        bool any = false;
        for (size_t k = 0; k < groups.size(); ++k) {
            const ZTRectT<int32_t> &r = groups[k]->rect;
            long lo = axis ? r.x : r.y;
            long hi = lo + (axis ? r.width : r.height) - 1;
            // One past the trailing edge, in the same terms as start + size below.
            long far = axis ? long(r.y) + r.height : long(r.x) + r.width;
            extents[k] = {lo, hi, far, stretchable(groups[k], axis == 0)};
            any |= extents[k].stretches;
        }
        if (!any) continue;
        std::vector<StretchRow> rows = stretchRows(extents);
        long start = axis ? natural.top() : natural.left();
        long size = axis ? natural.height() : natural.width();
        for (size_t k = 0; k < groups.size(); ++k) {
            if (!extents[k].stretches) continue;
            // The lower bound of 1 keeps both divisions below valid.
            int n = std::max(rows[k].count, 1);
            // Two parts are shared by the n stretching groups: the room between the row's end and
            // the natural box, and the spare space. With the row ending at 80, a box of 0..99, n =
            // 2 and 40 spare, each gets 10 + 20 = 30. Division remainders are not handed out.
            long extra = rows[k].far < start + size ? (start + size - rows[k].far) / n : 0;
            extra += (axis ? ff.spareHeight : ff.spareWidth) / n;
            groups[k]->stretchCount = n;
            (axis ? groups[k]->stretchHeight : groups[k]->stretchWidth) = int32_t(extra);
        }
    }
}

// Nested palettes are laid out first and placed by the placement word of
// their own tags (default: the parent's content origin) among their siblings.
Box layoutNested(ZTPalette *p) {
    Box box;
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) {
        // Recursion comes first because placing the child needs its finished width and height.
        layoutPalette(c, c->requestedWidth, c->requestedHeight);
        uint16_t placement = uint16_t(GetTagDataZT(ZTPA_Placement, 0, c->tags));
        long x = 0, y = 0;
        if (placement) {
            ZTPalette *r = nullptr;
            // The search stops at c, since only earlier siblings have been placed in this run. If
            // several share the id, the last of them is used, unlike groups, where the first wins.
            if (uint16_t rid = uint16_t(GetTagDataZT(ZTPA_RelativeTo, 0, c->tags)))
                for (ZTPalette *o = first<ZTPalette>(p->children); o && o != c; o = next(o))
                    if (paletteId(o) == rid) r = o;
            ZTRectT<int32_t> rr{};
            if (r) rr = {r->x, r->y, r->width, r->height};
            x = groupCoordinate(xRule(placement), r ? &rr : nullptr, false, 0, box.left(), box.right(), c->width,
                                p->gap, 0);
            y = groupCoordinate(yRule(placement), r ? &rr : nullptr, false, 1, box.top(), box.bottom(),
                                c->height, p->gap, 0);
        }
        TagItem *t;
        // An explicit coordinate overrides the placement result, and the X and Y tags win over
        // Left and Top. The offsets are then added in either case.
        if ((t = FindTagItem(ZTPA_X, c->tags)) || (t = FindTagItem(ZTPA_Left, c->tags))) x = long(t->data);
        if ((t = FindTagItem(ZTPA_Y, c->tags)) || (t = FindTagItem(ZTPA_Top, c->tags))) y = long(t->data);
        x += long(GetTagDataZT(ZTPA_XOffset, 0, c->tags));
        y += long(GetTagDataZT(ZTPA_YOffset, 0, c->tags));
        c->x = int32_t(x);
        c->y = int32_t(y);
        box.grow(x, y, c->width, c->height);
    }
    return box;
}

}  // namespace

// A requested size of -1 leaves that axis at its natural size. Requests include the palette's
// margins, which are taken off to get the content size.
void layoutPalette(ZTPalette *p, long requestedWidth, long requestedHeight) {
    readPaletteSpacing(p);
    Box start = layoutNested(p);

    // The same object measures the groups before the passes and lays out their items at the end,
    // so it has to live through the whole function.
    ItemLayout items;
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        items.measure(g);
        // Saved before either pass overwrites rect; it is what the change test after normalisation
        // compares against.
        g->previous = g->rect;
    }

    Box natural = placeGroups(p, start, false, FinalFrame{});

    FinalFrame ff;
    ff.contentWidth = natural.width();
    ff.contentHeight = natural.height();
    ff.contentLeft = natural.left();
    ff.contentTop = natural.top();
    // The final box restarts from the nested palettes rather than from the natural box, so natural
    // extents of groups don't count towards the final size.
    Box box = start;
    if (requestedWidth != -1) {
        // Requesting 300 with margins of 10 and 10 leaves 280 for content; a natural width of 200
        // then gives 80 spare.
        ff.contentWidth = requestedWidth - p->leftMargin - p->rightMargin;
        ff.spareWidth = ff.contentWidth - natural.width();
        ff.contentLeft = 0;
        // Seeding the box with the requested extent lets centred and far-edge groups place
        // themselves against the full content area from the first group on.
        box.growAxis(0, 0, ff.contentWidth - 1);
    }
    if (requestedHeight != -1) {
        ff.contentHeight = requestedHeight - p->topMargin - p->bottomMargin;
        // In a floater the requested height also covers the tab strip, so its height comes off
        // before the content is sized.
        if (inFloater(p)) ff.contentHeight -= wl::tabStripHeight();
        ff.spareHeight = ff.contentHeight - natural.height();
        ff.contentTop = 0;
        box.growAxis(1, 0, ff.contentHeight - 1);
    }
    stretchStep(p, natural, ff);
    box = placeGroups(p, box, true, ff);

    // Normalise: the content starts at 0, 0.
    long dx = box.left(), dy = box.top();
    // A leftmost edge at -12 makes dx -12, moving everything right by 12. Groups and nested
    // palettes must shift by the same amount to keep their relative positions.
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (!laidOut(g)) continue;
        g->rect.x -= int32_t(dx);
        g->rect.y -= int32_t(dy);
        g->content.x -= int32_t(dx);
        g->content.y -= int32_t(dy);
        const ZTRectT<int32_t> &was = g->previous;
        // Compared only after the shift, because the saved rectangle was normalised too; comparing
        // earlier would flag groups that merely moved with the origin.
        if (g->rect.x != was.x || g->rect.y != was.y || g->rect.width != was.width ||
            g->rect.height != was.height)
            g->flags |= ZTGF_Recreate;
    }
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) {
        c->x -= int32_t(dx);
        c->y -= int32_t(dy);
    }

    int32_t marginsW = p->leftMargin + p->rightMargin, marginsH = p->topMargin + p->bottomMargin;
    p->width = int32_t(box.width()) + marginsW;
    p->height = int32_t(box.height()) + marginsH;
    TagItem *minW = FindTagItem(ZTPA_MinWidth, p->tags);
    TagItem *minH = FindTagItem(ZTPA_MinHeight, p->tags);
    // Margins are added to both sources, so a minimum given by tag is a content size. Without the
    // tag the natural size is the minimum.
    p->minWidth = int32_t(minW ? long(minW->data) : natural.width()) + marginsW;
    p->minHeight = int32_t(minH ? long(minH->data) : natural.height()) + marginsH;

    int32_t tab = wl::tabStripHeight();
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (laidOut(g)) continue;
        // Tab strips are handled last because they take the final palette width. The content
        // origin lies inside the margins, so the strip starts at minus the left margin and ends at
        // the palette's top edge: with a tab height of 20 and a top margin of 6, y is -26.
        ZTRectT<int32_t> r{-int32_t(p->leftMargin), -(tab + p->topMargin), p->width, tab};
        // Both passes skip these groups, so rect still holds the old value and can be compared
        // directly.
        if (r.x != g->rect.x || r.y != g->rect.y || r.width != g->rect.width ||
            r.height != g->rect.height)
            g->flags |= ZTGF_Recreate;
        g->rect = g->content = r;
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i)) i->naturalWidth = p->width;
        g->naturalWidth = p->width;
        g->naturalHeight = tab;
    }

    updateOrigins(p);
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) items.layout(g);
}

// The minimum is known only after a layout, hence a possible second run. It raises just the axis
// that fell short; the other keeps its request, including -1.
void layoutAtRequest(ZTPalette *p) {
    layoutPalette(p, p->requestedWidth, p->requestedHeight);
    if (p->width < p->minWidth || p->height < p->minHeight) {
        long w = p->width < p->minWidth ? p->minWidth : p->requestedWidth;
        long h = p->height < p->minHeight ? p->minHeight : p->requestedHeight;
        // The minimum height excludes the tab strip, but layoutPalette subtracts the strip from a
        // floater's request. With a minimum of 120 and a strip of 20, 140 must be requested to end
        // up with 120.
        if (h != -1 && inFloater(p) && p->height < p->minHeight) h += wl::tabStripHeight();
        layoutPalette(p, w, h);
    }
}

}  // namespace zt::gui
