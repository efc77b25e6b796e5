// The mouse queue: a ring of the window system's mouse moves collected while
// mouse tracking is on, delivered by the event loop before anything else.
#ifndef ZT_GUI_MOUSE_QUEUE_H
#define ZT_GUI_MOUSE_QUEUE_H

#include "zt_foundation.h"

namespace zt::gui {

// Appends a move (desktop position); when the ring is full the oldest move goes.
void queueMouseMove(const ZTMouseQueueEntry &entry);
// Takes the oldest queued move; false when the queue is empty.
bool takeQueuedMove(ZTMouseQueueEntry *entry);
// Empties the queue.
void clearMouseQueue();
long queuedMoves();

}  // namespace zt::gui

#endif
