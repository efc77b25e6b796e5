// A running library with a chosen number of processors, hence workers.
#ifndef ZT_TESTS_TASKS_POOL_FIXTURE_H
#define ZT_TESTS_TASKS_POOL_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tasks/task_records.h"
#include "zt_tasks.h"

namespace zt::test {

inline void startLibrary(long processors) {
    zt::tasks::overrideProcessorCount(processors);
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
}

inline void stopLibrary() {
    CleanUpZT();
    zt::tasks::overrideProcessorCount(0);
}

template <long Processors>
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { startLibrary(Processors); }
    void TearDown() override { stopLibrary(); }
};

// Waits until `value` reaches `target`, for at most a few seconds; false on time-out.
inline bool waitFor(const std::atomic<long> &value, long target) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (value.load() < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

inline long workerCount() { return List_Entries(&ZTEnv->workerList); }

}  // namespace zt::test

#endif
