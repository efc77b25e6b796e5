// Counting semaphores with a maximum count.
#include <new>

#include "tasks/sync_objects.h"

using zt::tasks::Semaphore;

void *CreateSemaphoreZT(long initial, long maximum) {
    if (maximum <= 0 || initial < 0 || initial > maximum) return nullptr;
    void *memory = AllocMemoryZT(sizeof(Semaphore), ZTMEM_Clear);
    if (!memory) return nullptr;
    auto *semaphore = new (memory) Semaphore;
    semaphore->count = initial;
    semaphore->maximum = maximum;
    semaphore->waiters = 0;
    return semaphore;
}

void FreeSemaphoreZT(void *handle) {
    if (!handle) return;
    static_cast<Semaphore *>(handle)->~Semaphore();
    FreeMemoryZT(handle);
}

void WaitSemaphoreZT(void *handle) {
    if (!handle) return;
    auto *semaphore = static_cast<Semaphore *>(handle);
    std::unique_lock lock(semaphore->mutex);
    ++semaphore->waiters;
    semaphore->available.wait(lock, [semaphore] { return semaphore->count > 0; });
    --semaphore->waiters;
    --semaphore->count;
}

void SignalSemaphoreZT(void *handle) {
    if (!handle) return;
    auto *semaphore = static_cast<Semaphore *>(handle);
    // Notified under the lock: once a waiter may return, nothing here touches
    // the semaphore again, so the waiter is free to release it at once.
    std::lock_guard lock(semaphore->mutex);
    if (semaphore->count >= semaphore->maximum) return;
    ++semaphore->count;
    if (semaphore->waiters > 0) semaphore->available.notify_one();
}
