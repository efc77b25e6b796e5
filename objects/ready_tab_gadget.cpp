// The ready-made tab row: titles from the item's choices, slanted tabs that
// overlap when the row is too narrow, the active one drawn in front.
#include <algorithm>
#include <cmath>

#include "zt_objects.h"

namespace {

// Draws a row of slanted tabs and switches between them on a click. Drawing and hit testing both
// take their spacing from calcTabParams and walk the item's choices with the same steps, so a
// change to one walk must be made in the other. state_ holds the active id and the id under the
// last press; EventHandler changes the active one when press and release fall on the same tab, and
// SetActiveTab does so from code. Both then redraw the row through OnRedraw.
constexpr unsigned long kPen1 = ZTPenBase + 1;
constexpr unsigned long kPen4 = ZTPenBase + 4;
constexpr unsigned long kPen7 = ZTPenBase + 7;
constexpr unsigned long kPen12 = ZTPenBase + 12;

const char *titleOf(Node *n) { return n && n->name ? n->name : ""; }

}  // namespace

ztcTab::ztcTab(ztcPalette *palette, unsigned short id, int width, int height, int gap, unsigned long choicesId)
    : ztcGadget(palette, id), height_(height), width_(width), gap_(gap), choicesId_(uint32_t(choicesId)) {
    // Room for two 32-bit ids: the active tab, which starts as 1, and the tab under the last
    // press. If the allocation fails, OnRedraw and SetActiveTab return 0.
    state_ = static_cast<uint32_t *>(AllocMemoryZT(8, ZTMEM_Clear));
    if (state_) state_[0] = 1;
}

ztcTab::~ztcTab() {
    if (state_) FreeMemoryZT(state_);
    state_ = nullptr;
}

void ztcTab::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    TagItem tags[] = {{ZTGA_CustomFunc, reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback)},
                      {ZTLA_Gap, (unsigned long)(long)gap_},
                      {ZTGA_Height, (unsigned long)(long)height_},
                      {ZTGA_Width, (unsigned long)(long)width_},
                      {ZTGA_StretchWidth, 100},
                      {ZTGA_ChoicesID, choicesId_},
                      {TagDone, 0}};
    AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTGadgetSize(7), static_cast<const char *>(nullptr),
                tags);
    Update();
}

long ztcTab::getTextGap(ZTDrawInfo *context) const { return GetAveCharWidthZT(context); }

// Finds the spacing of the row. Three tabs of 100 pixels and the left offset of 4 make a total of
// 304. At width 228 the scale is 0.75, so tabs start 75 pixels apart and overlap; at width 310 the
// scale is held at 1 and the 6 spare pixels give each tab 2 extra. The extra is capped at 4, and
// an empty list gets none.
void ztcTab::calcTabParams(ZTDrawInfo *context, Node *firstTab, long width, long height, double *scale,
                           long *extra) const {
    long g = getTextGap(context), s = getSlopeWidth(height);
    long total = 4, n = 0;
    // The list ends at a node whose succ is null, and that node is not a tab itself.
    for (Node *t = firstTab; t && t->succ; t = t->succ, ++n) total += GetTextWidthZT(context, titleOf(t)) + 2 * g + 2 * s;
    *scale = total > 0 ? double(width) / double(total) : 1.0;
    *extra = 0;
    if (*scale > 1.0) {
        *extra = n ? std::min((width - total) / n, 4L) : 0;
        *scale = 1.0;
    }
}

long ztcTab::drawTab(ZTDrawInfo *c, const char *title, long x, long h, int active) const {
    long g = getTextGap(c), s = getSlopeWidth(h), tw = GetTextWidthZT(c, title);
    long w = tw + 2 * g + 2 * s;
    unsigned long face = active ? GetColorZT(kPen1) : DisableColorZT(GetColorZT(kPen1));
    SetPenZT(c, face);
    SetBGPenZT(c, face);
    // The top edge ends here and the right slant runs on to x + w. With x 4, s 10, g 8 and a title
    // of 40, w is 76, right is 70 and the foot ends at 80.
    long right = x + s + 2 * g + tw;
    FillRectZT(c, x + s, 0, right, h - 1);
    // Fills the two slanted sides outside the rectangle, one pixel wider for every two rows down.
    for (long y = 0; y < h; ++y) {
        long d = y / 2;
        DrawLineZT(c, x + s - d, y, x + s, y);
        DrawLineZT(c, right, y, right + d, y);
    }
    SetPenZT(c, active ? GetColorZT(kPen4) : GetColorZT(kPen1));
    DrawLineZT(c, x + 1, h - 1, x + 1 + s, 0);
    DrawLineZT(c, x + 1 + s, 1, x + 1 + s + 2 * g + tw, 1);
    SetPenZT(c, DisableColorZT(GetColorZT(kPen7)));
    DrawLineZT(c, x + 1 + s + 2 * g + tw, 0, x + 1 + 2 * s + 2 * g + tw, h - 1);
    SetPenZT(c, GetColorZT(kPen7));
    // An inactive tab is closed along its foot, while the active one is left open there.
    if (!active) DrawLineZT(c, x, h - 1, x + w, h - 1);
    DrawLineZT(c, x, h - 1, x + s, 0);
    DrawLineZT(c, x + s, 0, right, 0);
    DrawLineZT(c, right, 0, x + w, h - 1);
    SetTextTransparencyZT(c, 1);
    SetPenZT(c, active ? GetColorZT(kPen7) : DisableColorZT(GetColorZT(kPen7)));
    DrawTextZT(c, title, x + g + s, (h - GetTextHeightZT(c, title)) / 2);
    return w;
}

