// Layout passes asked for while one user action is handled (dependency rules
// that hide or show collapsing gadgets) are gathered and run once, when the
// action is done.
#ifndef ZT_GUI_DEFERRED_LAYOUT_H
#define ZT_GUI_DEFERRED_LAYOUT_H

#include <cstdint>

#include "zt_gui.h"

namespace zt::gui {

// While one is alive, layout requests wait; the outermost runs them on leaving.
class LayoutBatch {
public:
    LayoutBatch();
    ~LayoutBatch();
    LayoutBatch(const LayoutBatch &) = delete;
    LayoutBatch &operator=(const LayoutBatch &) = delete;
};

// One message of the event loop: a fresh batch of its own, so a nested modal
// loop lays out its palettes without waiting for the message that opened it.
class DispatchLayoutScope {
public:
    DispatchLayoutScope();
    ~DispatchLayoutScope();
    DispatchLayoutScope(const DispatchLayoutScope &) = delete;
    DispatchLayoutScope &operator=(const DispatchLayoutScope &) = delete;

private:
    int savedDepth_;
    void *savedPending_;
};

// Asks for one layout pass of the palette (its outermost palette) at the end of the batch.
void requestLayout(ZTPalette *palette);
// Layout passes run by batches since start (for tests and benchmarks).
uint64_t deferredLayoutPasses();

}  // namespace zt::gui

#endif
