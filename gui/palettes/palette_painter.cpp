// Painting palette windows: the background in the style's pens, group frames,
// texts, lines and images, the library's own gadgets (buttons, toggles,
// radio buttons, check boxes, cycle lists, scrollers,
// and the fields of the platform controls), and the gadgets that draw
// themselves through their custom function.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/gadgets/gadget_controls.h"
#include "gui/menus/menu_internal.h"
#include "gui/gadgets/gadget_metrics.h"
#include "gui/loop/input_state.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_controls.h"
#include "gui/windows/window_layer.h"
#include "imaging/device_context.h"

namespace zt::gui {

namespace {

constexpr unsigned long Pen(unsigned n) { return ZTPenBase + n; }

// The drawing context together with the rectangle being repainted. Helpers that narrow the clip
// for a text must call restoreClip afterwards, or later drawing would be cut off at that text's
// area.
struct Painter {
    ZTDrawInfo *dc;
    ZTRectT<long> clip;

    void restoreClip() { SetClipRectZT(dc, clip.x, clip.y, clip.width, clip.height); }
    // Edges that merely touch do not count: with a clip from 0 to 100, a rectangle starting at 100
    // is not visible.
    bool visible(const ZTRectT<long> &r) const {
        return r.x < clip.x + clip.width && clip.x < r.x + r.width && r.y < clip.y + clip.height &&
               clip.y < r.y + r.height;
    }
};

// Takes pens as well as finished colours, such as an item's fill colour or a shaded one;
// GetColorZT resolves both.
unsigned long colourOf(unsigned long pen, bool disabled) {
    unsigned long c = GetColorZT(pen);
    return disabled ? DisableColorZT(c) : c;
}

// FillRectZT takes inclusive corners, hence the -1: x 10 with width 5 fills 10 to 14. Empty
// rectangles are dropped first, as their right corner would lie left of the left one.
void fill(Painter &p, const ZTRectT<long> &r, unsigned long colour) {
    if (r.width <= 0 || r.height <= 0) return;
    SetPenZT(p.dc, colour);
    FillRectZT(p.dc, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
}

void centredText(Painter &p, const char *text, const ZTRectT<long> &r, unsigned long colour, bool small) {
    if (!text || !*text) return;
    SetFontZT(p.dc, small ? 1 : 0);
    SetPenZT(p.dc, colour);
    SetTextTransparencyZT(p.dc, 1);
    long x = 0, y = 0;
    CenterTextZT(p.dc, text, r.x, r.y, r.width, r.height, &x, &y);
    // The clip becomes the overlap of the text area and the repainted rectangle, so long titles
    // stay inside their gadget. An area from 10 to 60 with a clip from 0 to 40 leaves x 10 and
    // width 30.
    SetClipRectZT(p.dc, std::max(r.x, p.clip.x), std::max(r.y, p.clip.y),
                  std::min(r.x + r.width, p.clip.x + p.clip.width) - std::max(r.x, p.clip.x),
                  std::min(r.y + r.height, p.clip.y + p.clip.height) - std::max(r.y, p.clip.y));
    DrawTextZT(p.dc, text, x, y);
    p.restoreClip();
}

// The state holds the id of the chosen entry, not its position in the list. An id without an entry
// gives an empty text, which is then not drawn.
const char *choiceText(ZTItem *item) {
    Node *n = FindNodeID(&item->choices, uint32_t(item->state));
    return n && n->name ? n->name : "";
}

// Library gadgets also carry a custom function, so paintItem uses this test to paint them itself.
// A function not listed here, such as the tab strip's, gets a draw event instead; a new library
// gadget with its own painter must be added.
bool isLibraryFunction(ZTCustomFunc f) {
    return f == buttonFunction || f == checkBoxFunction || f == cycleFunction || f == scrollerTrackFunction ||
           f == scrollerArrowFunction;
}

void border(Painter &p, const ZTRectT<long> &r, bool sunken, bool disabled) {
    if (sunken)
        (disabled ? DrawIShineBorder2ZT : DrawIShineBorderZT)(p.dc, r.x, r.y, r.width, r.height);
    else
        (disabled ? DrawShineBorder2ZT : DrawShineBorderZT)(p.dc, r.x, r.y, r.width, r.height);
}

void paintButton(Painter &p, ZTItem *item, const ZTRectT<long> &r) {
    bool disabled = item->flags & ZTIF_Disabled;
    // A plain button's state does not count as on; toggles and radio buttons stay sunken while
    // theirs is set. While the mouse button is held, the gadget looks pressed only with the
    // pointer inside it.
    bool on = item->state != 0 && item->type != ZTGadgetButton;
    bool sunken = on || (item->pressed && (item->flags & ZTIF_PointerInside));
    unsigned long face = on ? (item->hasFillColour ? item->fillColour : Pen(17)) : Pen(10);
    fill(p, r, colourOf(face, disabled));
    ZTRectT<long> textArea = r;
    if (item->type == ZTGadgetRadio) {
        // A box at the right edge in the fill colour at 80 %, set off by a line in pen 3.
        long boxWidth = std::max<long>(3, gadgetMetrics().grid.widths[ZTSizeStandard] / 10);
        // A tenth of the standard gadget width, but at least 3: a width of 84 gives a box of 8.
        // The title is then centred in what is left.
        ZTRectT<long> box{r.x + r.width - boxWidth, r.y, boxWidth, r.height};
        unsigned long f = item->hasFillColour ? item->fillColour : Pen(17);
        fill(p, box, colourOf(ShadeColorZT(f, on ? 0.8 : 0.4), disabled));
        SetPenZT(p.dc, colourOf(Pen(3), disabled));
        DrawLineZT(p.dc, box.x - 1, r.y, box.x - 1, r.y + r.height - 1);
        textArea.width -= boxWidth;
    }
    const char *title = item->text ? item->text : item->node.name;
    centredText(p, title, textArea, colourOf(Pen(7), disabled), item->flags & ZTIF_Small);
    border(p, r, sunken, disabled);
}

void paintCheckBox(Painter &p, ZTItem *item, const ZTRectT<long> &r) {
    bool disabled = item->flags & ZTIF_Disabled;
    long side = std::min<long>(13, std::min(r.width, r.height));
    // Centred vertically: a side of 13 in a height of 20 starts 3 pixels down. The side shrinks
    // with gadgets smaller than 13.
    ZTRectT<long> box{r.x, r.y + (r.height - side) / 2, side, side};
    fill(p, box, colourOf(Pen(9), disabled));
    border(p, box, true, disabled);
    if (item->state) {
        SetPenZT(p.dc, colourOf(Pen(3), disabled));
        // With a side of 13 the tick runs from 3, 6 down to 5, 8 and up to 9, 3, counted from the
        // box corner. The second pair of lines repeats it one pixel higher to make it thicker.
        long x = box.x + 3, y = box.y + side / 2;
        DrawLineZT(p.dc, x, y, x + 2, y + 2);
        DrawLineZT(p.dc, x + 2, y + 2, box.x + side - 4, box.y + 3);
        DrawLineZT(p.dc, x, y - 1, x + 2, y + 1);
        DrawLineZT(p.dc, x + 2, y + 1, box.x + side - 4, box.y + 2);
    }
    const char *title = item->text ? item->text : item->node.name;
    if (title && *title) {
        ZTRectT<long> textArea{box.x + side + 4, r.y, r.width - side - 4, r.height};
        SetFontZT(p.dc, (item->flags & ZTIF_Small) ? 1 : 0);
        long th = GetTextHeightZT(p.dc, title);
        SetPenZT(p.dc, colourOf(Pen(7), disabled));
        SetTextTransparencyZT(p.dc, 1);
        // The +1 rounds half pixels up: a text 13 high in an area of 20 starts 4 pixels down.
        DrawTextZT(p.dc, title, textArea.x, textArea.y + (textArea.height - th + 1) / 2);
    }
}

// Draws a filled triangle around the centre point, with the size raised to at least 2. Direction 1
// with size 3 at 50, 10 gives the corners 47, 9 and 54, 9 and the tip 50, 12.
void arrow(Painter &p, long cx, long cy, long size, int direction, unsigned long colour) {
    // direction: 0 up, 1 down, 2 left, 3 right.
    long h = std::max<long>(2, size);
    long pts[6];
    switch (direction) {
    case 0: pts[0] = cx - h; pts[1] = cy + h / 2; pts[2] = cx + h + 1; pts[3] = cy + h / 2; pts[4] = cx; pts[5] = cy - h / 2 - 1; break;
    case 1: pts[0] = cx - h; pts[1] = cy - h / 2; pts[2] = cx + h + 1; pts[3] = cy - h / 2; pts[4] = cx; pts[5] = cy + h / 2 + 1; break;
    case 2: pts[0] = cx + h / 2; pts[1] = cy - h; pts[2] = cx + h / 2; pts[3] = cy + h + 1; pts[4] = cx - h / 2 - 1; pts[5] = cy; break;
    default: pts[0] = cx - h / 2; pts[1] = cy - h; pts[2] = cx - h / 2; pts[3] = cy + h + 1; pts[4] = cx + h / 2 + 1; pts[5] = cy; break;
    }
    SetPenZT(p.dc, colour);
    FillPolygonZT(p.dc, 3, pts);
}

void paintCycle(Painter &p, ZTItem *item, const ZTRectT<long> &r) {
    bool disabled = item->flags & ZTIF_Disabled;
    bool sunken = item->pressed && (item->flags & ZTIF_PointerInside);
    fill(p, r, colourOf(Pen(10), disabled));
    // The arrow takes a strip at the right edge, as wide as the gadget is high but at most 14, and
    // the text is centred in the rest.
    long mark = std::min<long>(r.height, 14);
    ZTRectT<long> textArea{r.x, r.y, r.width - mark, r.height};
    centredText(p, choiceText(item), textArea, colourOf(Pen(7), disabled), item->flags & ZTIF_Small);
    arrow(p, r.x + r.width - mark / 2 - 2, r.y + r.height / 2, 3, 1, colourOf(Pen(7), disabled));
    border(p, r, sunken, disabled);
}

void paintTrack(Painter &p, ZTItem *track, const ZTRectT<long> &r) {
    bool disabled = track->flags & ZTIF_Disabled;
    bool horizontal = track->type == ZTGadgetHScroller;
    fill(p, r, colourOf(ShadeColorZT(Pen(1), 0.8), disabled));
    border(p, r, true, disabled);
    long start = 0, length = 0;
    // scrollerThumb works along the track, so length and thickness swap with the orientation. The
    // thumb is kept one pixel away from the long sides, which leaves the track's sunken border
    // visible.
    scrollerThumb(track, horizontal ? r.width : r.height, horizontal ? r.height : r.width, &start, &length);
    ZTRectT<long> thumb = horizontal ? ZTRectT<long>{r.x + start, r.y + 1, length, r.height - 2}
                                     : ZTRectT<long>{r.x + 1, r.y + start, r.width - 2, length};
    fill(p, thumb, colourOf(Pen(10), disabled));
    border(p, thumb, false, disabled);
}

void paintScrollArrow(Painter &p, ZTItem *part, const ZTRectT<long> &r) {
    ZTItem *track = part->owner;
    // An arrow belongs to a track and is greyed with it, even when its own flag is clear. The
    // track also gives the orientation; without an owner the arrow is treated as vertical.
    bool disabled = (part->flags & ZTIF_Disabled) || (track && (track->flags & ZTIF_Disabled));
    bool sunken = part->pressed && (part->flags & ZTIF_PointerInside);
    fill(p, r, colourOf(Pen(10), disabled));
    bool horizontal = track && track->type == ZTGadgetHScroller;
    // A value other than 0 marks the forward arrow: right on a horizontal scroller, down on a
    // vertical one.
    int direction = horizontal ? (part->value816 ? 3 : 2) : (part->value816 ? 1 : 0);
    arrow(p, r.x + r.width / 2, r.y + r.height / 2, std::max<long>(2, std::min(r.width, r.height) / 5),
          direction, colourOf(Pen(7), disabled));
    border(p, r, sunken, disabled);
}

// Entries, lists and text boxes: a sunken field with their text (the
// platform's controls themselves come with their own painter).
void paintField(Painter &p, ZTItem *item, const ZTRectT<long> &r) {
    bool disabled = item->flags & ZTIF_Disabled;
    fill(p, r, colourOf(Pen(9), disabled));
    border(p, r, true, disabled);
    std::string text;
    // Each type keeps its content elsewhere: text in its buffer, integers in the state, reals in
    // their own value, a popup's choice in the list. A missing string becomes an empty one.
    switch (item->type) {
    case ZTGadgetText: text = item->textBuffer ? item->textBuffer : ""; break;
    case ZTGadgetInteger: text = std::to_string(item->state); break;
    case ZTGadgetReal: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", item->realValue);
        text = buffer;
        break;
    }
    case ZTGadgetPopup: text = choiceText(item); break;
    default: text = item->text ? item->text : ""; break;
    }
    if (text.empty()) return;
    SetFontZT(p.dc, (item->flags & ZTIF_Small) ? 1 : 0);
    long th = GetTextHeightZT(p.dc, text.c_str());
    SetPenZT(p.dc, colourOf(0x000000, disabled));
    SetTextTransparencyZT(p.dc, 1);
    // Inset by 2 on both sides so that long text does not run over the border.
    SetClipRectZT(p.dc, std::max(r.x + 2, p.clip.x), std::max(r.y, p.clip.y),
                  std::min(r.x + r.width - 2, p.clip.x + p.clip.width) - std::max(r.x + 2, p.clip.x),
                  std::min(r.y + r.height, p.clip.y + p.clip.height) - std::max(r.y, p.clip.y));
    DrawTextZT(p.dc, text.c_str(), r.x + 4, r.y + (r.height - th + 1) / 2);
    p.restoreClip();
}

void paintImage(Painter &p, ZTItem *item, const ZTRectT<long> &r) {
    // The second icon stands for the set state and is used only if there is one; otherwise the
    // first serves both states.
    ZTBitmap *icon = item->icons[item->state && item->icons[1] ? 1 : 0];
    if (icon && icon->depth == 32) {
        draw::DeviceContext *dc = draw::contextOf(p.dc);
        if (!dc || !dc->bitmap) return;
        // The blend writes straight into the context's bitmap and bypasses its drawing calls. The
        // origin therefore has to be added here, and the changed area is recorded by hand below.
        ZTRectT<long> clip{p.clip.x + p.dc->originX, p.clip.y + p.dc->originY, p.clip.width, p.clip.height};
        long x = r.x + p.dc->originX + (r.width - icon->width) / 2;
        long y = r.y + p.dc->originY + (r.height - icon->height) / 2;
        AlphaBlendBitmapZT(icon, dc->bitmap, 0, 0, icon->width, icon->height, x, y, &clip);
        raster::unionRect(dc->changed, x, y, x + icon->width, y + icon->height);
        if (item->flags & ZTIF_Disabled) {
            // Greys only the part of the icon inside the clip: an icon 32 wide at x 90 with a clip
            // ending at 100 gives a width of 10. Without overlap nothing is greyed.
            ZTRectT<long> area{std::max(x, clip.x), std::max(y, clip.y), 0, 0};
            area.width = std::min(x + icon->width, clip.x + clip.width) - area.x;
            area.height = std::min(y + icon->height, clip.y + clip.height) - area.y;
            if (area.width > 0 && area.height > 0) DisableBitmapZT(dc->bitmap, &area);
        }
        return;
    }
    if (item->iconIds[0]) DrawImageZT(p.dc, item->iconIds[0], r.x, r.y);
}

void paintItem(Painter &p, ZTItem *item) {
    ZTRectT<long> r = itemArea(item);
    // Items outside the repainted rectangle are skipped, so a custom function is not asked to draw
    // for them.
    if (!p.visible(r)) return;
    bool disabled = item->flags & ZTIF_Disabled;
    // Texts, lines and images are finished here. Gadgets go on to the tests below, whose order
    // matters: platform-style controls first, then self-drawing gadgets, then the library's own by
    // function, and the rest by type.
    switch (item->kind) {
    case ZTItemText: {
        const char *text = item->text ? item->text : item->node.name;
        if (!text) return;
        SetFontZT(p.dc, (item->flags & ZTIF_Small) ? 1 : 0);
        SetPenZT(p.dc, colourOf(Pen(7), disabled));
        SetTextTransparencyZT(p.dc, 1);
        if (FindTagItem(ZTGA_CentreText, item->tags)) {
            centredText(p, text, r, colourOf(Pen(7), disabled), item->flags & ZTIF_Small);
        } else {
            long th = GetTextHeightZT(p.dc, text);
            DrawTextZT(p.dc, text, r.x, r.y + (r.height - th) / 2);
        }
        return;
    }
    case ZTItemLine: {
        unsigned long v = item->value816;
        // Values 1 and 2 both draw in pen 5; another value is itself taken as the pen or colour.
        unsigned long colour = (v == 1 || v == 2) ? GetColorZT(Pen(5)) : GetColorZT(v);
        fill(p, r, disabled ? 0xC0C0C0 : colour);
        return;
    }
    case ZTItemImage:
        paintImage(p, item, r);
        return;
    default:
        break;
    }
    if (itemHasWindowControl(item)) return;  // the control set paints it
    if (item->customFunc && !isLibraryFunction(item->customFunc)) {
        // Gadgets that draw themselves get the draw request with the clip in place.
        callCustom(item, disabled ? ZTCE_DrawDisabled : ZTCE_Draw);
        // The custom function may have changed the clip, which the following items rely on.
        p.restoreClip();
        return;
    }
    if (item->customFunc == scrollerTrackFunction) return paintTrack(p, item, r);
    if (item->customFunc == scrollerArrowFunction) return paintScrollArrow(p, item, r);
    if (item->customFunc == cycleFunction) return paintCycle(p, item, r);
    switch (item->type) {
    case ZTGadgetButton:
    case ZTGadgetToggle:
    case ZTGadgetRadio:
        paintButton(p, item, r);
        return;
    case ZTGadgetCheckBox:
        paintCheckBox(p, item, r);
        return;
    case ZTGadgetType11:
    case ZTGadgetType12:
        return;
    default:
        paintField(p, item, r);
        return;
    }
}

void paintGroup(Painter &p, ZTGroup *g) {
    ZTRectT<long> area = groupArea(g);
    if (!p.visible(area)) return;
    if (g->frame) {
        // An etched frame half a margin inside the group's edge, its title over the top line.
        ZTRectT<long> c = groupContent(g);
        // Content starting 8 pixels inside the group puts the frame 4 pixels in; the minimum of 1
        // holds for groups without a margin.
        long inset = std::max<long>(1, (c.x - area.x) / 2);
        ZTRectT<long> f{area.x + inset, area.y + inset, area.width - 2 * inset, area.height - 2 * inset};
        SetPenZT(p.dc, GetColorZT(Pen(5)));
        DrawRectZT(p.dc, f.x, f.y, f.x + f.width - 2, f.y + f.height - 2);
        SetPenZT(p.dc, GetColorZT(Pen(4)));
        // The same rectangle one pixel further right and down gives the etched look: for a frame
        // 100 wide at 0, the first spans 0 to 98 and this one 1 to 99.
        DrawRectZT(p.dc, f.x + 1, f.y + 1, f.x + f.width - 1, f.y + f.height - 1);
        if (g->title && *g->title) {
            SetFontZT(p.dc, 0);
            SetPenZT(p.dc, GetColorZT(Pen(7)));
            SetBGPenZT(p.dc, Pen(1));
            // Drawn opaque on the window's background pen, so the title breaks the frame line it
            // is centred on.
            SetTextTransparencyZT(p.dc, 0);
            long th = GetTextHeightZT(p.dc, g->title);
            DrawTextZT(p.dc, g->title, f.x + 6, f.y - th / 2);
        }
    }
    std::vector<ZTItem *> later;
    for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i)) {
        if (i->flags & ZTIF_Hidden) continue;
        // Put off until the other items are painted, so these end up on top of them within the
        // group.
        if (i->flags & ZTIF_CreateLast) {
            later.push_back(i);
            continue;
        }
        paintItem(p, i);
        // A self-drawing gadget runs application code that may shut the library down. The painters
        // then unwind up to paintWindow, which does no more drawing.
        if (!ZTEnv) return;
    }
    for (ZTItem *i : later) {
        paintItem(p, i);
        if (!ZTEnv) return;
    }
}

