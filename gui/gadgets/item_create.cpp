// Adding gadgets, texts, images and lines to the open group.
#include <initializer_list>

#include <bitset>
#include <cstring>

#include "foundation/tag_args.h"
#include "gui/dependencies/gadget_dependencies.h"
#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/gadgets/item_internal.h"
#include "gui/layout/layout.h"
#include "gui/palettes/placement.h"

namespace zt::gui {

// Builds items and appends them to the open group of ZTEnv->currentPalette, so a palette with an
// open group must be current first. The public overloads lead to addGadget, addTextItem, addImage
// or addLine. These let tags override the plain arguments, allocate a zeroed item, give it its own
// copy of the tags, apply them, place the item at the group's tail and measure it. An item that
// fails before it is appended goes through freeItem, a later one through discard. Failure returns
// null with errorCode set, except that a null ZTEnv returns null at once.
ZTGroup *groupForAddition() {
    ZTPalette *p = ZTEnv->currentPalette;
    ZTGroup *g = p ? p->openGroup : nullptr;
    if (!g) ZTEnv->errorCode = ZTERR_NoPalette;
    return g;
}

ZTItem *allocItem(uint32_t kind) {
    auto *item = static_cast<ZTItem *>(AllocMemoryZT(sizeof(ZTItem), ZTMEM_Clear));
    if (!item) {
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    item->kind = kind;
    // Zeroed memory is not an empty list. The loops over choices start at head and read its succ,
    // so head has to point at the list's end marker before anything walks it.
    NewList(&item->choices);
    NewList(&item->dependencies);
    item->minimum = INT32_MIN;
    item->maximum = INT32_MAX;
    item->realMinimum = -2147483648.0;
    item->realMaximum = 2147483647.0;
    item->gap = -1;
    return item;
}

void freeItem(ZTItem *item) {
    clearDependencies(item);
    freeChoices(item);
    // The text of a text item is the same pointer as its node name, while a gadget's title is a
    // separate copy. The test keeps the shared string from being freed twice.
    if (item->text != item->node.name) FreeMemoryZT(item->text);
    FreeMemoryZT(item->node.name);
    FreeMemoryZT(item->textBuffer);
    FreeMemoryZT(item->tags);
    FreeMemoryZT(item);
}

namespace {

// The n-th most recent item before `before` (null: the end) not made by the library.
ZTItem *recentItem(ZTGroup *group, ZTItem *before, int n) {
    // Library items are passed over without counting. After button 5 and a titled cycle 6, the
    // group holds 5, 6 and the label of 6; n = 1 gives 6 and n = 2 gives 5.
    ZTItem *i = before ? previous(before) : last<ZTItem>(group->items);
    for (; i; i = previous(i))
        if (!(i->flags & ZTIF_Library) && --n == 0) return i;
    return nullptr;
}

// The most recent item of the group with this id.
ZTItem *latestWithId(ZTGroup *group, uint16_t id) {
    for (ZTItem *i = last<ZTItem>(group->items); i; i = previous(i))
        if (itemId(i) == id) return i;
    return nullptr;
}

}  // namespace

void appendItem(ZTGroup *group, ZTItem *item, uint16_t placement, short relativeTo) {
    // The first item has no neighbour to be placed against. This test and the search for a recent
    // item must both run before AddTail, or the new item would find itself.
    if (List_Empty(&group->items)) placement = containerPlacementOnly(placement);
    item->placement = placement;
    if (relativeTo < 0) {
        item->reference = recentItem(group, nullptr, -relativeTo);
        // A negative number that reaches back past the first item leaves no reference and relative
        // id 0.
        item->relativeId = item->reference ? itemId(item->reference) : 0;
    } else if (!item->reference) {
        // A plain id is only stored here and not looked up. Labels and scroller arrows arrive with
        // their reference already set, and keep it.
        item->relativeId = uint16_t(relativeTo);
    }
    item->group = group;
    readItemSpacing(item);
    AddTail(&group->items, &item->node);
}

TagItem *cloneGadgetTags(TagItem *tags, TagItem **labelTags) {
    *labelTags = nullptr;
    // The copy is one flat array, so t + 1 is the next tag. With width 50, ZTGA_LabelTags, id 7,
    // the gadget keeps width 50 and the label gets id 7. When either copy fails the result is null
    // and *labelTags is null too, so the caller has nothing to free.
    TagItem *copy = CloneTagItems(tags);
    if (!copy) return nullptr;
    for (TagItem *t = copy; t->tag != TagDone; ++t)
        if (t->tag == ZTGA_LabelTags) {
            *labelTags = CloneTagItems(t + 1);
            if (!*labelTags) {
                FreeMemoryZT(copy);
                return nullptr;
            }
            *t = TagItem{TagDone, 0};
            break;
        }
    return copy;
}

}  // namespace zt::gui

using namespace zt::gui;

namespace {

// The arguments that the tags may override, read before anything is made.
struct AddArgs {
    uint16_t id;
    uint16_t placement;
    short relativeTo;
    ZTGadgetType type;
    ZTGadgetSize size;
};

// When a tag occurs twice the later one wins. The walk ends at ZTGA_LabelTags because what follows
// belongs to the label: an id there must not become the gadget's id.
void overrideArgs(AddArgs &a, TagItem *tags) {
    TagItem *state = tags;
    while (TagItem *t = NextTagItem(&state)) {
        switch (t->tag) {
        case ZTGA_ID: a.id = uint16_t(t->data); break;
        case ZTGA_Placement: a.placement = uint16_t(t->data); break;
        case ZTGA_RelativeTo: a.relativeTo = short(t->data); break;
        case ZTGA_Type: a.type = ZTGadgetType(t->data); break;
        case ZTGA_Size: a.size = ZTGadgetSize(t->data); break;
        case ZTGA_LabelTags: return;
        default: break;
        }
    }
}

// For these types the title becomes a text item of its own beside the gadget. Other types keep a
// copy of it in their own text field.
bool labelledType(ZTGadgetType t) {
    return t == ZTGadgetCycle || t == ZTGadgetText || t == ZTGadgetInteger || t == ZTGadgetReal ||
           t == ZTGadgetPopup;
}

// Adds a text item; a library label (id 65534) is linked to its gadget.
ZTItem *addText(ZTGroup *group, uint16_t id, uint16_t placement, short relativeTo, ZTItem *gadget,
                const char *text, TagItem *tags) {
    // The type and size only fill the struct; a text item uses just the id, placement and relative
    // id from it.
    AddArgs a{id, placement, relativeTo, ZTGadgetButton, ZTSizeStandard};
    overrideArgs(a, tags);
    ZTItem *item = allocItem(ZTItemText);
    if (!item) return nullptr;
    item->node.id = a.id;
    // A null text is accepted and leaves the item without a name.
    if (text && !AddName(&item->node, text)) {
        freeItem(item);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    item->text = item->node.name;
    item->tags = CloneTagItems(tags);
    if (!item->tags) {
        freeItem(item);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    applyItemTags(item, item->tags, true);

    // The id is tested after the overrides. Label tags that carry another ZTGA_ID therefore make
    // an ordinary text item that is not linked to the gadget.
    if (a.id == ZTLabelID) {
        item->flags |= ZTIF_Library;
        // This serves callers who add a label themselves with AddTextZT: they name the gadget by a
        // positive relative id. The search runs from the end, so of several items with that id the
        // newest gets the label.
        if (!gadget && a.relativeTo > 0) gadget = latestWithId(group, uint16_t(a.relativeTo));
        if (gadget) {
            item->reference = gadget;
            item->relativeId = itemId(gadget);
            // The link fills one slot of the gadget, and the x rule is asked before the y rule.
            // With any other pair of rules the label still refers to the gadget, but the gadget
            // has no link back, so withLabels will not reach the label from it.
            unsigned xr = xRule(a.placement), yr = yRule(a.placement);
            if (xr == 1) gadget->leftLabel = item;
            else if (xr == 2) gadget->rightLabel = item;
            else if (yr == 1) gadget->aboveLabel = item;
            else if (yr == 2) gadget->belowLabel = item;
            // The label takes over these two flags as they stand now, so the label of a gadget
            // created hidden starts hidden as well.
            if (gadget->flags & ZTIF_Collapse) item->flags |= ZTIF_Collapse;
            if (gadget->flags & ZTIF_Hidden) item->flags |= ZTIF_Hidden;
        }
    }
    appendItem(group, item, a.placement, a.relativeTo);
    computeNaturalSize(item);
    return item;
}

// Removes an item that was just appended (an addition failed half-way).
void discard(ZTItem *item) {
    // Null is accepted because addScroller calls this for its first arrow even when that arrow was
    // never made.
    if (!item) return;
    Remove(&item->node);
    freeItem(item);
}

// Highest ids at or below 32767 that no item of the palette uses.
void freeItemIds(ZTPalette *p, uint16_t out[2]) {
    // Ids from 32768 up, such as the label id 65534, are ignored. If 32767 is taken and the next
    // two are free, the result is 32766 and 32765. Id 0 is never offered; it fills the places for
    // which no free id was found.
    std::bitset<32768> used;
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i))
            if (itemId(i) < 32768) used.set(itemId(i));
    int k = 0;
    for (int id = 32767; id > 0 && k < 2; --id)
        if (!used.test(id)) out[k++] = uint16_t(id);
    while (k < 2) out[k++] = 0;
}

// Each arrow gets its own clone of this array, because freeItem frees an item's tags.
TagItem NoGapTags[] = {{ZTLA_NoGap, 0}, {TagDone, 0}};

// A scroller: the track gadget and its two arrow parts, linked to it as labels.
ZTItem *addScroller(ZTGroup *group, const AddArgs &a, TagItem *tags) {
    ZTItem *track = allocItem(ZTItemGadget);
    if (!track) return nullptr;
    track->node.id = a.id;
    track->type = a.type;
    track->size = a.size;
    // These defaults must be set before applyItemTags, so that tags can replace them.
    track->minimum = 0;
    track->maximum = 100;
    track->realMinimum = 0.0;
    track->realMaximum = 100.0;
    track->step = 1;
    track->page = 10;
    track->customFunc = scrollerTrackFunction;
    TagItem *labelTags;
    track->tags = cloneGadgetTags(tags, &labelTags);
    FreeMemoryZT(labelTags);  // a scroller has no label
    if (!track->tags) {
        freeItem(track);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    applyItemTags(track, track->tags, true);
    appendItem(group, track, a.placement, a.relativeTo);

    uint16_t ids[2];
    // The track is already in the group, so its own id counts as used.
    freeItemIds(group->palette, ids);
    bool horizontal = a.type == ZTGadgetHScroller;
    ZTItem *parts[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        ZTItem *arrow = allocItem(ZTItemGadget);
        if (arrow) arrow->tags = CloneTagItems(NoGapTags);
        if (!arrow || !arrow->tags) {
            if (arrow) freeItem(arrow);
            // Arrows are made one at a time, so at this point parts[0] is either null or fully
            // appended. The arrow that failed is not in the list yet and is freed directly.
            discard(parts[0]);
            discard(track);
            ZTEnv->errorCode = ZTERR_General;
            return nullptr;
        }
        arrow->node.id = ids[k];
        arrow->type = ZTGadgetCustom;
        // ZTIF_Library keeps the arrows out of the count of recent items, so -1 after a scroller
        // means the track. The collapse and small flags are copied from the track after its tags
        // were applied.
        arrow->flags |= ZTIF_Library | ZTIF_Ticks | (track->flags & (ZTIF_Collapse | ZTIF_Small));
        // Having an owner is what makes gadgetNaturalSize give the arrow a fixed 16 by 16.
        arrow->owner = track;
        arrow->reference = track;
        arrow->value816 = k;  // 0 steps down, 1 steps up
        arrow->customFunc = scrollerArrowFunction;
        // Arrow 0 of a horizontal scroller gets 0x0401 and becomes the left label, arrow 1 gets
        // 0x0402 and becomes the right one. A vertical scroller uses 0x0104 above and 0x0204
        // below.
        uint16_t placement = horizontal ? (k ? 0x0402 : 0x0401) : (k ? 0x0204 : 0x0104);
        appendItem(group, arrow, placement, 0);
        arrow->relativeId = itemId(track);
        parts[k] = arrow;
    }
    if (horizontal) {
        // Through these links withLabels reaches the arrows, so enabling or hiding the track does
        // the same to them.
        track->leftLabel = parts[0];
        track->rightLabel = parts[1];
    } else {
        track->aboveLabel = parts[0];
        track->belowLabel = parts[1];
    }
    // The create events wait until all three items exist and are linked, so a function called here
    // finds the complete scroller.
    for (ZTItem *i : {track, parts[0], parts[1]}) {
        if (i->customFunc) callCustom(i, ZTCE_Create);
        computeNaturalSize(i);
    }
    return track;
}

// Works in a fixed order: defaults and buffers, copied tags, library function, applied tags,
// placement, label, create event, size. Until appendItem an error goes through fail; after it the
// item must be unlinked too. Scrollers leave early because they consist of three items.
ZTItem *addGadget(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetType type,
                  ZTGadgetSize size, const char *title, TagItem *tags) {
    if (!ZTEnv) return nullptr;
    ZTGroup *group = groupForAddition();
    if (!group) return nullptr;
    AddArgs a{id, placement, relativeTo, type, size};
    overrideArgs(a, tags);
    // An unknown size becomes the standard one, since sizes index the table of grid widths.
    if (a.size < ZTSizeStandard || a.size > ZTSizeFiveSixths) a.size = ZTSizeStandard;
    if (a.type == ZTGadgetHScroller || a.type == ZTGadgetVScroller) return addScroller(group, a, tags);

    ZTItem *item = allocItem(ZTItemGadget);
    if (!item) return nullptr;
    auto fail = [&] {
        freeItem(item);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    };
    item->node.id = a.id;
    item->type = a.type;
    item->size = a.size;
    // An empty title makes no label.
    bool labelled = labelledType(a.type) && title && *title;
    if (title && !labelledType(a.type) && !(item->text = AllocString(title))) return fail();
    if (a.type == ZTGadgetText) {
        // 255 characters and the terminator fill the 256 bytes.
        item->maximum = 255;
        if (!(item->textBuffer = static_cast<char *>(AllocMemoryZT(256, ZTMEM_Clear)))) return fail();
    } else if (a.type == ZTGadgetReal) {
        if (!(item->textBuffer = static_cast<char *>(AllocMemoryZT(13, ZTMEM_Clear)))) return fail();
    }
    TagItem *labelTags = nullptr;
    if (!(item->tags = cloneGadgetTags(tags, &labelTags))) return fail();
    // Frees the label tags on each way out from here on. That is right even when a label is made,
    // because addText clones the tags it is given.
    struct LabelTagsOwner {
        TagItem *&tags;
        ~LabelTagsOwner() { FreeMemoryZT(tags); }
    } labelTagsOwner{labelTags};
    switch (a.type) {
    case ZTGadgetButton:
    case ZTGadgetToggle:
    case ZTGadgetRadio: item->customFunc = buttonFunction; break;
    case ZTGadgetCheckBox: item->customFunc = checkBoxFunction; break;
    case ZTGadgetTextBox: item->customFunc = textBoxFunction; break;
    case ZTGadgetTextView: item->customFunc = textViewFunction; break;
    case ZTGadgetSplitter: item->customFunc = splitterFunction; break;
    case ZTGadgetLabel: item->customFunc = ZTLib_LabelCustomFunc; break;
    default: break;
    }
    applyItemTags(item, item->tags, true);
    if (a.type == ZTGadgetText && item->maximum > 255) {
        // A longer maximum needs a buffer that holds it.
        long length = item->maximum;
        // A maximum of 1000 takes 1001 bytes. The new buffer is allocated before the old one is
        // freed, so if that fails the item still holds a valid pointer for freeItem.
        auto *buffer = static_cast<char *>(AllocMemoryZT(length + 1, ZTMEM_Clear));
        if (!buffer) return fail();
        FreeMemoryZT(item->textBuffer);
        item->textBuffer = buffer;
    }
    if (a.type == ZTGadgetText && item->maximum < 0) item->maximum = 0;
    appendItem(group, item, a.placement, a.relativeTo);

    // The label comes after its gadget in the group. addText can fail only before it links or
    // appends the label, so the gadget can be discarded without a label still pointing at it.
    if (labelled && !addText(group, ZTLabelID, 0x0501, 0, item, title, labelTags)) {
        discard(item);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }

    // From here on a cycle is a custom gadget, so code that tests the type later must not expect
    // ZTGadgetCycle. This has to come after the label, which was chosen by the original type. A
    // function that is already set is kept.
    if (item->type == ZTGadgetCycle) {
        item->type = ZTGadgetCustom;
        if (!item->customFunc) item->customFunc = cycleFunction;
        // Choices made from text are numbered from 1, so a cycle that has choices but no state yet
        // starts on the first.
        if (item->state < 1 && !List_Empty(&item->choices)) item->state = 1;
    }
    // The create event precedes the measuring because computeNaturalSize may ask the same function
    // for its size.
    if (item->customFunc) callCustom(item, ZTCE_Create);
    computeNaturalSize(item);
    return item;
}

}  // namespace

ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetType type,
                    ZTGadgetSize size, const char *title, TagItem *tags) {
    return addGadget(id, placement, relativeTo, type, size, title, tags);
}

ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetType type,
                    ZTGadgetSize size, ZTStringId titleId, TagItem *tags) {
    return addGadget(id, placement, relativeTo, type, size, text(titleId), tags);
}

ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetType type,
                    ZTGadgetSize size, const char *title, ZTTagArg tag1, ...) {
    // The macro provides zt_tags from the variable arguments and also returns the result, so no
    // return statement follows it.
    ZT_FORWARD_TAGS(tag1, addGadget(id, placement, relativeTo, type, size, title, zt_tags));
}

ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetType type,
                    ZTGadgetSize size, ZTStringId titleId, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, addGadget(id, placement, relativeTo, type, size, text(titleId), zt_tags));
}

