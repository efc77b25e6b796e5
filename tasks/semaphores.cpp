// Counting semaphores with a maximum count.
#include <chrono>
#include <new>
#include <thread>

#include "tasks/sync_objects.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using zt::tasks::Semaphore;

namespace {

// A waiter looks for a count in three stages: a busy spin, then yielding until a deadline, then
// sleeping on the condition variable. Each stage takes the count through tryTake, the one place
// where it goes down. A signal raises the count under the mutex and wakes one sleeper if there is
// any.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

bool tryTake(Semaphore *semaphore) {
    long count = semaphore->count.load(std::memory_order_relaxed);
    // A failed exchange reloads count, so the loop retries with the fresh value and gives up only
    // when none is left. Two waiters that both saw 1 cannot both take it.
    while (count > 0)
        if (semaphore->count.compare_exchange_weak(count, count - 1, std::memory_order_acquire,
                                                   std::memory_order_relaxed))
            return true;
    return false;
}

}  // namespace

void *CreateSemaphoreZT(long initial, long maximum) {
    if (maximum <= 0 || initial < 0 || initial > maximum) return nullptr;
    void *memory = AllocMemoryZT(sizeof(Semaphore), ZTMEM_Clear);
    if (!memory) return nullptr;
    auto *semaphore = new (memory) Semaphore;
    semaphore->count.store(initial);
    semaphore->maximum = maximum;
    semaphore->sleepers = 0;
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
    for (int round = 0; round < zt::tasks::SpinRounds; ++round) {
        if (tryTake(semaphore)) return;
        cpuRelax();
    }
    auto until = std::chrono::steady_clock::now() + zt::tasks::YieldTime;
    do {
        if (tryTake(semaphore)) return;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    std::unique_lock lock(semaphore->mutex);
    // Counted under the mutex before the first test in wait, so a signal either came earlier and
    // its count is found, or comes later and sees a sleeper to notify.
    ++semaphore->sleepers;
    semaphore->available.wait(lock, [semaphore] { return tryTake(semaphore); });
    --semaphore->sleepers;
}

void SignalSemaphoreZT(void *handle) {
    if (!handle) return;
    auto *semaphore = static_cast<Semaphore *>(handle);
    // Notified under the lock: once a waiter may return, nothing here touches
    // the semaphore again, so the waiter is free to release it at once.
    std::lock_guard lock(semaphore->mutex);
    long count = semaphore->count.load(std::memory_order_relaxed);
    // A signal at the maximum is dropped: with a maximum of 1, two signals before any wait let one
    // waiter through.
    if (count >= semaphore->maximum) return;
    semaphore->count.fetch_add(1, std::memory_order_release);
    if (semaphore->sleepers > 0) semaphore->available.notify_one();
}
