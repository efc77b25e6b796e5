// Task records: the public task with its semaphores and event.
#include <new>

#include "tasks/task_records.h"

namespace zt::tasks {

// Task records are built in zeroed memory, run and freed here; the event pointer aims into the
// record itself, so a record must stay at its address.
TaskRecord *newTaskRecord() {
    void *memory = AllocMemoryZT(sizeof(TaskRecord), ZTMEM_Clear);
    if (!memory) return nullptr;
    auto *task = new (memory) TaskRecord{};
    task->info.event = &task->event;
    task->info.startSignal = CreateSemaphoreZT(0, 1);
    task->info.doneSignal = CreateSemaphoreZT(0, 1);
    // Either semaphore may be missing; FreeSemaphoreZT ignores null, so a half-made record can be
    // freed.
    if (!task->info.startSignal || !task->info.doneSignal) {
        freeTaskRecord(task);
        return nullptr;
    }
    return task;
}

void freeTaskRecord(TaskRecord *task) {
    if (!task) return;
    FreeSemaphoreZT(task->info.startSignal);
    FreeSemaphoreZT(task->info.doneSignal);
    task->~TaskRecord();
    FreeMemoryZT(task);
}

void runTask(TaskRecord *task) {
    task->routine(task->data);
    SignalSemaphoreZT(task->info.doneSignal);
}

}  // namespace zt::tasks