namespace {

ZTItem *addTextItem(unsigned short id, unsigned short placement, short relativeTo, const char *textValue,
                    TagItem *tags) {
    if (!ZTEnv) return nullptr;
    ZTGroup *group = groupForAddition();
    if (!group) return nullptr;
    // No gadget is passed, so a text with the label id has to find its gadget through the relative
    // id.
    return addText(group, id, placement, relativeTo, nullptr, textValue, tags);
}

// Gives an item made for the open group a copy of its tags, places it and
// measures it; null (the item freed) when the tags cannot be copied.
ZTItem *placeWithTags(ZTGroup *group, ZTItem *item, const AddArgs &a, TagItem *tags) {
    if (!(item->tags = CloneTagItems(tags))) {
        freeItem(item);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    applyItemTags(item, item->tags, true);
    appendItem(group, item, a.placement, a.relativeTo);
    computeNaturalSize(item);
    return item;
}

ZTItem *addImage(unsigned short id, unsigned short placement, short relativeTo, unsigned short iconId,
                 TagItem *tags) {
    if (!ZTEnv) return nullptr;
    ZTGroup *group = groupForAddition();
    if (!group) return nullptr;
    AddArgs a{id, placement, relativeTo, ZTGadgetButton, ZTSizeStandard};
    overrideArgs(a, tags);
    ZTItem *item = allocItem(ZTItemImage);
    if (!item) return nullptr;
    item->node.id = a.id;
    item->iconIds[0] = iconId;
    // An id without an icon still makes an item; while icons[0] is null, computeNaturalSize gives
    // it 0 by 0.
    item->icons[0] = findIcon(iconId);
    return placeWithTags(group, item, a, tags);
}

ZTItem *addLine(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size,
                unsigned long value, TagItem *tags) {
    if (!ZTEnv) return nullptr;
    ZTGroup *group = groupForAddition();
    if (!group) return nullptr;
    AddArgs a{id, placement, relativeTo, ZTGadgetButton, size};
    overrideArgs(a, tags);
    ZTItem *item = allocItem(ZTItemLine);
    if (!item) return nullptr;
    item->node.id = a.id;
    item->size = size;
    item->value816 = value;  // a line keeps its colour word (or thickness code) here
    return placeWithTags(group, item, a, tags);
}

}  // namespace

ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, const char *textValue,
                  TagItem *tags) {
    return addTextItem(id, placement, relativeTo, textValue, tags);
}

ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, ZTStringId textId,
                  TagItem *tags) {
    return addTextItem(id, placement, relativeTo, text(textId), tags);
}

ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, const char *textValue,
                  ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, addTextItem(id, placement, relativeTo, textValue, zt_tags));
}

ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, ZTStringId textId,
                  ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, addTextItem(id, placement, relativeTo, text(textId), zt_tags));
}

ZTItem *AddImageZT(unsigned short id, unsigned short placement, short relativeTo, unsigned short iconId,
                   TagItem *tags) {
    return addImage(id, placement, relativeTo, iconId, tags);
}

ZTItem *AddImageZT(unsigned short id, unsigned short placement, short relativeTo, unsigned short iconId,
                   ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, addImage(id, placement, relativeTo, iconId, zt_tags));
}

ZTItem *AddLineZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size,
                  unsigned long value, TagItem *tags) {
    return addLine(id, placement, relativeTo, size, value, tags);
}

ZTItem *AddLineZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size,
                  unsigned long value, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, addLine(id, placement, relativeTo, size, value, zt_tags));
}
