// What the library needs of the system's threads: starting a thread with a
// stack of a chosen size, waiting for it, and the number of processors the
// process may run on. Locks, semaphores and condition waits come from the C++
// standard library and need nothing here.
#ifndef ZT_PLATFORM_THREADS_H
#define ZT_PLATFORM_THREADS_H

#include <cstddef>

namespace zt::platform {

struct Thread;

// Runs entry(arg) on a new thread whose stack holds at least `stackBytes`
// (raised to the system's minimum and rounded to whole pages). Returns the
// thread, or null when the system refuses one.
Thread *startThread(void (*entry)(void *arg), void *arg, size_t stackBytes);

// Waits for the thread to end and releases it. A null thread is ignored.
void joinThread(Thread *thread);

// The processors this process may run on: the affinity mask where the system
// has one, else the processors online. At least 1.
long processorCount();

}  // namespace zt::platform

#endif
