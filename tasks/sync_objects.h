// The records behind the semaphore and critical region handles.
#ifndef ZT_TASKS_SYNC_OBJECTS_H
#define ZT_TASKS_SYNC_OBJECTS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "zt_tasks.h"

namespace zt::tasks {

// Counts change under the mutex when they grow and by compare-and-swap when
// they are taken, so a waiter can take a fresh count while spinning, without
// the lock and without sleeping.
struct Semaphore {
    std::mutex mutex;
    std::condition_variable available;
    std::atomic<long> count;
    long maximum;
    long sleepers;  // guarded by mutex
};

// How long a waiter keeps looking for a count before it sleeps: a short busy
// spin, then yielding the processor for about as long as a sleeping thread
// takes to be woken and scheduled again. Forks and tasks handed out back to
// back then rarely pay for a sleep and a wake-up, and yielding (rather than
// spinning) leaves the processor to the threads that do the work when there
// are more threads than processors.
constexpr int SpinRounds = 100;
constexpr std::chrono::microseconds YieldTime{200};

}  // namespace zt::tasks

struct ZTCriticalRegion {
    std::recursive_mutex mutex;
};

#endif
