// What the library needs of the system's threads: starting a thread with a
// stack of a chosen size, waiting for it, the number of processors the
// process may run on, and a thread's scheduling priority. Locks, semaphores and condition waits come from the C++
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

// Scheduling levels of a thread, lowest first.
enum class ThreadPriority : int { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// A running thread as the scheduler knows it: its system id and the niceness
// it began with, which the normal level keeps.
struct ThreadIdentity {
    long id = 0;
    int baseNice = 0;
};

// The calling thread's identity.
ThreadIdentity currentThreadIdentity();

// Gives the thread a niceness for the level: idle the lowest the system has,
// the others 10, 5, 0, -5, -10 and -20 from the base (clamped to the system's
// range). Nothing is given a real-time policy. False when the system refuses:
// without the right to, a process may lower its threads' priority but raise it
// only as far as its RLIMIT_NICE allows. The thread must not have ended.
bool setThreadPriority(const ThreadIdentity &thread, ThreadPriority level);

// The thread's niceness now, or `fallback` when it cannot be read.
int threadNice(const ThreadIdentity &thread, int fallback);

}  // namespace zt::platform

#endif