unsigned long ztcTab::findTab(ZTDrawInfo *c, List *tabs, unsigned long active, long width, long height, long px,
                              long py) const {
    double scale = 1.0;
    long extra = 0;
    calcTabParams(c, tabs->head, width, height, &scale, &extra);
    long g = getTextGap(c), s = getSlopeWidth(height);
    long x = 4;
    unsigned long candidate = 0;
    for (Node *t = tabs->head; t->succ; t = t->succ) {
        long tw = GetTextWidthZT(c, titleOf(t));
        long w = tw + 2 * g + 2 * s;
        // The edges follow the slant: at the top row of a tab 20 high the left edge lies 10 pixels
        // in from x, and at the bottom it lies at x.
        double left = x + (height - py) * 0.5, right = x + s + 2 * g + tw + py * 0.5;
        if (left <= px && px <= right) candidate = t->id;
        // Where tabs overlap, a later one replaces an earlier find, as it is drawn over it. The
        // active tab is drawn last of all, so the search stops there once something is found, and
        // later tabs cannot take the point. An id of 0 means no tab.
        if (t->id == active && candidate) return candidate;
        x += long(w * scale) + extra;
    }
    return candidate;
}

int ztcTab::OnRedraw(int, int) const {
    if (!state_ || !item_) return 0;
    ZTDrawInfo *c = DrawBeginZT(item_);
    if (!c) return 0;
    long W = item_->width, h = item_->height;
    SetClipRectZT(c, 0, 0, W, h);
    Node *first = item_->choices.head;
    double scale = 1.0;
    long extra = 0;
    calcTabParams(c, first, W, h, &scale, &extra);
    long g = getTextGap(c), s = getSlopeWidth(h);
    SetPenZT(c, GetColorZT(kPen12));
    DrawLineZT(c, 0, h - 1, 4, h - 1);
    long x = 4, activeX = -1, lastW = 0;
    Node *activeNode = nullptr;
    for (Node *t = first; t->succ; t = t->succ) {
        long w = GetTextWidthZT(c, titleOf(t)) + 2 * g + 2 * s;
        // The active tab is set aside and drawn after the loop, so that it covers its neighbours
        // on both sides.
        if (t->id == state_[0]) {
            activeX = x;
            activeNode = t;
        } else {
            drawTab(c, titleOf(t), x, h, 0);
        }
        x += long(w * scale);
        if (extra > 0) {
            SetPenZT(c, GetColorZT(kPen12));
            DrawLineZT(c, x, h - 1, x + extra, h - 1);
            x += extra;
        }
        lastW = w;
    }
    SetPenZT(c, GetColorZT(kPen12));
    // With overlap the last tab reaches beyond x: at scale 0.75 and width 100, x moved 75, so the
    // base line starts 25 further on, at the tab's real end.
    DrawLineZT(c, x + long((1.0 - scale) * lastW), h - 1, W, h - 1);
    if (activeNode) drawTab(c, titleOf(activeNode), activeX, h, 1);
    DrawEndZT(c);
    return 1;
}

int ztcTab::EventHandler(ZTCustomEvent *event) {
    if (!state_ || !event->item) return ztcGadget::EventHandler(event);
    ZTItem *item = event->item;
    if (event->kind == ZTCE_MouseDown || event->kind == ZTCE_MouseUp) {
        ZTDrawInfo *c = DrawBeginZT(item);
        // Title widths need a drawing context, so one is opened just to measure. It is closed
        // before OnRedraw opens its own.
        unsigned long under = c ? findTab(c, &item->choices, state_[0], item->width, item->height, event->x, event->y) : 0;
        DrawEndZT(c);
        if (event->kind == ZTCE_MouseDown) {
            item->pressed = 1;
            state_[1] = uint32_t(under);
            return 1;
        }
        if (!item->pressed) return 0;
        item->pressed = 0;
        event->followKind = ZTEV_Gadget;
        event->followData = reinterpret_cast<unsigned long>(item);
        event->resultQualifiers = 0x20;
        // Sliding off the pressed tab before release cancels the switch, though the release is
        // still reported through the follow event.
        if (under && under == state_[1]) {
            state_[0] = uint32_t(under);
            item->state = int32_t(under);
            OnRedraw(1, 0);
        }
        return 1;
    }
    return ztcGadget::EventHandler(event);
}

int ztcTab::SetActiveTab(unsigned long tab) {
    if (!state_) return 0;
    // The id is kept even when there is no item to draw on yet, in which case the call returns 0
    // and the next redraw shows the tab.
    state_[0] = uint32_t(tab);
    return OnRedraw(1, 0);
}
