// Drawing contexts: opening on window surfaces and native bitmaps, closing,
// and the context state (pen, brushes, text mode, font, clipping).
#include <algorithm>
#include <map>
#include <new>

#include "imaging/colour_words.h"
#include "imaging/device_context.h"
#include "imaging/drawing_contexts.h"
#include "imaging/ui_font_set.h"

// Opens and closes drawing contexts and sets their pen, brushes, text mode, font and clip.
// Contexts open on the same window share one DeviceContext, found through a table keyed by the
// window and counted there, while each ZTDrawInfo has its own pen, brush choice and origin. A
// context opened on a bitmap has a DeviceContext to itself. Every successful open is to be paired
// with DrawEndZT, which hands on the changed pixels, releases the tools and frees the
// DeviceContext once nothing uses it.
ZTHandle CreatePatternBrushNew(unsigned long platformColour) {
    // The argument is already a platform colour, with red in the low byte. Its top byte is
    // replaced by the palette-relative flag, so 0x0000FF becomes 0x020000FF.
    zt::draw::Brush *brush = zt::draw::createBrush(uint32_t(platformColour & 0x00FFFFFF) | 0x02000000);
    if (!brush) DebugMessage("Brush failed.");
    return brush;
}

void DeleteBrushZT(ZTHandle brush) { zt::draw::deleteBrush(brush); }

namespace zt::draw {

namespace {

// The device context of each top-level window while contexts are open on it.
struct WindowContext {
    DeviceContext *dc = nullptr;
    // Number of ZTDrawInfo records open on the window; the entry and its dc are removed when it
    // falls to 0.
    long open = 0;
};

std::map<const ZTWindow *, WindowContext> &windowContexts() {
    static std::map<const ZTWindow *, WindowContext> table;
    return table;
}

ZTStyle *style() { return ZTEnv ? ZTEnv->style : nullptr; }

// Pen and brushes of a fresh context: black pen, the shared black brush for
// fills and the shared brush of pen 1 for erasing.
bool setInitialTools(ZTDrawInfo *info) {
    // On failure the tools made so far stay in info, and the caller passes it to releaseTools.
    info->pen = createPen(platformColour(0x000000));
    if (!info->pen) return false;
    ZTStyle *s = style();
    info->foregroundBrush = s ? s->blackBrush : nullptr;
    info->backgroundBrush = s ? s->brushes[colours::penSlot(1)] : nullptr;
    // Before the user interface made its brushes, the context makes its own.
    if (!info->foregroundBrush) info->foregroundBrush = info->ownForegroundBrush = createBrush(platformColour(0));
    // The own field is set together with the brush in use, which marks the brush as one this
    // context must delete.
    if (!info->backgroundBrush)
        info->backgroundBrush = info->ownBackgroundBrush = createBrush(platformColour(GetColorZT(ZTPenBase + 1)));
    return info->foregroundBrush && info->backgroundBrush;
}

// Only the pen and the own brushes are deleted. foregroundBrush and backgroundBrush may point at
// brushes of the style, which other contexts use too, so they are just cleared.
void releaseTools(ZTDrawInfo *info) {
    deletePen(info->pen);
    deleteBrush(info->ownForegroundBrush);
    deleteBrush(info->ownBackgroundBrush);
    info->pen = info->ownForegroundBrush = info->ownBackgroundBrush = nullptr;
    info->foregroundBrush = info->backgroundBrush = nullptr;
}

// The shared brush of the pen whose colour equals c, tested in the order the
// drawing code expects; null when none matches (or it has no brush yet).
ZTHandle sharedBrushFor(unsigned long c) {
    ZTStyle *s = style();
    if (!s) return nullptr;
    static constexpr unsigned Order[] = {1, 10, 7, 8, 9, 6, 17, 4, 5};
    // The first match wins: if pens 1 and 10 have the same colour, the brush of pen 1 is returned.
    for (unsigned pen : Order)
        if (s->pens[colours::penSlot(pen)] == c) return s->brushes[colours::penSlot(pen)];
    return nullptr;
}

}  // namespace

// Only the first open on a window takes surface and native; later ones join the existing
// DeviceContext and its current clip, font and text colours, and add just their own tools and
// origin.
ZTDrawInfo *openOnSurface(ZTWindow *owner, platform::Window *native, ZTNativeBitmap *surface, long originX,
                          long originY) {
    if (!owner || !surface) return nullptr;
    // The lookup inserts an empty entry for a new window. Failure paths must erase it again,
    // because forgetWindow uses the dc of any entry it finds.
    WindowContext &entry = windowContexts()[owner];
    bool first = entry.open == 0;
    if (first) {
        entry.dc = new (std::nothrow) DeviceContext;
        if (!entry.dc) {
            windowContexts().erase(owner);
            return nullptr;
        }
        entry.dc->bitmap = surface;
        entry.dc->window = native;
    }
    // The memory must be cleared: if setInitialTools stops early, releaseTools reads handles that
    // were never set.
    auto *info = static_cast<ZTDrawInfo *>(AllocMemoryZT(sizeof(ZTDrawInfo), ZTMEM_Clear));
    if (!info || !setInitialTools(info)) {
        if (info) {
            releaseTools(info);
            FreeMemoryZT(info);
        }
        // A context that others already hold open has to survive this failure.
        if (first) {
            delete entry.dc;
            windowContexts().erase(owner);
        }
        return nullptr;
    }
    info->deviceContext = entry.dc;
    info->owner = owner;
    info->originX = int32_t(originX);
    info->originY = int32_t(originY);
    if (first) {
        // The standard font goes in; whatever was selected before comes back at the end.
        info->savedFont = entry.dc->font;
        if (fonts::UIFont *standard = uifonts::font(uifonts::Standard)) entry.dc->font = standard;
    }
    // Counted only after nothing can fail any more, so the error paths have no count to undo.
    ++entry.open;
    return info;
}

long openContexts(const ZTWindow *owner) {
    auto &table = windowContexts();
    auto found = table.find(owner);
    return found == table.end() ? 0 : found->second.open;
}

// The entry and its DeviceContext stay in the table, since open ZTDrawInfo records still point at
// them and DrawEndZT has to count them down.
void forgetWindow(const ZTWindow *owner) {
    auto &table = windowContexts();
    auto found = table.find(owner);
    if (found == table.end()) return;
    // Contexts still open draw nothing from now on; the last one to end frees the context.
    found->second.dc->bitmap = nullptr;
    found->second.dc->window = nullptr;
}

}  // namespace zt::draw