void paintPalette(Painter &p, ZTPalette *palette) {
    if (palette->flags & ZTPF_Hidden) return;
    // Collected first, because a drawing callback can change the group list during the walk. After
    // each group the palette itself is checked as well.
    std::vector<ZTGroup *> groups;
    for (ZTGroup *g = first<ZTGroup>(palette->groups); g; g = next(g))
        if (!(g->flags & ZTGF_Hidden)) groups.push_back(g);
    for (ZTGroup *g : groups) {
        paintGroup(p, g);
        if (!ZTEnv || !isAlive(palette)) return;
    }
    for (ZTPalette *c = first<ZTPalette>(palette->children); c; c = next(c)) paintPalette(p, c);
    // Painted after the groups and nested palettes, so that they cannot cover it. It lies one
    // pixel inside the area: a width of 100 at 0 gives 1 to 98.
    if (palette->flags & ZTPF_Hilite) {
        ZTRectT<long> a = paletteArea(palette);
        SetPenZT(p.dc, 0xFFFFFF00);
        DrawRectZT(p.dc, a.x + 1, a.y + 1, a.x + a.width - 2, a.y + a.height - 2);
    }
}

}  // namespace

// Repaints one rectangle of a native window from back to front: background, the palette it shows,
// window controls and, in the main window, the menu bar. Popups of controls have their own painter
// and are tried first.
void paintWindow(platform::Window *native, const ZTRectT<long> &rect) {
    if (paintControlPopup(native, rect)) return;
    ZTWindow *w = recordOf(native);
    if (!w || rect.width <= 0 || rect.height <= 0) return;
    ZTDrawInfo *dc = DrawBeginZT(w);
    if (!dc) return;
    Painter p{dc, rect};
    p.restoreClip();
    fill(p, rect, GetColorZT(Pen(1)));
    if (w->shownPalette) paintPalette(p, w->shownPalette);
    // Tested before each further step, because painting the palette can run application code that
    // ends the library; the context is then not touched again.
    if (ZTEnv) paintWindowControls(w, dc, rect);
    if (ZTEnv && w == mainWindowRecord()) menus::paintBar(dc, rect);
    if (ZTEnv) DrawEndZT(dc);
}

}  // namespace zt::gui

