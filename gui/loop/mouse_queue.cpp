// The mouse queue in the environment's block of 200 entries: `start` is the
// oldest queued move, `end` where the next one goes, `current` the move being
// delivered.
#include "gui/loop/mouse_queue.h"

#include "gui/loop/loop_state.h"
#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

namespace {

long queued = 0;

ZTMouseQueue *ring() { return ZTEnv && ZTEnv->mouseQueue.base ? &ZTEnv->mouseQueue : nullptr; }

ZTMouseQueueEntry *advance(ZTMouseQueue *q, ZTMouseQueueEntry *at) {
    return at + 1 == q->base + ZTMouseQueueLength ? q->base : at + 1;
}

}  // namespace

void queueMouseMove(const ZTMouseQueueEntry &entry) {
    ZTMouseQueue *q = ring();
    if (!q) return;
    if (queued == ZTMouseQueueLength) {
        q->start = advance(q, q->start);
        --queued;
    }
    *q->end = entry;
    q->end = advance(q, q->end);
    ++queued;
}

bool takeQueuedMove(ZTMouseQueueEntry *entry) {
    ZTMouseQueue *q = ring();
    if (!q || queued == 0) return false;
    *entry = *q->start;
    q->current = q->start;
    q->start = advance(q, q->start);
    --queued;
    return true;
}

void clearMouseQueue() {
    queued = 0;
    if (ZTMouseQueue *q = ring()) q->start = q->current = q->end = q->base;
}

long queuedMoves() { return ring() ? queued : 0; }

}  // namespace zt::gui

void TrackMouseZT(int on) {
    zt::gui::LoopState &s = zt::gui::loop();
    if (on && !s.tracking) zt::gui::clearMouseQueue();
    s.tracking = on != 0;
}

long QueuedMouseMessagesZT(void) { return zt::gui::queuedMoves(); }

void DequeueMouseQueueZT(void) {
    namespace ws = zt::platform;
    if (!zt::gui::loop().tracking) return;
    // Moves are collected up to the next key or button message; every other
    // message stays queued for the loop (none is thrown away).
    ws::Message m;
    while (!ws::messageWaiting(ws::KeyAndButtonMessages) && ws::takeMessage(ws::messageBit(ws::MessageKind::MouseMove), &m))
        zt::gui::queueMouseMove({int32_t(m.screenX), int32_t(m.screenY), m.buttons, m.time});
}
