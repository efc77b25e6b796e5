// Internal interface of the library's custom gadgets: label, text box, text
// view, splitter and the floater's tab strip.
#ifndef ZT_GUI_CUSTOM_GADGETS_H
#define ZT_GUI_CUSTOM_GADGETS_H

#include <string>
#include <vector>

#include "zt_gui.h"

namespace zt::gui {

int textBoxFunction(ZTCustomEvent *event);
int textViewFunction(ZTCustomEvent *event);
int splitterFunction(ZTCustomEvent *event);

// The text box's in-place entry field: opened over the box; a palette that
// closes lets go of an entry field of its own.
void openTextBoxEntry(ZTItem *box);
void forgetTextBoxEntry(ZTPalette *closing);
ZTItem *openTextBoxEntryOwner();
// Tab while a box's entry field has the keys: true when it was taken.
bool textBoxEntryTab(bool backwards);
bool textBoxKey(ZTItem *item, uint32_t code, uint32_t qualifiers);

// The wheel over a text view scrolls it; false for other gadgets.
bool textViewWheel(ZTItem *item, long notches);
// Keys over a hovered text view: scrolling, Ctrl+C copies the selection.
bool textViewKey(ZTItem *item, uint32_t code, uint32_t qualifiers);
// The selected lines (the whole text without a selection), and the line counts.
std::string textViewSelection(ZTItem *item);
long textViewLines(ZTItem *item, long *visible, long *lineHeight);
// The floater's tab strip: tab rectangles in window coordinates, the palette
// whose tab lies under a point, and the arrow keys over the strip.
struct TabGeometry {
    ZTPalette *palette;
    long x, width;
};
std::vector<TabGeometry> tabStripTabs(ZTWindow *window, ZTDrawInfo *dc);
bool tabHit(const TabGeometry &tab, long x, long y);
ZTPalette *tabStripPaletteAt(ZTWindow *window, long x, long y);
bool tabStripKey(ZTItem *strip, uint32_t code, uint32_t qualifiers);

// Keys over a hovered splitter move it by a few pixels.
bool splitterKey(ZTItem *item, uint32_t code, uint32_t qualifiers);

}  // namespace zt::gui

#endif
