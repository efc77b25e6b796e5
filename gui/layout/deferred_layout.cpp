/*
 * Collects requests for palette layouts and runs them when the outermost batch ends, or at once
 * when no batch is open. requestLayout queues the outermost palette, once; flush rebuilds the
 * queue in order and skips palettes no longer alive. The depth and queue are shared without
 * locking. DispatchLayoutScope puts both aside and restores them on leaving, so scopes have to
 * nest.
 */
#include "gui/layout/deferred_layout.h"

#include <algorithm>
#include <vector>

#include "gui/palettes/palette_internal.h"

namespace zt::gui {

namespace {

int depth = 0;
std::vector<ZTPalette *> *pending = nullptr;
uint64_t passes = 0;

void flush() {
    if (!pending) return;
    // Layouts may raise events that ask for more; those join this round.
    while (!pending->empty()) {
        ZTPalette *p = pending->front();
        // Taken out before the rebuild, so a request for the same palette made meanwhile is queued
        // again.
        pending->erase(pending->begin());
        if (!ZTEnv || !isAlive(p)) continue;
        ++passes;
        RebuildPaletteZT(p);
    }
    delete pending;
    pending = nullptr;
}

}  // namespace

LayoutBatch::LayoutBatch() { ++depth; }

LayoutBatch::~LayoutBatch() {
    if (--depth == 0) {
        ++depth;  // requests made by the layout itself run in this flush
        flush();
        --depth;
    }
}

DispatchLayoutScope::DispatchLayoutScope() : savedDepth_(depth), savedPending_(pending) {
    depth = 1;
    pending = nullptr;
}

DispatchLayoutScope::~DispatchLayoutScope() {
    flush();
    depth = savedDepth_;
    pending = static_cast<std::vector<ZTPalette *> *>(savedPending_);
}

void requestLayout(ZTPalette *palette) {
    if (!palette) return;
    ZTPalette *top = outermost(palette);
    if (depth == 0) {
        ++passes;
        RebuildPaletteZT(top);
        return;
    }
    if (!pending) pending = new std::vector<ZTPalette *>;
    if (std::find(pending->begin(), pending->end(), top) == pending->end()) pending->push_back(top);
}

uint64_t deferredLayoutPasses() { return passes; }

}  // namespace zt::gui
