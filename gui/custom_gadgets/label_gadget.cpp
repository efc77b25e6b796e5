// The label: a title centred on a plain field.
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/windows/window_layer.h"

using namespace zt::gui;

// Fills the label's area and centres its text on it, or the node's name when it has no text. An
// update only asks the window layer for a repaint; the painting is done on the two draw kinds, and
// other events just return 1.
int ZTLib_LabelCustomFunc(ZTCustomEvent *e) {
    if (!e || !e->item) return 1;
    ZTItem *item = e->item;
    if (e->kind == ZTCE_Update) {
        zt::wl::repaintItem(item);
        return 1;
    }
    if (e->kind != ZTCE_Draw && e->kind != ZTCE_DrawDisabled) return 1;
    bool disabled = e->kind == ZTCE_DrawDisabled;
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return 1;
    fillArea(dc, 0, 0, item->width, item->height, gadgetColour(stylePen(14), disabled));
    SetFontZT(dc, (item->flags & ZTIF_Small) ? 1 : 0);
    const char *title = item->text ? item->text : item->node.name;
    drawCentred(dc, title, 0, 0, item->width, item->height, gadgetColour(stylePen(7), disabled));
    DrawEndZT(dc);
    return 1;
}
