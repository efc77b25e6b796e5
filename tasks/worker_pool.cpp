// The pool of worker threads that tasks reuse, one per processor.
#include <mutex>
#include <new>

#include "platform/threads.h"
#include "tasks/task_records.h"

namespace zt::tasks {
namespace {

// Guards the busy flags: tasks may be created and waited for from any thread,
// forks inside forks included. The list itself changes only at start and stop.
std::mutex poolLock;

long processorOverride = 0;

void workerLoop(void *arg) {
    auto *worker = static_cast<Worker *>(arg);
    TaskRecord *task = worker->task;
    for (;;) {
        WaitSemaphoreZT(task->info.startSignal);
        if (worker->quit) {
            SignalSemaphoreZT(task->info.doneSignal);
            return;
        }
        runTask(task);
    }
}

Worker *newWorker() {
    void *memory = AllocMemoryZT(sizeof(Worker), ZTMEM_Clear);
    if (!memory) return nullptr;
    auto *worker = new (memory) Worker{};
    worker->task = newTaskRecord();
    if (!worker->task) {
        FreeMemoryZT(worker);
        return nullptr;
    }
    worker->task->worker = worker;
    auto *thread = platform::startThread(workerLoop, worker, ZTTaskStackSize);
    if (!thread) {
        freeTaskRecord(worker->task);
        FreeMemoryZT(worker);
        return nullptr;
    }
    worker->task->info.thread = thread;
    return worker;
}

}  // namespace

Worker *claimIdleWorker() {
    if (!ZTEnv) return nullptr;
    std::lock_guard lock(poolLock);
    for (Node *n = ZTEnv->workerList.head; n->succ; n = n->succ) {
        auto *worker = reinterpret_cast<Worker *>(n);
        if (!worker->busy) {
            worker->busy = true;
            return worker;
        }
    }
    return nullptr;
}

void releaseWorker(Worker *worker) {
    std::lock_guard lock(poolLock);
    worker->busy = false;
}

void startPool(long count) {
    if (count < 2) return;
    for (long i = 0; i < count; ++i) {
        Worker *worker = newWorker();
        if (!worker) break;  // the workers made so far stay
        AddTail(&ZTEnv->workerList, &worker->node);
    }
}

void stopPool() {
    while (Node *n = RemHead(&ZTEnv->workerList)) {
        auto *worker = reinterpret_cast<Worker *>(n);
        TaskRecord *task = worker->task;
        if (worker->busy) WaitSemaphoreZT(task->info.doneSignal);  // a task nobody waited for
        worker->quit = true;
        SignalSemaphoreZT(task->info.startSignal);
        WaitSemaphoreZT(task->info.doneSignal);
        platform::joinThread(static_cast<platform::Thread *>(task->info.thread));
        freeTaskRecord(task);
        worker->~Worker();
        FreeMemoryZT(worker);
    }
}

void overrideProcessorCount(long count) { processorOverride = count > 0 ? count : 0; }

long startupProcessorCount() {
    return processorOverride > 0 ? processorOverride : platform::processorCount();
}

}  // namespace zt::tasks
