// The window layer without a display: native windows are records of their
// geometry, title and visibility kept in memory, controls are flags on the
// items, fonts are a fixed-pitch model of the UI fonts chosen by monitor
// width, and the modal loop hands out ticks until the modal palette closes.
//
// Implements: metrics, window geometry and visibility, control bookkeeping,
// event state, modal loops. Does not implement: drawing, input, cursors.
#include <new>
#include <string>

#include "gui/palette_activation.h"
#include "gui/palette_internal.h"
#include "gui/window_layer.h"
#include "gui/window_layer_headless.h"

namespace zt::wl {

namespace {

// One record per native window. Its address is stored in the window's nativeWindow field by
// createWindow and is released only by destroyWindow. A new record is hidden and inactive until
// showWindow and activateWindow say otherwise.
struct HeadlessWindow {
    ZTRectT<long> client;
    bool visible = false;
    bool active = false;
    std::string title;
};

struct HeadlessState {
    uint32_t qualifiers = 0;
    uint32_t ticks = 0;
    long pointerX = 0;
    long pointerY = 0;
    uint16_t pressure = 65535;
    bool endModal = false;
    int modalDepth = 0;
    long controls = 0;
    long windows = 0;
    // Upper bound on the ticks of one modal loop, so a palette that nobody closes cannot keep
    // runModalLoop turning for good.
    uint32_t maxModalTicks = 100000;
};

// Built on first use and kept for the rest of the run, so both the window layer and the
// zt::headless functions read and change the same state.
HeadlessState &state() {
    static HeadlessState s;
    return s;
}

// Gives null both for a null window and for one without a record; the callers use that single test
// to ignore windows that were never created or are already destroyed.
HeadlessWindow *native(ZTWindow *window) {
    return window ? reinterpret_cast<HeadlessWindow *>(window->nativeWindow) : nullptr;
}

// Character height, small character height and tab strip height by the width
// of the main monitor.
struct FontTier {
    int32_t font, small, tabStrip;
};

// Each limit belongs to the tier above it: a width of 1279 gives {10, 9, 16}, a width of 1280
// gives {13, 10, 18}.
FontTier fontTier() {
    long w = gui::mainMonitorWidth();
    if (w < 1000) return {9, 7, 15};
    if (w < 1280) return {10, 9, 16};
    if (w < 1600) return {13, 10, 18};
    return {15, 11, 22};
}

// The fixed-pitch model: a cell a quarter taller than the character height and
// characters half as wide as high.
FontMetrics metricsFor(int32_t charHeight) {
    // Integer division rounds down: a height of 13 gives a cell of 13 + 3 = 16 and a character
    // width of 6.
    int32_t cell = charHeight + charHeight / 4;
    return {cell, charHeight / 2, cell};
}

}  // namespace

FontMetrics fontMetrics(UIFont font) {
    FontTier tier = fontTier();
    return metricsFor(font == UIFont::Small ? tier.small : tier.font);
}

// Counts UTF-8 characters, not bytes: continuation bytes (binary 10xxxxxx) are skipped, so a
// two-byte letter adds one character width.
int32_t textWidth(UIFont font, const char *text) {
    if (!text) return 0;
    int32_t chars = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++chars;
    return chars * fontMetrics(font).aveCharWidth;
}

int32_t tabStripHeight() { return fontTier().tabStrip; }

// These are the same numbers that the native layer's frameMetrics returns while modelMetrics() is
// on; change both together or the two layouts drift apart.
FrameMetrics frameMetrics() { return {1, 4, 3, 19, 16, 16, 16}; }

void pointerPosition(long *x, long *y) {
    *x = state().pointerX;
    *y = state().pointerY;
}

ZTWindow *mainWindow() { return nullptr; }

ZTRectT<long> documentArea() {
    const ZTRectT<long> &m = gui::mainMonitor();
    return {m.left, m.top, m.width, m.height};
}

// Expects a window that has no record yet. When memory runs out, the window and the count stay as
// they were.
bool createWindow(ZTWindow *window) {
    auto *w = new (std::nothrow) HeadlessWindow;
    if (!w) return false;
    w->client = {window->x, window->y, window->width, window->height};
    window->nativeWindow = reinterpret_cast<ZTNativeWindow>(w);
    ++state().windows;
    return true;
}

// Clearing nativeWindow makes a second call do nothing, so the count drops once per record.
void destroyWindow(ZTWindow *window) {
    HeadlessWindow *w = native(window);
    if (!w) return;
    delete w;
    window->nativeWindow = nullptr;
    --state().windows;
}

void placeWindow(ZTWindow *window) {
    if (HeadlessWindow *w = native(window)) w->client = {window->x, window->y, window->width, window->height};
}

void setWindowTitle(ZTWindow *window, const char *title) {
    if (HeadlessWindow *w = native(window)) w->title = title ? title : "";
}

void showWindow(ZTWindow *window, bool visible) {
    if (HeadlessWindow *w = native(window)) w->visible = visible;
}

void activateWindow(ZTWindow *window) {
    HeadlessWindow *w = native(window);
    if (!w) return;
    // The walk ends at the node without a successor, which is the list's end marker and not a
    // window. All listed windows lose the flag before this one gains it, and windowActivated runs
    // last so that its handlers see the final state.
    for (Node *n = ZTEnv->paletteList.head; n->succ; n = n->succ)
        if (HeadlessWindow *other = native(reinterpret_cast<ZTWindow *>(n))) other->active = false;
    w->active = true;
    windowActivated(window);
}

void invalidate(ZTWindow *, const ZTRectT<long> *) {}
void refreshTabStrip(ZTWindow *) {}
void drawPaletteFrame(ZTPalette *, uint32_t) {}

// The item's own address serves as a non-null mark, not as a real control. The tests here and in
// destroyControl keep the count right when either is called twice.
void createControl(ZTItem *item) {
    if (item->nativeControl) return;
    item->nativeControl = reinterpret_cast<ZTHandle>(item);
    ++state().controls;
}

void destroyControl(ZTItem *item) {
    if (!item->nativeControl) return;
    item->nativeControl = nullptr;
    --state().controls;
}

void enableControl(ZTItem *, bool) {}
void updateControl(ZTItem *) {}
void repaintItem(ZTItem *) {}

void createFrame(ZTGroup *group) { group->frame = reinterpret_cast<ZTHandle>(group); }
void destroyFrame(ZTGroup *group) { group->frame = nullptr; }

// The pressure is passed as a pointer into the shared state, so it stays valid after the event but
// shows later changes. No movement is tracked, hence the zero deltas.
void fillEvent(ZTEvent *event) {
    HeadlessState &s = state();
    event->qualifiers = s.qualifiers;
    event->x = int32_t(s.pointerX);
    event->y = int32_t(s.pointerY);
    event->dx = event->dy = 0;
    event->tick = s.ticks;
    event->pressure = &s.pressure;
}

uint32_t qualifiers(bool) { return state().qualifiers; }
void addQualifiers(uint32_t bits) { state().qualifiers |= bits; }
uint32_t tickCount() { return state().ticks; }
void flushPendingLeave() {}

// Loops can nest. The outer loop's end request is set aside and put back, so ending an inner loop
// leaves the outer one running, while an outer loop already told to end still ends once the inner
// one returns.
void runModalLoop(ZTPalette *palette) {
    HeadlessState &s = state();
    bool savedEnd = s.endModal;
    s.endModal = false;
    ++s.modalDepth;
    // The palette is checked before each tick because handling the previous tick may have
    // destroyed it.
    for (uint32_t n = 0; !s.endModal && n < s.maxModalTicks && gui::isAlive(palette); ++n) {
        ++s.ticks;
        ZTEvent event{};
        event.kind = ZTEV_Tick;
        event.data = reinterpret_cast<unsigned long>(palette);
        gui::deliverToPalette(palette, &event);
    }
    --s.modalDepth;
    s.endModal = savedEnd;
}

void endModalLoop() { state().endModal = true; }
void forgetPalette(ZTPalette *) {}

}  // namespace zt::wl

namespace zt::headless {

void setPointer(long x, long y) {
    wl::state().pointerX = x;
    wl::state().pointerY = y;
}

void setQualifiers(uint32_t bits) { wl::state().qualifiers = bits; }

long nativeWindowCount() { return wl::state().windows; }
long nativeControlCount() { return wl::state().controls; }

bool windowVisible(ZTWindow *window) {
    auto *w = wl::native(window);
    return w && w->visible;
}

bool windowActive(ZTWindow *window) {
    auto *w = wl::native(window);
    return w && w->active;
}

// The pointer belongs to the record: it holds until the title changes or the window is destroyed.
// Null means no record, an empty string means no title.
const char *windowTitle(ZTWindow *window) {
    auto *w = wl::native(window);
    return w ? w->title.c_str() : nullptr;
}

ZTRectT<long> windowRect(ZTWindow *window) {
    auto *w = wl::native(window);
    return w ? w->client : ZTRectT<long>{0, 0, 0, 0};
}

void setMaxModalTicks(uint32_t ticks) { wl::state().maxModalTicks = ticks; }

}  // namespace zt::headless
