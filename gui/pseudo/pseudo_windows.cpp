// Pseudo windows: window records without a native window of their own, areas
// of the main window's client area that embedded palettes are laid out in.
#include <cstdarg>
#include <vector>

#include "foundation/tag_args.h"
#include "gui/palettes/palette_internal.h"
#include "gui/palettes/placement.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/windows/window_layer.h"
#include "foundation/subsystem_hooks.h"
#include "zt_gui.h"

namespace {

using zt::gui::first;
using zt::gui::next;

// The pseudo window added most recently, for relativeTo 65535.
uint16_t lastAdded = 0;
// The environment that lastAdded belongs to. When AddPseudoWindowZT runs under another one,
// lastAdded starts again at 0.
const ZTEnvironment *lastAddedEnv = nullptr;

// Pseudo windows share paletteList with other windows, so the state bit is tested as well as the
// id. Adding does not check for duplicates: of two windows with one id, the one nearer the head is
// found.
ZTWindow *findPseudo(unsigned short id) {
    if (!ZTEnv) return nullptr;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if ((w->state & ZTWS_Pseudo) && uint16_t(w->node.id) == id) return w;
    return nullptr;
}

// Compares addresses along the list and reads the state only of a window found there, so a pointer
// that is not in the list is never read through.
bool isPseudo(ZTWindow *window) {
    if (!window || !ZTEnv) return false;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if (w == window) return w->state & ZTWS_Pseudo;
    return false;
}

// Starts at 0, 0 because pseudo windows are positioned in the main window's client coordinates.
// Without a main window the area is empty.
ZTRectT<long> mainClient() {
    ZTWindow *m = zt::wl::mainWindow();
    return m ? ZTRectT<long>{0, 0, m->width, m->height} : ZTRectT<long>{0, 0, 0, 0};
}

// The standard placement gap, or that of the spacing tags, plus one.
long gapOf(TagItem *tags) {
    long gap = zt::gui::styleMetric(ZTSM_PlacementGap);
    TagItem *state = tags;
    // Each gap tag overwrites the one before, so the last in the list wins.
    while (TagItem *t = NextTagItem(&state)) {
        switch (t->tag) {
        case ZTLA_GapStd: gap = zt::gui::styleMetric(ZTSM_StdGap); break;
        case ZTLA_GapWide: gap = zt::gui::styleMetric(ZTSM_WideGap); break;
        case ZTLA_GapLarge: gap = zt::gui::styleMetric(ZTSM_LargeGap); break;
        case ZTLA_Gap: gap = long(t->data); break;
        case ZTLA_NoGap: gap = 0; break;
        default: break;
        }
    }
    // The one is added to whatever was chosen: ZTLA_Gap with 4 gives 5, and ZTLA_NoGap gives 1.
    return gap + 1;
}

// The first id is the named parameter, the other count - 1 come from args. They are read as
// unsigned long, so callers must pass that type and not plain int. An id without a window stays in
// the result as null, which keeps front and back the first and last ids listed.
std::vector<ZTWindow *> listedWindows(unsigned short count, unsigned long id, va_list args) {
    std::vector<ZTWindow *> windows;
    if (count == 0) return windows;
    windows.push_back(findPseudo(uint16_t(id)));
    for (unsigned short i = 1; i < count; ++i) windows.push_back(findPseudo(uint16_t(va_arg(args, unsigned long))));
    return windows;
}

}  // namespace

namespace zt::hooks {

void freePseudoWindows() {
    if (!ZTEnv) return;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w;) {
        // Fetched first, as w may be freed below.
        ZTWindow *following = next(w);
        if (w->state & ZTWS_Pseudo) {
            FreeMemoryZT(w->tags);
            Remove(&w->node);
            FreeMemoryZT(w->node.name);
            FreeMemoryZT(w);
        }
        w = following;
    }
    lastAdded = 0;
}

}  // namespace zt::hooks

ZTWindow *AddPseudoWindowZT(unsigned short id, unsigned short placement, short relativeTo, long width, long height,
                            TagItem *tags) {
    ZTEnvironment *env = ZTEnv;
    if (!env) return nullptr;
    if (lastAddedEnv != env) lastAdded = 0, lastAddedEnv = env;
    auto *w = static_cast<ZTWindow *>(AllocMemoryZT(sizeof(ZTWindow), ZTMEM_Clear));
    if (!w) {
        env->errorCode = ZTERR_General;
        return nullptr;
    }
    if (tags) {
        // The window gets its own copy, freed with it, so it does not depend on the caller's list.
        w->tags = CloneTagItems(tags);
        if (!w->tags) {
            FreeMemoryZT(w);
            env->errorCode = ZTERR_General;
            return nullptr;
        }
    }
    NewList(&w->palettes);
    w->marker = ZTWindowMarker;
    w->state = ZTWS_Pseudo;
    w->node.id = id;
    w->placement = placement;
    // 65535 arrives in a signed short as -1, and the cast restores it. When nothing was added
    // before, lastAdded is 0, which places the window against the main client area.
    w->relativeId = uint16_t(relativeTo) == 65535 ? lastAdded : uint16_t(relativeTo);
    w->mode = ZTModeFixed;
    w->flags = ZTPF_Embedded;
    w->parent = zt::wl::mainWindow();
    w->width = int32_t(width);
    w->height = int32_t(height);

    ZTRectT<long> box = mainClient();
    ZTRectT<long> ref = box;
    // An id of 0, a placement of 0 or an unknown id all leave ref as the main client area. The
    // search runs before the new window joins the list, so it cannot find itself.
    ZTWindow *relative = (w->relativeId && placement) ? findPseudo(w->relativeId) : nullptr;
    if (relative) ref = {relative->x, relative->y, relative->width, relative->height};
    long gap = gapOf(tags);
    w->x = int32_t(zt::gui::placeCoordinate(zt::gui::xRule(placement), ref.x, ref.width, box.x, box.width, width,
                                            gap, 0));
    w->y = int32_t(zt::gui::placeCoordinate(zt::gui::yRule(placement), ref.y, ref.height, box.y, box.height,
                                            height, gap, 0));
    AddTail(&env->paletteList, &w->node);
    // Set only once the window is in the list, so a failed call leaves the previous id in force.
    lastAdded = id;
    return w;
}

