/*
 * Exercises the lock with nested holds under contention and with one waiter blocked for a while.
 * The results are read after the threads are joined, so those reads need no lock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/recursive_lock.h"

namespace {

TEST(RecursiveLockThreaded, NestedHoldsExcludeOtherThreads) {
    zt::RecursiveLock lock;
    long counter = 0;  // guarded by the lock only
    constexpr int Threads = 6, Rounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                lock.lock();
                lock.lock();  // the holder enters again
                // The read and the write lie on either side of the inner unlock. If that unlock
                // released the lock entirely, another thread could slip in between and its
                // increment would be lost.
                long seen = counter;
                lock.unlock();
                counter = seen + 1;  // still held once
                lock.unlock();
            }
        });
    }
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(counter, long(Threads) * Rounds);
}

TEST(RecursiveLockThreaded, ASleepingWaiterIsWoken) {
    zt::RecursiveLock lock;
    bool done = false;
    lock.lock();
    std::thread waiter([&] {
        lock.lock();  // spins, then sleeps until released
        done = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(done);
}

}  // namespace
