// Beginning and ending palette descriptions.
#include <bitset>

#include "foundation/tag_args.h"
#include "gui/palettes/palette_internal.h"

using namespace zt::gui;

namespace {

// Opens and finishes palette descriptions, which may nest. InitPaletteZT allocates a palette and
// makes it the one being built, linked under the palette already being built if there is one.
// EndPaletteZT gives it its id, title and tags and hands building back to the parent. A palette
// without a parent joins builtPalettes only at that point. Errors gather in ZTEnv->errorCode,
// which decides the result of EndPaletteZT.
constexpr uint16_t HighestFreeId = 64999;

// The highest id below 65000 that no held palette uses; 0 when all are taken.
uint16_t freePaletteId() {
    std::bitset<65536> used;
    walkAll([&](ZTPalette *p) {
        used.set(paletteId(p));
        return false;
    });
    // Searches downwards: with 64999 and 64998 taken, the result is 64997. Id 0 is never tried,
    // since EndPaletteZT reads it as a request for a free id.
    for (uint16_t id = HighestFreeId; id >= 1; --id)
        if (!used.test(id)) return id;
    return 0;
}

void readEndTags(ZTPalette *p, TagItem *tags) {
    // On unless the tags say otherwise.
    p->autoFocus = 1;
    TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) {
        switch (item->tag) {
        case ZTPA_Cursor:
            p->cursor = uint16_t(item->data);
            break;
        case ZTPA_Callback:
            p->callback = reinterpret_cast<ZTEventFunc>(item->data);
            break;
        case ZTPA_KeySection:
            p->keySection = reinterpret_cast<ZTKeySection *>(item->data);
            break;
        case ZTPA_AutoFocus:
            p->autoFocus = item->data != 0;
            break;
        case ZTPA_PrefsName:
            // A null name keeps the earlier one; otherwise the old string is freed before the new
            // one takes its place.
            if (item->data) {
                FreeMemoryZT(p->prefsName);
                p->prefsName = AllocString(reinterpret_cast<const char *>(item->data));
            }
            break;
        case ZTPA_Order:
            p->order = int32_t(item->data);
            break;
        default:
            break;
        }
    }
}

}  // namespace

ZTPalette *InitPaletteZT(void) {
    if (!ZTEnv) return nullptr;
    ZTEnv->errorCode = ZTERR_None;
    auto *p = static_cast<ZTPalette *>(AllocMemoryZT(sizeof(ZTPalette), ZTMEM_Clear));
    if (!p) {
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    NewList(&p->groups);
    NewList(&p->children);
    p->placement = 0x0303;
    p->requestedWidth = p->requestedHeight = -1;
    p->autoFocus = 1;
    if (ZTPalette *builder = ZTEnv->buildPalette) {
        p->parent = builder;
        // A nested palette is owned through its parent's list from the start, so EndPaletteZT must
        // not link its node again.
        AddTail(&builder->children, &p->node);
    }
    ZTEnv->buildPalette = p;
    ZTEnv->currentPalette = p;
    return p;
}

int EndPaletteZT(unsigned short id, const char *title, TagItem *tags) {
    if (!ZTEnv || !ZTEnv->buildPalette) return 0;
    ZTPalette *p = ZTEnv->buildPalette;
    p->node.id = id ? id : freePaletteId();
    // A failure here or in copying the tags is only recorded: the palette is still finished and
    // linked, and the call returns 0.
    if (title && !AddName(&p->node, title)) ZTEnv->errorCode = ZTERR_General;
    // Shares the node's string, so it must not be freed separately.
    p->title = p->node.name;
    FreeMemoryZT(p->tags);
    // The palette keeps its own copy, while readEndTags below reads the caller's list and so works
    // even if copying failed.
    p->tags = CloneTagItems(tags);
    if (!p->tags) ZTEnv->errorCode = ZTERR_General;
    readEndTags(p, tags);
    p->state |= PS_Ended;
    ZTEnv->buildPalette = p->parent;
    if (!p->parent) AddTail(&builtPalettes(), &p->node);
    p->openGroup = nullptr;
    return ZTEnv->errorCode == ZTERR_None;
}

int EndPaletteZT(unsigned short id, ZTStringId titleId, TagItem *tags) {
    return EndPaletteZT(id, text(titleId), tags);
}

int EndPaletteZT(unsigned short id, const char *title, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, EndPaletteZT(id, title, zt_tags));
}

int EndPaletteZT(unsigned short id, ZTStringId titleId, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, EndPaletteZT(id, text(titleId), zt_tags));
}
