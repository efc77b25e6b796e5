// Tasks: routines run on a pooled worker or a dedicated thread, and their events.
#include "platform/threads.h"
#include "tasks/task_records.h"

using zt::tasks::TaskRecord;

namespace {

// A task goes to an idle pooled worker when one can be claimed, and otherwise gets a thread and a
// record of its own. Both kinds end in runTask, which signals doneSignal. TaskWaitZT takes that
// signal, then makes the worker idle again or joins the thread and frees the record, so a task is
// waited for once and its pointer is not used afterwards.
void dedicatedMain(void *arg) { zt::tasks::runTask(static_cast<TaskRecord *>(arg)); }

TaskRecord *startDedicated(ZTTaskRoutine routine, void *data) {
    TaskRecord *task = zt::tasks::newTaskRecord();
    if (!task) return nullptr;
    task->routine = routine;
    task->data = data;
    auto *thread = zt::platform::startThread(dedicatedMain, task, ZTTaskStackSize);
    if (!thread) {
        zt::tasks::freeTaskRecord(task);
        return nullptr;
    }
    // The thread never reads this field, so it may be stored after the start.
    task->info.thread = thread;
    return task;
}

}  // namespace

TaskInfoZT *CreateTaskZT(ZTTaskRoutine routine, void *data) {
    if (!routine || !ZTEnv) return nullptr;
    if (zt::tasks::Worker *worker = zt::tasks::claimIdleWorker()) {
        TaskRecord *task = worker->task;
        task->routine = routine;
        task->data = data;
        // Clears an event the worker's previous task may have left set; this has to come before
        // the signal that starts the routine.
        task->event.store(false);
        SignalSemaphoreZT(task->info.startSignal);
        return &task->info;
    }
    TaskRecord *task = startDedicated(routine, data);
    return task ? &task->info : nullptr;
}

TaskInfoZT *CreateTaskZT(void *routine, void *data) {
    return CreateTaskZT(reinterpret_cast<ZTTaskRoutine>(routine), data);
}

void TaskWaitZT(TaskInfoZT *info) {
    if (!info) return;
    auto *task = reinterpret_cast<TaskRecord *>(info);
    WaitSemaphoreZT(info->doneSignal);
    if (task->worker) {
        zt::tasks::releaseWorker(task->worker);
        return;
    }
    // The signal can be taken while the thread is still on its way out of runTask, so the thread
    // is joined before its record is freed.
    zt::platform::joinThread(static_cast<zt::platform::Thread *>(info->thread));
    zt::tasks::freeTaskRecord(task);
}

void SetEventZT(TaskInfoZT *info) {
    if (!info || !info->event) return;
    static_cast<std::atomic<bool> *>(info->event)->store(true);
}

int CheckForEventZT(TaskInfoZT *info) {
    if (!info || !info->event) return 0;
    // Reading and clearing are one step, so two callers cannot both see the same event; several
    // sets before a check count as one.
    return static_cast<std::atomic<bool> *>(info->event)->exchange(false) ? 1 : 0;
}
