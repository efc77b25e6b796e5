// Internal interface of the item and gadget modules.
#ifndef ZT_GUI_ITEM_INTERNAL_H
#define ZT_GUI_ITEM_INTERNAL_H

#include "gui/palettes/palette_internal.h"

namespace zt::gui {

// The open group of the current palette; null with error code 4 when none.
ZTGroup *groupForAddition();
// A zeroed item of a kind with empty lists and the default limits.
ZTItem *allocItem(uint32_t kind);
// Frees what an item owns and the item (it must be unlinked).
void freeItem(ZTItem *item);
// Appends an item to a group: the first item keeps only container rules,
// a negative relative id names a recent item of the group.
void appendItem(ZTGroup *group, ZTItem *item, uint16_t placement, short relativeTo);
// The nearest palette of an item.
inline ZTPalette *paletteOf(const ZTItem *item) { return item->group ? item->group->palette : nullptr; }
inline bool isGadget(const ZTItem *item) { return item && item->kind == ZTItemGadget; }

// A flattened copy of the part of a tag list before ZTGA_LabelTags (the
// gadget's own tags); *labelTags receives the part after it, or null.
TagItem *cloneGadgetTags(TagItem *tags, TagItem **labelTags);

// Applies item tags; at creation all, else only the modifiable ones.
// Returns whether anything changed.
bool applyItemTags(ZTItem *item, TagItem *tags, bool creation);

// Choices
bool setChoicesFromText(ZTItem *item, const char *text);
bool setChoicesFromList(ZTItem *item, List *list);
bool addChoice(ZTItem *item, const char *text);
bool removeChoice(ZTItem *item, unsigned long id);
void freeChoices(ZTItem *item);

// Natural size of an item, from its kind, type, size, font and tags.
void computeNaturalSize(ZTItem *item);

// The library's functions of the built-in gadget types.
int buttonFunction(ZTCustomEvent *event);
int checkBoxFunction(ZTCustomEvent *event);
int cycleFunction(ZTCustomEvent *event);
int scrollerTrackFunction(ZTCustomEvent *event);
// Where a scroller's thumb lies along a track `extent` pixels long and
// `thickness` across: start and length in pixels. Painting and the pointer share it.
void scrollerThumb(const ZTItem *track, long extent, long thickness, long *start, long *length);
int scrollerArrowFunction(ZTCustomEvent *event);
int tabStripFunction(ZTCustomEvent *event);
// Library gadgets that step or scroll with the wheel (notches up positive); false for others.
bool wheelGadget(ZTItem *item, long notches);
// Keys for the library gadget under the pointer; false when it does not take them.
bool keyGadget(ZTItem *item, uint32_t code, uint32_t qualifiers);

// Custom-function protocol: fills the event (item, qualifiers, tick, follow-up
// preset to no event unless the caller set one), makes the gadget's palette
// current, calls the function, ORs in its result qualifiers, sends its
// follow-up event and restores the current palette. Returns the function's
// answer, 0 when the item has no custom function.
ZTCustomEvent customEvent(ZTItem *item, uint16_t kind);
int callCustom(ZTItem *item, ZTCustomEvent &event);
int callCustom(ZTItem *item, uint16_t kind);

// Raises an event about an item: gadget events evaluate dependencies and go
// to the item's mouse function, its group's handler, its palette's callback
// or the application; palette events go to palettes; others to the application.
// `qualifiers` are ORed into this event only (the entered, changed and
// committed bits of entry fields and lists).
void raiseEvent(uint16_t kind, unsigned long data, ZTItem *item, uint32_t qualifiers = 0);

// State helpers shared by the gadget modules.
int32_t integerPart(double value);
void setState(ZTItem *item, double value);
void updateItem(ZTItem *item);
// Enables or hides a gadget with its label chain.
void setEnabled(ZTItem *item, bool enabled);
void setVisible(ZTItem *item, bool visible);

// Icons by id; null when unknown.
ZTBitmap *findIcon(uint16_t id);

}  // namespace zt::gui

#endif
