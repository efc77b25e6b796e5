// The single-instance listener as seen by the message queue, which polls it.
#ifndef ZT_PLATFORM_INSTANCE_INTERNAL_H
#define ZT_PLATFORM_INSTANCE_INTERNAL_H

namespace zt::platform {

// True while this process holds a class id and listens for other instances.
bool instanceListening();
// Accepts waiting hand-overs and posts them as user messages; never blocks for long.
void pollInstanceRequests();

}  // namespace zt::platform

#endif
