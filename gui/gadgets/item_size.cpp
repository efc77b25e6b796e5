// Natural sizes of items and the standard sizes of gadgets.
#include <string>

#include "gui/gadgets/gadget_metrics.h"
#include "gui/gadgets/item_internal.h"

namespace zt::gui {

namespace {

// 10, 15 or 20 for sizes 2, 3, 4; 0 for the others.
int32_t tierOf(ZTGadgetSize size, int32_t a, int32_t b, int32_t c) {
    // Picks a, b or c for the quarter, third and half sizes. The 0 for other sizes is what callers
    // test for, to keep the width or height they already have.
    switch (size) {
    case ZTSizeQuarter: return a;
    case ZTSizeThird: return b;
    case ZTSizeHalf: return c;
    default: return 0;
    }
}

ZTGadgetSize clampSize(ZTGadgetSize size) {
    return size >= ZTSizeStandard && size <= ZTSizeFiveSixths ? size : ZTSizeStandard;
}

void gadgetNaturalSize(ZTItem *item, int32_t *width, int32_t *height) {
    // Later steps override earlier ones: grid size, gadget type, the fixed arrow size, the custom
    // function's answer, then ZTGA_Chars. computeNaturalSize puts ZTGA_Width and ZTGA_Height on
    // top of the result.
    const GadgetMetrics &m = gadgetMetrics();
    bool small = item->flags & ZTIF_Small;
    const wl::FontMetrics &font = small ? m.small : m.font;
    ZTGadgetSize size = clampSize(item->size);
    int32_t w = m.grid.widths[size], h = m.standardHeight;
    if (small) {
        // Whole-number arithmetic rounds down: 100 becomes 66.
        w = w * 2 / 3;
        h = m.smallHeight;
    }
    ZTBitmap *icon = item->icons[0];
    switch (item->type) {
    case ZTGadgetButton:
    case ZTGadgetToggle:
    case ZTGadgetCheckBox:
    case ZTGadgetRadio:
    case ZTGadgetCycle:
        if (icon && size == ZTSizeStandard) {
            w = icon->width + 4;
            h = icon->height + 4;
        }
        break;
    case ZTGadgetList: {
        if (int32_t chars = tierOf(size, 10, 15, 20)) w = chars * font.aveCharWidth;
        // Five lines unless the tag says otherwise, and never fewer than three.
        long lines = long(GetTagDataZT(ZTGA_Lines, 5, item->tags));
        if (lines < 3) lines = 3;
        h = int32_t(lines) * font.cellHeight;
        break;
    }
    case ZTGadgetPopup:
        w = h = 16;
        break;
    case ZTGadgetHScroller:
        if (int32_t chars = tierOf(size, 10, 15, 20)) w = chars * font.aveCharWidth;
        h = 16;
        break;
    case ZTGadgetVScroller:
        w = 16;
        if (int32_t lines = tierOf(size, 5, 10, 15)) h = lines * font.cellHeight;
        break;
    case ZTGadgetTextView:
        if (int32_t chars = tierOf(size, 40, 60, 80)) {
            w = chars * font.aveCharWidth;
            h = tierOf(size, 10, 20, 30) * font.cellHeight;
        }
        break;
    case ZTGadgetSplitter:
        w = 5;
        if (int32_t lines = tierOf(size, 4, 10, 20)) h = lines * font.cellHeight;
        break;
    case ZTGadgetTextBox: {
        long lw, lh;
        // Takes the same figures as the public query, which replaces the reduced size of a small
        // gadget.
        GetGadgetSizeZT(ZTGadgetTextBox, size, &lw, &lh);
        w = int32_t(lw);
        h = int32_t(lh);
        break;
    }
    default:
        break;
    }
    if (item->owner) w = h = 16;  // scroller arrows are square
    // Arrows have a function too but are left out, so their 16 by 16 stands. Other gadgets send
    // the size found so far as a proposal, and the function may change either number. An icon at
    // standard size settles the matter without asking.
    if (item->customFunc && !item->owner) {
        if (icon && size == ZTSizeStandard) {
            w = icon->width + 4;
            h = icon->height + 4;
        } else {
            ZTCustomEvent e = customEvent(item, ZTCE_SizeQuery);
            e.width = w;
            e.height = h;
            callCustom(item, e);
            w = e.width;
            h = e.height;
        }
    }
    if (TagItem *chars = FindTagItem(ZTGA_Chars, item->tags)) {
        std::string digits;
        // Measures a sample of digits: 12 characters give "012345678901". The count is capped at
        // 4096 and the height stays as it was.
        for (unsigned long k = 0; k < chars->data && k < 4096; ++k) digits += char('0' + k % 10);
        w = wl::textWidth(small ? wl::UIFont::Small : wl::UIFont::Standard, digits.c_str());
    }
    *width = w;
    *height = h;
}

void lineNaturalSize(ZTItem *item, int32_t *width, int32_t *height) {
    const wl::FontMetrics &f = gadgetMetrics().font;
    int32_t cw, ch;
    if (item->size <= ZTSizeQuarter) {
        cw = 5;
        ch = 2;
    } else if (item->size == ZTSizeThird) {
        cw = 10;
        ch = 5;
    } else {
        cw = 15;
        ch = 10;
    }
    int32_t w = cw * f.aveCharWidth, h = ch * f.aveCharHeight;
    // The values 1 and 2 flatten the box to a horizontal or a vertical line. With characters 6
    // wide and 13 high, the third size is 60 by 65, and value 1 makes it 60 by 1.
    if (item->value816 == 1) h = 1;
    if (item->value816 == 2) w = 1;
    *width = w;
    *height = h;
}

}  // namespace

void computeNaturalSize(ZTItem *item) {
    int32_t w = 0, h = 0;
    switch (item->kind) {
    case ZTItemText:
        w = wl::textWidth(wl::UIFont::Standard, item->text) + 2;
        h = gadgetMetrics().font.aveCharHeight;
        break;
    case ZTItemImage:
        if (ZTBitmap *icon = item->icons[0]) {
            w = icon->width;
            h = icon->height;
        }
        break;
    case ZTItemLine:
        lineNaturalSize(item, &w, &h);
        break;
    default:
        gadgetNaturalSize(item, &w, &h);
        break;
    }
    // Texts and images ignore the width and height tags here.
    if (item->kind == ZTItemGadget || item->kind == ZTItemLine) {
        if (TagItem *t = FindTagItem(ZTGA_Width, item->tags)) w = int32_t(t->data);
        if (TagItem *t = FindTagItem(ZTGA_Height, item->tags)) h = int32_t(t->data);
    }
    item->naturalWidth = w;
    item->naturalHeight = h;
    // The actual size is filled in only while both parts are 0. Measuring again later changes just
    // the natural size, so a size that was already given survives.
    if (item->width == 0 && item->height == 0) {
        item->width = w;
        item->height = h;
    }
}

}  // namespace zt::gui

