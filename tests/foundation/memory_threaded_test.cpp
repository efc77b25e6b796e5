/*
 * Eight threads fill, check and free blocks of their own at the same time, while the main thread
 * compares the environment's counters from before the start and after the join. Each thread writes
 * only its own slot in failures, so the allocator and its counters are the state they compete for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "support/library_fixture.h"

namespace {

using MemoryThreaded = LibraryTest;

TEST_F(MemoryThreaded, ManyThreadsAllocateAndFreeConcurrently) {
    uint64_t poolsBefore = env->poolBytes;
    uint32_t liveBefore = env->allocCount - env->freeCount;
    constexpr int Threads = 8;
    std::vector<std::thread> threads;
    std::vector<int> failures(Threads, 0);
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &failures] {
            std::mt19937 random(t + 1);
            std::vector<std::pair<uint8_t *, size_t>> live;
            for (int step = 0; step < 20000; ++step) {
                // With 200 live blocks a thread must free and with none it must allocate, so the
                // modulo by live.size() below never divides by zero.
                if (live.size() < 200 && (live.empty() || random() % 2)) {
                    size_t size = random() % 700;
                    bool guarded = random() % 3 == 0;
                    auto *p = static_cast<uint8_t *>(guarded ? AllocMemoryZT(size, 0, __FILE__, __LINE__)
                                                             : AllocMemoryZT(size, 0));
                    std::memset(p, uint8_t(t), size);
                    live.emplace_back(p, size);
                } else {
                    size_t at = random() % live.size();
                    auto [p, size] = live[at];
                    for (size_t i = 0; i < size; ++i)
                        if (p[i] != uint8_t(t)) ++failures[t];  // another thread wrote here
                    FreeMemoryZT(p);
                    // Order doesn't matter here, so the last entry fills the gap without shifting
                    // the rest.
                    live[at] = live.back();
                    live.pop_back();
                }
            }
            for (auto [p, size] : live) FreeMemoryZT(p);
        });
    }
    for (auto &thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(env->allocCount - env->freeCount, liveBefore);
    EXPECT_EQ(env->poolBytes, poolsBefore);
}

}  // namespace
