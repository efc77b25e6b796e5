// Reading gadget tags at creation and in ModifyItemZT.
#include <initializer_list>

#include <cmath>
#include <cstring>

#include "foundation/tag_args.h"
#include "gui/gadgets/gadget_metrics.h"
#include "gui/gadgets/item_internal.h"
#include "gui/palettes/placement.h"

namespace zt::gui {

namespace {

// Saturates before rounding, so lround only sees values that fit the result. Halves round away
// from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundedLimit(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;  // also NaN
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(std::lround(v));
}

// Stores the value only when it differs and reports whether it did; applyItemTags adds these
// results up to decide if an update is due. Both parameters deduce the same T, so callers cast the
// tag data to the exact type of the field.
template <class T>
bool assign(T &field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

// True only when the flag was clear before, so repeating the tag counts as no change. Nothing here
// clears a flag again.
bool setFlag(ZTItem *item, uint32_t flag) {
    if (item->flags & flag) return false;
    item->flags |= flag;
    return true;
}

// Tags that texts, images and lines take.
bool appliesToNonGadget(unsigned long tag, uint32_t kind) {
    switch (tag) {
    case ZTGA_XNudge:
    case ZTGA_YNudge:
    case ZTGA_Cursor:
    case ZTGA_UserData:
    case ZTGA_Collapse:
        return true;
    case ZTGA_CentreText:
        return kind == ZTItemText;
    case ZTGA_StretchWidth:
    case ZTGA_StretchHeight:
        return kind == ZTItemLine;
    default:
        return false;
    }
}

// Tags that act on an existing item. Those not listed here, such as ZTGA_MaxChars or ZTGA_Tint,
// are skipped unless the item is being created.
bool modifiable(unsigned long tag) {
    switch (tag) {
    case ZTGA_XNudge:
    case ZTGA_YNudge:
    case ZTGA_ID:
    case ZTGA_Placement:
    case ZTGA_RelativeTo:
    case ZTGA_Title:
    case ZTGA_TitleID:
    case ZTGA_Min:
    case ZTGA_Max:
    case ZTGA_RealMin:
    case ZTGA_RealMax:
    case ZTGA_ChoiceList:
    case ZTGA_Choices:
    case ZTGA_ChoicesID:
    case ZTGA_Cursor:
    case ZTGA_UserData:
    case ZTGA_Page:
    case ZTGA_RemoveChoice:
    case ZTGA_AddChoice:
    case ZTGA_AddChoiceID:
    case ZTGA_Menu:
    case ZTGA_CustomData2:
    case ZTGA_Step:
    case ZTGA_Value816:
        return true;
    default:
        return false;
    }
}

// Looks left, right, above and below, in that order, for a text the library made. A neighbour
// without ZTIF_Library is passed over, so setTitle does not rename an item the caller made.
ZTItem *labelOf(ZTItem *item) {
    for (ZTItem *l : {item->leftLabel, item->rightLabel, item->aboveLabel, item->belowLabel})
        if (l && l->kind == ZTItemText && (l->flags & ZTIF_Library)) return l;
    return nullptr;
}

// A title shown by a separate label is changed on that label; without one the item's own text is
// replaced. An equal string returns false, which spares the caller an update.
bool setTitle(ZTItem *item, const char *title) {
    if (ZTItem *label = labelOf(item)) {
        if (label->node.name && title && std::strcmp(label->node.name, title) == 0) return false;
        AddName(&label->node, title);
        // The label's text points at the node's name rather than at a copy, so it has to be set
        // again after AddName, and before the size is computed from it.
        label->text = label->node.name;
        computeNaturalSize(label);
        return true;
    }
    // Comparing first also covers a caller that passes the item's own text pointer: it returns
    // here, before that memory is freed.
    if (item->text && title && std::strcmp(item->text, title) == 0) return false;
    FreeMemoryZT(item->text);
    item->text = AllocString(title);
    return true;
}

// The n-th item before `item` not made by the library.
ZTItem *recentBefore(ZTItem *item, int n) {
    // Library-made items fail the first test and so do not use up a count. With n = 1 the nearest
    // other item is returned; when the list runs out first, the result is null.
    for (ZTItem *i = previous(item); i; i = previous(i))
        if (!(i->flags & ZTIF_Library) && --n == 0) return i;
    return nullptr;
}

}  // namespace

// Walks the list in order, so the later of two equal tags wins. The result says whether a
// modification needs updateItem; several cases that are reached only at creation leave it
// untouched.
bool applyItemTags(ZTItem *item, TagItem *tags, bool creation) {
    bool changed = false;
    bool gadget = item->kind == ZTItemGadget;
    TagItem *state = tags;
    while (TagItem *t = NextTagItem(&state)) {
        unsigned long tag = t->tag;
        unsigned long data = t->data;
        // Ends the walk altogether: tags behind this one are not applied to the item.
        if (tag == ZTGA_LabelTags) break;
        if (!gadget && !appliesToNonGadget(tag, item->kind)) continue;
        if (!creation && !modifiable(tag)) continue;
        switch (tag) {
        case ZTGA_XNudge: changed |= assign(item->xNudge, int16_t(data)); break;
        case ZTGA_YNudge: changed |= assign(item->yNudge, int16_t(data)); break;
        case ZTGA_ID:
            // While an item is being created, its id, placement, reference and title are left
            // alone here; these cases act only on later changes.
            if (!creation) changed |= assign(item->node.id, uint32_t(uint16_t(data)));
            break;
        case ZTGA_Placement:
            if (!creation) {
                uint16_t placement = uint16_t(data);
                // The first item of a group has no earlier item to stand against, so its placement
                // is reduced before it is compared and stored.
                if (item->group && first<ZTItem>(item->group->items) == item)
                    placement = containerPlacementOnly(placement);
                changed |= assign(item->placement, placement);
            }
            break;
        case ZTGA_RelativeTo:
            if (!creation) {
                // A negative value counts back over items: -1 is the nearest earlier one not made
                // by the library. A positive value is an id; it is stored with a null reference,
                // so that layout looks the item up by id. Zero clears both fields.
                short relative = short(data);
                ZTItem *reference = relative < 0 ? recentBefore(item, -relative) : nullptr;
                uint16_t id = relative < 0 ? (reference ? itemId(reference) : 0) : uint16_t(relative);
                // The single | makes both assignments run; with || the second would be skipped
                // once the first reported a change. The limit tags below rely on the same thing.
                changed |= assign(item->reference, reference) | assign(item->relativeId, id);
            }
            break;
        case ZTGA_Title:
            if (!creation) changed |= setTitle(item, reinterpret_cast<const char *>(data));
            break;
        case ZTGA_TitleID:
            if (!creation) changed |= setTitle(item, text(data));
            break;
        case ZTGA_MaxChars:
            // Shares the maximum field with ZTGA_Max, so whichever tag comes later in the list
            // decides it.
            item->maxChars = int32_t(data);
            item->maximum = int32_t(data);
            break;
        case ZTGA_Min:
            // Integer and real limits are kept in step, whichever kind of tag sets them.
            changed |= assign(item->minimum, int32_t(data)) | assign(item->realMinimum, double(int32_t(data)));
            break;
        case ZTGA_Max:
            changed |= assign(item->maximum, int32_t(data)) | assign(item->realMaximum, double(int32_t(data)));
            break;
        case ZTGA_RealMin:
            // The data is a pointer to a double, read at once and not kept. Null leaves both
            // limits as they are. A real minimum of 2.5 is stored as 2.5 and as the integer 3.
            if (data) {
                double v = *reinterpret_cast<const double *>(data);
                changed |= assign(item->realMinimum, v) | assign(item->minimum, roundedLimit(v));
            }
            break;
        case ZTGA_RealMax:
            if (data) {
                double v = *reinterpret_cast<const double *>(data);
                changed |= assign(item->realMaximum, v) | assign(item->maximum, roundedLimit(v));
            }
            break;
        case ZTGA_ChoiceList:
            // New choices are not compared with the old ones, so setting the same list again still
            // counts as a change.
            setChoicesFromList(item, reinterpret_cast<List *>(data));
            item->flags |= ZTIF_ChoicesChanged;
            changed = true;
            break;
        case ZTGA_Choices:
            setChoicesFromText(item, reinterpret_cast<const char *>(data));
            item->flags |= ZTIF_ChoicesChanged;
            changed = true;
            break;
        case ZTGA_ChoicesID:
            setChoicesFromText(item, text(data));
            item->flags |= ZTIF_ChoicesChanged;
            changed = true;
            break;
        case ZTGA_Icon:
            item->iconIds[0] = uint16_t(data);
            item->icons[0] = findIcon(uint16_t(data));
            break;
        case ZTGA_SelectedIcon:
            item->iconIds[1] = uint16_t(data);
            item->icons[1] = findIcon(uint16_t(data));
            break;
        case ZTGA_MouseFunc: item->mouseFunc = reinterpret_cast<ZTEventFunc>(data); break;
        case ZTGA_CustomFunc: item->customFunc = reinterpret_cast<ZTCustomFunc>(data); break;
        case ZTGA_Cursor: changed |= assign(item->cursor, uint16_t(data)); break;
        case ZTGA_UserData: changed |= assign(item->userData, reinterpret_cast<void *>(data)); break;
        case ZTGA_CreateLast: item->flags |= ZTIF_CreateLast; break;
        case ZTGA_Page: changed |= assign(item->page, uint32_t(data)); break;
        case ZTGA_Step: changed |= assign(item->step, uint32_t(data)); break;
        case ZTGA_Collapse: changed |= setFlag(item, ZTIF_Collapse); break;
        case ZTGA_StretchWidth: item->flags |= ZTIF_StretchWidth; break;
        case ZTGA_StretchHeight: item->flags |= ZTIF_StretchHeight; break;
        case ZTGA_RemoveChoice:
            // Flags and result change only if removeChoice reports success.
            if (removeChoice(item, data)) {
                item->flags |= ZTIF_ChoicesChanged;
                changed = true;
            }
            break;
        case ZTGA_AddChoice:
        case ZTGA_AddChoiceID:
            addChoice(item, tag == ZTGA_AddChoice ? reinterpret_cast<const char *>(data) : text(data));
            item->flags |= ZTIF_ChoicesChanged;
            changed = true;
            break;
        case ZTGA_Menu: changed |= assign(item->menu, reinterpret_cast<ZTMenu *>(data)); break;
        case ZTGA_Small: item->flags |= ZTIF_Small; break;
        case ZTGA_MinWidth: item->minWidth = int32_t(data); break;
        case ZTGA_MinHeight: item->minHeight = int32_t(data); break;
        case ZTGA_CustomData2: changed |= assign(item->customData2, reinterpret_cast<void *>(data)); break;
        case ZTGA_Value816: changed |= assign(item->value816, data); break;
        case ZTGA_Tint:
            item->tint = uint32_t(data);
            // Needed because zero is a possible tint value and could not mean "none"; the fill
            // colour works the same way.
            item->hasTint = 1;
            break;
        case ZTGA_KeepNative: item->flags |= ZTIF_KeepNative; break;
        case ZTGA_CentreText: {
            const GadgetMetrics &m = gadgetMetrics();
            // Centres a text line in the standard height, with odd spare space rounded up: heights
            // 24 and 13 leave 11, giving a nudge of 6. It replaces a ZTGA_YNudge that came earlier
            // in the list.
            item->yNudge = int16_t((m.standardHeight - m.font.aveCharHeight + 1) / 2);
            break;
        }
        case ZTGA_FillColour:
            item->fillColour = uint32_t(data);
            item->hasFillColour = 1;
            break;
        case ZTGA_Data822: item->data822 = reinterpret_cast<void *>(data); break;
        default: break;
        }
    }
    return changed;
}

}  // namespace zt::gui

using namespace zt::gui;

void ModifyItemZT(ZTItem *item, TagItem *tags) {
    // Without an environment, or for texts, images and lines, the call does nothing.
    if (!ZTEnv || !isGadget(item)) return;
    if (applyItemTags(item, tags, false)) updateItem(item);
}

void ModifyItemZT(unsigned short id, TagItem *tags) {
    if (!ZTEnv) return;
    ModifyItemZT(FindItemZT(id), tags);
}

// The variadic forms gather their arguments into a tag list and pass it to the list forms above,
// so the same filtering applies.
void ModifyItemZT(ZTItem *item, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, ModifyItemZT(item, zt_tags)); }

void ModifyItemZT(unsigned short id, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, ModifyItemZT(id, zt_tags)); }