using namespace zt::draw;

// The bitmap is borrowed and must outlive the context. Owner and origin stay zero from the cleared
// memory, so coordinates are those of the bitmap and DrawEndZT finds no window entry.
ZTDrawInfo *DrawBeginZT(ZTNativeBitmap *bitmap) {
    if (!bitmap || !bitmap->platformBitmap || !bitmap->pixels) return nullptr;
    auto *dc = new (std::nothrow) DeviceContext;
    if (!dc) return nullptr;
    dc->bitmap = bitmap;
    dc->font = zt::uifonts::font(zt::uifonts::Standard);
    auto *info = static_cast<ZTDrawInfo *>(AllocMemoryZT(sizeof(ZTDrawInfo), ZTMEM_Clear));
    if (!info || !setInitialTools(info)) {
        if (info) {
            releaseTools(info);
            FreeMemoryZT(info);
        }
        delete dc;
        return nullptr;
    }
    info->deviceContext = dc;
    info->ownsDeviceContext = 1;
    info->savedBitmap = nullptr;
    return info;
}

void DrawEndZT(ZTDrawInfo *info) {
    DeviceContext *dc = contextOf(info);
    if (!info) return;
    bool last = true;
    auto &table = windowContexts();
    auto entry = info->owner ? table.find(info->owner) : table.end();
    // Bitmap contexts have no entry and skip the count; they are freed through ownsDeviceContext
    // instead.
    if (entry != table.end()) last = --entry->second.open <= 0;
    if (dc) {
        dc->clipped = false;
        // Must come before the DeviceContext is deleted, as the record of changed pixels is kept
        // in it.
        dc->flushChanges();
    }
    releaseTools(info);
    if (info->ownsDeviceContext) {
        if (dc) dc->magic = 0;
        delete dc;
    } else if (entry != table.end() && last) {
        if (dc) {
            dc->font = static_cast<zt::fonts::UIFont *>(info->savedFont);
            dc->magic = 0;
        }
        delete dc;
        table.erase(entry);
    }
    FreeMemoryZT(info);
}

void SetPenZT(ZTDrawInfo *info, unsigned long colour) {
    DeviceContext *dc = contextOf(info);
    if (!dc) return;
    // A style pen reference becomes its 0x00RRGGBB value here, which both the platform colour and
    // the search for a shared brush need. Red 0x00FF0000 turns into platform colour 0x020000FF.
    unsigned long c = GetColorZT(colour);
    uint32_t p = platformColour(c);
    dc->textColour = p;
    deletePen(info->pen);
    deleteBrush(info->ownForegroundBrush);
    // Cleared because the shared branch does not set it again, and releaseTools would otherwise
    // delete the old brush a second time.
    info->ownForegroundBrush = nullptr;
    info->pen = createPen(p);
    if (ZTHandle shared = sharedBrushFor(c)) {
        info->foregroundBrush = shared;
    } else {
        info->foregroundBrush = info->ownForegroundBrush = createBrush(p);
    }
}

// Counterpart of SetPenZT for the background: it sets the colour behind text and the erasing
// brush, and leaves the pen alone.
void SetBGPenZT(ZTDrawInfo *info, unsigned long colour) {
    DeviceContext *dc = contextOf(info);
    if (!dc) return;
    unsigned long c = GetColorZT(colour);
    uint32_t p = platformColour(c);
    dc->textBackground = p;
    deleteBrush(info->ownBackgroundBrush);
    info->ownBackgroundBrush = nullptr;
    if (ZTHandle shared = sharedBrushFor(c)) {
        info->backgroundBrush = shared;
    } else {
        info->backgroundBrush = info->ownBackgroundBrush = createBrush(p);
    }
}

void SetTextTransparencyZT(ZTDrawInfo *info, int transparent) {
    if (DeviceContext *dc = contextOf(info)) dc->transparentText = transparent != 0;
}

void SetFontZT(ZTDrawInfo *info, unsigned short fontId) {
    DeviceContext *dc = contextOf(info);
    if (!dc) return;
    info->fontId = fontId;
    // An id without a font keeps the current one selected, although fontId already holds the new
    // id.
    if (zt::fonts::UIFont *font = zt::uifonts::fontForId(fontId)) dc->font = font;
}

// Replaces the previous clip rather than intersecting with it. The rectangle is relative to the
// context's origin but stored in bitmap coordinates: origin 10, left 5 and width 20 give 15 to 35,
// right end exclusive.
void SetClipRectZT(ZTDrawInfo *info, long left, long top, long width, long height) {
    DeviceContext *dc = contextOf(info);
    if (!dc) return;
    long l = left + info->originX, t = top + info->originY;
    dc->clipped = true;
    dc->clipLeft = l;
    dc->clipTop = t;
    // A negative width counts as 0, which leaves an empty clip instead of a reversed one.
    dc->clipRight = l + std::max(0L, width);
    dc->clipBottom = t + std::max(0L, height);
}
