// The records behind the semaphore and critical region handles.
#ifndef ZT_TASKS_SYNC_OBJECTS_H
#define ZT_TASKS_SYNC_OBJECTS_H

#include <condition_variable>
#include <mutex>

#include "zt_tasks.h"

namespace zt::tasks {

struct Semaphore {
    std::mutex mutex;
    std::condition_variable available;
    long count;
    long maximum;
    long waiters;
};

}  // namespace zt::tasks

struct ZTCriticalRegion {
    std::recursive_mutex mutex;
};

#endif
