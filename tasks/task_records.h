// The records behind tasks and pooled workers.
#ifndef ZT_TASKS_TASK_RECORDS_H
#define ZT_TASKS_TASK_RECORDS_H

#include <atomic>

#include "zt_tasks.h"

namespace zt::tasks {

struct Worker;

// A task as the library keeps it; the public record comes first, so a
// TaskInfoZT pointer handed out is the task itself.
struct TaskRecord {
    TaskInfoZT info;
    std::atomic<bool> event;  // info.event points here
    Worker *worker;           // the pooled worker that owns this record, or null
    ZTTaskRoutine routine;    // written before startSignal, read after it
    void *data;
};

// One pooled thread, in the environment's worker list.
struct Worker {
    Node node;
    TaskRecord *task;  // the worker's own task record, kept across tasks
    bool quit;         // written before startSignal, read after it
    bool busy;         // from CreateTaskZT until TaskWaitZT; guarded by the pool lock
};

// A zeroed task record with both semaphores (0 of 1) and a clear event; null
// when out of memory.
TaskRecord *newTaskRecord();
// Frees the record and its semaphores (not its thread).
void freeTaskRecord(TaskRecord *task);

// Runs the task's routine on the calling thread and signals doneSignal.
void runTask(TaskRecord *task);

// The first idle pooled worker, now busy; null when every worker is busy.
Worker *claimIdleWorker();
// Makes a pooled worker idle again.
void releaseWorker(Worker *worker);

// Creates the pool of `count` workers (none below 2) and stops it again.
void startPool(long count);
void stopPool();

// Replaces the processor count read at start-up (tests); 0 restores the system's.
void overrideProcessorCount(long count);
// The count start-up uses: the override, else the system's.
long startupProcessorCount();

}  // namespace zt::tasks

#endif