ZTWindow *AddPseudoWindowZT(unsigned short id, unsigned short placement, short relativeTo, long width, long height,
                            ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, AddPseudoWindowZT(id, placement, relativeTo, width, height, zt_tags));
}

void DeletePseudoWindowZT(ZTWindow *w) {
    if (!isPseudo(w)) return;
    // Must come before the palettes are closed, while the window and its contents can still be
    // recorded.
    zt::gui::recordWindowPositions();
    // Closing a palette may close others (nested, shared); start again each time.
    for (int guard = 0; guard < 100000; ++guard) {
        ZTPalette *p = first<ZTPalette>(w->palettes);
        if (!p) break;
        ClosePaletteZT(p);
        // Only the address is compared, since p may be gone after the close. Without the removal
        // below, a palette that stays would be met again on every turn.
        if (first<ZTPalette>(w->palettes) == p) {  // refused to close: take it out by force
            Remove(&p->node);
            // The palette outlives the window, so it must not keep pointing at it.
            p->window = nullptr;
        }
    }
    FreeMemoryZT(w->tags);
    w->tags = nullptr;
    if (w->nativeWindow) zt::wl::destroyWindow(w);
    Remove(&w->node);
    FreeMemoryZT(w->node.name);
    FreeMemoryZT(w);
}

// An unknown id gives null, which the other overload ignores.
void DeletePseudoWindowZT(unsigned short id) { DeletePseudoWindowZT(findPseudo(id)); }

// Changes the record only; nothing is laid out or repainted here, and an unknown id is ignored.
void SetPseudoWindowPosZT(unsigned short id, long x, long y) {
    if (ZTWindow *w = findPseudo(id)) {
        w->x = int32_t(x);
        w->y = int32_t(y);
    }
}

// An unknown id gives 0, 0, the same answer as for a window at the origin.
void GetPseudoWindowPosZT(unsigned short id, long *x, long *y) {
    ZTWindow *w = findPseudo(id);
    if (x) *x = w ? w->x : 0;
    if (y) *y = w ? w->y : 0;
}

void SetPseudoWindowSizeZT(unsigned short id, long width, long height) {
    if (ZTWindow *w = findPseudo(id)) {
        w->width = int32_t(width);
        w->height = int32_t(height);
    }
}

void GetPseudoWindowSizeZT(unsigned short id, long *width, long *height) {
    ZTWindow *w = findPseudo(id);
    if (width) *width = w ? w->width : 0;
    if (height) *height = w ? w->height : 0;
}

// Moves the listed windows as one block, so the gaps between them stay. List them from left to
// right, as the block runs from the first one's left edge to the last one's right edge. In a main
// window 800 wide, a first at 10 and a last at 210 of width 90 span 290; the shift is 255 - 10 =
// 245, which leaves 255 free on both sides.
void CenterHPseudoWindowsZT(unsigned short count, unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    std::vector<ZTWindow *> row = listedWindows(count, id, args);
    va_end(args);
    if (row.empty() || !row.front() || !row.back()) return;
    long mainWidth = mainClient().width;
    long firstX = row.front()->x;
    long span = long(row.back()->x) + row.back()->width - firstX;
    long shift = (mainWidth - span) / 2 - firstX;
    for (ZTWindow *w : row)
        if (w) w->x = int32_t(w->x + shift);
}

// The first and last windows stay where they are, and those between are moved to equal gaps, so at
// least three are needed. With a first at 0 of width 100, a last at 500 and one of width 100
// between them, the gap is (500 - 100 - 100) / 2 = 150 and the middle one goes to 250.
void SpreadHPseudoWindowsZT(unsigned short count, unsigned long id, ...) {
    va_list args;
    va_start(args, id);
    std::vector<ZTWindow *> row = listedWindows(count, id, args);
    va_end(args);
    if (row.size() < 3 || !row.front() || !row.back()) return;
    long middle = 0;
    for (size_t i = 1; i + 1 < row.size(); ++i)
        if (row[i]) middle += row[i]->width;
    if (middle <= 0) return;
    ZTWindow *firstW = row.front();
    double gap = double(long(row.back()->x) - (long(firstW->x) + firstW->width) - middle) / double(row.size() - 1);
    ZTWindow *previous = firstW;
    for (size_t i = 1; i + 1 < row.size(); ++i) {
        ZTWindow *w = row[i];
        if (!w) continue;
        // Placed from the neighbour just moved, so the windows must be handled in list order.
        // Adding 0.5 before the cut rounds a positive position to the nearest pixel.
        w->x = int32_t(double(previous->x) + previous->width + gap + 0.5);
        previous = w;
    }
}
