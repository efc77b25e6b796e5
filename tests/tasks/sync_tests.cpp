// Semaphores and critical regions.
#include <thread>
#include <vector>

#include "tests/tasks/pool_fixture.h"

namespace {

using SyncThreaded = zt::test::PoolTest<4>;
using Sync = zt::test::PoolTest<1>;

TEST_F(Sync, SemaphoreNeedsACountWithinItsMaximum) {
    struct Case {
        long initial, maximum;
        bool made;
    };
    // Valid means a maximum of at least 1 and an initial count from 0 up to that maximum. So 1 of
    // 1 is made, while 0 of 0, 2 of 1 and -1 of 4 give null.
    for (Case c : {Case{0, 1, true}, Case{1, 1, true}, Case{3, 10, true}, Case{0, 0, false},
                   Case{2, 1, false}, Case{-1, 4, false}, Case{0, -5, false}}) {
        void *semaphore = CreateSemaphoreZT(c.initial, c.maximum);
        EXPECT_EQ(semaphore != nullptr, c.made) << c.initial << " of " << c.maximum;
        FreeSemaphoreZT(semaphore);
    }
}

TEST_F(Sync, NullHandlesAreIgnored) {
    FreeSemaphoreZT(nullptr);
    WaitSemaphoreZT(nullptr);
    SignalSemaphoreZT(nullptr);
    FreeCriticalRegionZT(nullptr);
    EnterCriticalRegionZT(nullptr);
    ExitCriticalRegionZT(nullptr);
}

TEST_F(Sync, InitialCountsAreTakenWithoutWaiting) {
    void *semaphore = CreateSemaphoreZT(3, 3);
    // Takes the count from 3 to 0 on the only thread, so a count that was too low would hang the
    // test rather than fail an expectation.
    for (int i = 0; i < 3; ++i) WaitSemaphoreZT(semaphore);
    SignalSemaphoreZT(semaphore);
    WaitSemaphoreZT(semaphore);
    FreeSemaphoreZT(semaphore);
}

TEST_F(Sync, CriticalRegionIsRecursive) {
    ZTCriticalRegion *region = CreateCriticalRegionZT();
    ASSERT_NE(region, nullptr);
    EnterCriticalRegionZT(region);
    // A lock without recursion would block here for good, as the holder waits for itself. Each
    // entry needs its own exit.
    EnterCriticalRegionZT(region);
    ExitCriticalRegionZT(region);
    ExitCriticalRegionZT(region);
    FreeCriticalRegionZT(region);
}

TEST_F(SyncThreaded, SignalAtTheMaximumIsDropped) {
    void *semaphore = CreateSemaphoreZT(1, 1);
    SignalSemaphoreZT(semaphore);  // already at 1 of 1
    WaitSemaphoreZT(semaphore);    // takes the only count

    std::atomic<long> passed{0};
    std::thread waiter([&] {
        WaitSemaphoreZT(semaphore);
        ++passed;
    });
    // Gives the waiter time to slip past if the surplus signal had been kept. The count is 0, so
    // it should still be blocked afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(passed.load(), 0) << "a second count was kept beyond the maximum";
    SignalSemaphoreZT(semaphore);
    waiter.join();
    EXPECT_EQ(passed.load(), 1);
    FreeSemaphoreZT(semaphore);
}

TEST_F(SyncThreaded, EverySignalWakesOneWaiter) {
    constexpr int Producers = 4, PerProducer = 2000;
    // The maximum equals all 4 * 2000 = 8000 signals, so none is dropped even if no consumer has
    // taken one yet.
    void *semaphore = CreateSemaphoreZT(0, Producers * PerProducer);
    std::atomic<long> taken{0};
    std::vector<std::thread> consumers;
    for (int c = 0; c < 3; ++c)
        consumers.emplace_back([&] {
            for (;;) {
                WaitSemaphoreZT(semaphore);
                // The 8000 producer signals leave every consumer looping. The three stop signals
                // then raise taken to 8001, 8002 and 8003, and each consumer that sees such a
                // number returns, taking just one stop count.
                if (++taken > Producers * PerProducer) return;  // a stop count
            }
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < PerProducer; ++i) SignalSemaphoreZT(semaphore);
        });
    for (auto &t : producers) t.join();
    ASSERT_TRUE(zt::test::waitFor(taken, Producers * PerProducer));
    EXPECT_EQ(taken.load(), Producers * PerProducer);
    for (size_t c = 0; c < consumers.size(); ++c) SignalSemaphoreZT(semaphore);
    for (auto &t : consumers) t.join();
    FreeSemaphoreZT(semaphore);
}

struct Counter {
    ZTCriticalRegion *region;
    long value;  // plain: only the region keeps the increments whole
};

unsigned long countUnderRegion(void *data) {
    auto *counter = static_cast<Counter *>(data);
    for (int i = 0; i < 5000; ++i) {
        EnterCriticalRegionZT(counter->region);
        EnterCriticalRegionZT(counter->region);  // nested entry by the holder
        ++counter->value;
        ExitCriticalRegionZT(counter->region);
        ExitCriticalRegionZT(counter->region);
    }
    return 0;
}

TEST_F(SyncThreaded, CriticalRegionSerialisesTasks) {
    Counter counter{CreateCriticalRegionZT(), 0};
    ASSERT_NE(counter.region, nullptr);
    std::vector<TaskInfoZT *> tasks;
    for (int i = 0; i < 6; ++i) tasks.push_back(CreateTaskZT(countUnderRegion, &counter));
    // The counter is a local and value is plain, so it may be read and dropped only after every
    // task has been waited for. Six tasks of 5000 increments give 30000.
    for (TaskInfoZT *task : tasks) TaskWaitZT(task);
    EXPECT_EQ(counter.value, 6 * 5000);
    FreeCriticalRegionZT(counter.region);
}

}  // namespace