namespace zt::wl {

void createControl(ZTItem *item) {
    // An item that already has its handle is left alone, so calling this twice creates nothing
    // twice.
    if (!item || item->nativeControl) return;
    // The library draws every control itself; the handle marks that it is shown.
    item->nativeControl = reinterpret_cast<ZTHandle>(item);
    if (gui::gadgetControlKind(item) != gui::GadgetControl::None)
        if (controls::ControlHost *host = gui::controlHostOf(item, true))
            gui::createGadgetControl(*host, item, gui::controlRectOf(item));
    repaintItem(item);
}

void destroyControl(ZTItem *item) {
    menus::forgetItem(item);
    if (!item || !item->nativeControl) return;
    // Cleared first, so that a second call for the same item returns early.
    item->nativeControl = nullptr;
    if (controls::ControlHost *host = gui::controlHostOf(item, false)) gui::destroyGadgetControl(*host, item);
    // Does not ask whether the palette is on screen, unlike repaintItem: the area must be
    // repainted although the item is going away.
    if (item->group && item->group->palette && item->group->palette->window) {
        ZTRectT<long> r = gui::itemArea(item);
        invalidate(item->group->palette->window, &r);
    }
    // The item may be freed after this call, so the input state must drop its pointers to it. If
    // it held the mouse, the capture is released too, or further mouse input would stay tied to
    // it.
    gui::InputState &s = gui::input();
    if (s.hover == item) s.hover = nullptr;
    if (s.pendingLeave == item) s.pendingLeave = nullptr;
    if (s.captured == item) {
        s.captured = nullptr;
        platform::releaseMouse();
    }
}

void enableControl(ZTItem *item, bool enabled) {
    if (controls::ControlHost *host = gui::controlHostOf(item, false)) gui::enableGadgetControl(*host, item, enabled);
    repaintItem(item);
}

void updateControl(ZTItem *item) {
    if (controls::ControlHost *host = gui::controlHostOf(item, false)) gui::updateGadgetControl(*host, item);
    repaintItem(item);
}

// Only marks the item's area as out of date; paintWindow draws it later. Items without a window or
// not on screen are ignored, so callers need not check.
void repaintItem(ZTItem *item) {
    if (!item || !item->group || !item->group->palette || !item->group->palette->window) return;
    if (!gui::isOnScreen(item->group->palette)) return;
    ZTRectT<long> r = gui::itemArea(item);
    invalidate(item->group->palette->window, &r);
}

void createFrame(ZTGroup *group) {
    if (!group) return;
    // The handle is just a mark that makes paintGroup draw the frame. It is set even off screen,
    // so the frame is there once the palette is shown.
    group->frame = reinterpret_cast<ZTHandle>(group);
    if (group->palette && group->palette->window && gui::isOnScreen(group->palette)) {
        ZTRectT<long> r = gui::groupArea(group);
        invalidate(group->palette->window, &r);
    }
}

void destroyFrame(ZTGroup *group) {
    if (!group || !group->frame) return;
    // Cleared before the area is invalidated, so that the coming repaint leaves the frame out.
    group->frame = nullptr;
    if (group->palette && group->palette->window) {
        ZTRectT<long> r = gui::groupArea(group);
        invalidate(group->palette->window, &r);
    }
}

}  // namespace zt::wl
