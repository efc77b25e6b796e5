// The display: desktop size and depth, the depth native bitmaps should have,
// the monitor layout, and the debug text aids of the display code.
#include <algorithm>
#include <cstdio>

#include "foundation/subsystem_hooks.h"
#include "platform/platform.h"
#include "zt_imaging.h"

namespace {

constexpr int MaxMonitors = 4;

bool overlaps(const ZTRectT<long> &a, const ZTRectT<long> &b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

void GetDisplayFormatZT(long *width, long *height, long *depth) {
    ZTRectT<long> desktop;
    zt::platform::desktopBounds(&desktop);
    if (width) *width = desktop.width;
    if (height) *height = desktop.height;
    if (depth) *depth = zt::platform::displayBitsPerPixel();
}

long SuggestedDepthZT(void) {
    long depth = zt::platform::displayBitsPerPixel();
    return depth == 8 ? 24 : depth;
}

void GetMonitorInfoZT(long *count, ZTRectT<long> *monitor1, ZTRectT<long> *monitor2, ZTRectT<long> *monitor3,
                      ZTRectT<long> *monitor4) {
    ZTRectT<long> kept[MaxMonitors] = {};
    long n = 0;
    // The platform lists the primary display first; overlapping (mirrored) displays count once.
    int displays = zt::platform::displayCount();
    for (int i = 0; i < displays && n < MaxMonitors; ++i) {
        ZTRectT<long> r;
        if (!zt::platform::displayBounds(i, &r) || r.width <= 0 || r.height <= 0) continue;
        bool duplicate = false;
        for (long k = 0; k < n; ++k) duplicate |= overlaps(kept[k], r);
        if (!duplicate) kept[n++] = r;
    }
    if (n == 0) {
        long w = 0, h = 0;
        GetDisplayFormatZT(&w, &h, nullptr);
        kept[0] = {0, 0, w, h};
        n = 1;
    }
    if (n == 1 && kept[0].width > 2 * kept[0].height) {
        // One desktop more than twice as wide as high is two monitors side by side.
        long half = kept[0].width / 2;
        kept[1] = {kept[0].x + half, kept[0].y, half, kept[0].height};
        kept[0].width = half;
        n = 2;
    }
    if (count) *count = n;
    ZTRectT<long> *out[MaxMonitors] = {monitor1, monitor2, monitor3, monitor4};
    for (int i = 0; i < MaxMonitors; ++i)
        if (out[i]) *out[i] = i < n ? kept[i] : ZTRectT<long>{0, 0, 0, 0};
}

void DebugMessage(const char *) {}
void HdcMessage(const char *) {}
void HdcMessagePos(long, long, const char *) {}
void HdcMessageRun(const char *) {}

void ShowFreeMemory(int show) {
    static unsigned long previous = 0;
    unsigned long available = AvailableMemoryZT(0x10);
    if (show) {
        char text[160];
        std::snprintf(text, sizeof text, "Free memory: %lu KB (%+ld KB), blocks: %u allocated, %u freed",
                      available / 1024, (long(available) - long(previous)) / 1024, ZTEnv ? ZTEnv->allocCount : 0,
                      ZTEnv ? ZTEnv->freeCount : 0);
        DebugMessage(text);
    }
    previous = available;
}

void ShowDibSupport(unsigned short depth) {
    char text[96];
    // Every depth the raster draws is supported without conversion at 32 bits.
    bool drawn = depth == 16 || depth == 24 || depth == 32;
    std::snprintf(text, sizeof text, "DIB %u bits: %s", unsigned(depth), drawn ? "supported" : "not supported");
    DebugMessage(text);
}

void GetWorkAreaZT(ZTRectT<long> *area) {
    if (!area) return;
    long count = 1;
    ZTRectT<long> m[MaxMonitors] = {};
    GetMonitorInfoZT(&count, &m[0], &m[1], &m[2], &m[3]);
    long index = ZTEnv ? std::clamp<long>(ZTEnv->mainMonitor, 0, std::max(0L, count - 1)) : 0;
    *area = m[index];
    // The display that holds the monitor's centre says what its panels leave free.
    long cx = area->x + area->width / 2, cy = area->y + area->height / 2;
    for (int i = 0; i < zt::platform::displayCount(); ++i) {
        ZTRectT<long> d, usable;
        if (!zt::platform::displayBounds(i, &d) || cx < d.x || cy < d.y || cx >= d.x + d.width || cy >= d.y + d.height)
            continue;
        if (!zt::platform::displayUsableBounds(i, &usable)) break;
        long left = std::max(area->x, usable.x), top = std::max(area->y, usable.y);
        long right = std::min(area->x + area->width, usable.x + usable.width);
        long bottom = std::min(area->y + area->height, usable.y + usable.height);
        if (right > left && bottom > top) *area = {left, top, right - left, bottom - top};
        break;
    }
}

namespace zt::hooks {

void readMonitorLayout() {
    // The layout is read from the window system, which starts here (headless when
    // there is no display) and stays up for the window layer.
    zt::platform::startWindowSystem();
    long count = 1;
    GetMonitorInfoZT(&count, &ZTEnv->monitors[0], &ZTEnv->monitors[1], &ZTEnv->monitors[2], &ZTEnv->monitors[3]);
    ZTEnv->monitorCount = int32_t(count);
}

}  // namespace zt::hooks