using namespace zt::gui;

// Answers for a type and size alone, so icons, tags and custom functions play no part. Without
// ZTEnv both results are 0, and either pointer may be null.
void GetGadgetSizeZT(ZTGadgetType type, ZTGadgetSize size, long *width, long *height) {
    long w = 0, h = 0;
    if (ZTEnv) {
        const GadgetMetrics &m = gadgetMetrics();
        ZTGadgetSize s = size >= ZTSizeStandard && size <= ZTSizeFiveSixths ? size : ZTSizeStandard;
        w = m.grid.widths[s];
        h = m.standardHeight;
        switch (type) {
        case ZTGadgetCheckBox:
        case ZTGadgetRadio:
            w = m.font.cellHeight + 10;
            h = m.font.cellHeight + 2;
            break;
        case ZTGadgetList:
            h = 5 * m.font.cellHeight;
            // Other sizes keep the grid width.
            if (s == ZTSizeQuarter) w = 10 * m.font.aveCharWidth;
            if (s == ZTSizeThird) w = 15 * m.font.aveCharWidth;
            if (s == ZTSizeHalf) w = 20 * m.font.aveCharWidth;
            break;
        case ZTGadgetTextBox: {
            // Indexed by the size itself, so the order of the entries must follow ZTGadgetSize.
            // The standard and five-sixths sizes never read the table and keep the grid width.
            static const long widths[] = {0, 96, 128, 160, 200, 300};
            h = 26;
            if (s >= ZTSizeSixth && s <= ZTSizeTwoThirds) w = widths[s];
            break;
        }
        case ZTGadgetPopup:
            w = h = 16;
            break;
        default:
            break;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}

unsigned long GetGadgetWidthZT(ZTGadgetType type, ZTGadgetSize size) {
    long w, h;
    GetGadgetSizeZT(type, size, &w, &h);
    return (unsigned long)w;
}

unsigned long GetGadgetHeightZT(ZTGadgetType type, ZTGadgetSize size) {
    long w, h;
    GetGadgetSizeZT(type, size, &w, &h);
    return (unsigned long)h;
}
