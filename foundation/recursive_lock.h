// A recursive lock for short critical regions entered very often (the memory
// manager's). Taking it free and leaving it cost one atomic operation each; a
// thread that finds it taken spins briefly, then sleeps on the lock word.
#ifndef ZT_FOUNDATION_RECURSIVE_LOCK_H
#define ZT_FOUNDATION_RECURSIVE_LOCK_H

#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zt {

class RecursiveLock {
public:
    void lock() {
        std::thread::id self = std::this_thread::get_id();
        // Only this thread ever stores its own id, so a match means it holds the lock.
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        uint32_t expected = Free;
        if (!state_.compare_exchange_strong(expected, Taken, std::memory_order_acquire, std::memory_order_relaxed))
            wait();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }

    void unlock() {
        if (--depth_) return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        if (state_.exchange(Free, std::memory_order_release) == Contended) state_.notify_one();
    }

private:
    enum : uint32_t { Free, Taken, Contended };  // Contended: a thread may be asleep

    void wait() {
        for (int spin = 0; spin < 64; ++spin) {
            pause();
            uint32_t expected = Free;
            if (state_.load(std::memory_order_relaxed) == Free &&
                state_.compare_exchange_weak(expected, Taken, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        }
        // Whoever takes the lock from here on leaves it marked contended, so that
        // its release wakes the next sleeper.
        while (state_.exchange(Contended, std::memory_order_acquire) != Free)
            state_.wait(Contended, std::memory_order_relaxed);
    }

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::atomic<uint32_t> state_{Free};
    uint32_t depth_ = 0;  // touched by the holder only
    std::atomic<std::thread::id> owner_{};
};

}  // namespace zt

#endif
