// Tasks on pooled workers and dedicated threads, and their events.
#include <cstring>
#include <set>
#include <vector>

#include "tests/tasks/pool_fixture.h"

namespace {

using zt::test::waitFor;
using zt::test::workerCount;

// Holds tasks inside their routine so that a test can keep workers busy. The semaphore starts at 0
// and each signal lets one task through. The gate must outlive the tasks that use it, so tests
// wait for them before it goes out of scope.
struct Gate {
    void *open = CreateSemaphoreZT(0, 1000);
    std::atomic<long> entered{0};
    std::atomic<long> finished{0};
    ~Gate() { FreeSemaphoreZT(open); }
};

// Enters, then waits at the gate until the test lets it through.
unsigned long waitAtGate(void *data) {
    auto *gate = static_cast<Gate *>(data);
    // Raised before the wait, so a test can tell that the routine is running though it has not
    // been let through.
    ++gate->entered;
    WaitSemaphoreZT(gate->open);
    ++gate->finished;
    return 0;
}

unsigned long addOne(void *data) {
    ++*static_cast<std::atomic<long> *>(data);
    return 0;
}

using TasksThreaded = zt::test::PoolTest<2>;

TEST_F(TasksThreaded, PoolHasOneWorkerPerProcessor) {
    EXPECT_EQ(GetProcessorsZT(), 2);
    EXPECT_EQ(workerCount(), 2);
}

TEST_F(TasksThreaded, TaskRunsItsRoutineWithItsData) {
    std::atomic<long> count{0};
    TaskInfoZT *task = CreateTaskZT(addOne, &count);
    ASSERT_NE(task, nullptr);
    TaskWaitZT(task);
    EXPECT_EQ(count.load(), 1);
}

TEST_F(TasksThreaded, UntypedRoutineFormRunsTheSameRoutine) {
    std::atomic<long> count{0};
    TaskInfoZT *task = CreateTaskZT(reinterpret_cast<void *>(addOne), &count);
    ASSERT_NE(task, nullptr);
    TaskWaitZT(task);
    EXPECT_EQ(count.load(), 1);
}

TEST_F(TasksThreaded, NullRoutineGivesNoTask) {
    // The cast picks the typed form of CreateTaskZT, as a bare nullptr would fit the untyped one
    // too.
    EXPECT_EQ(CreateTaskZT(static_cast<ZTTaskRoutine>(nullptr), nullptr), nullptr);
    TaskWaitZT(nullptr);  // ignored
}

TEST_F(TasksThreaded, WaitedWorkerIsReusedForTheNextTask) {
    std::atomic<long> count{0};
    std::set<TaskInfoZT *> seen;
    for (int i = 0; i < 50; ++i) {
        TaskInfoZT *task = CreateTaskZT(addOne, &count);
        ASSERT_NE(task, nullptr);
        seen.insert(task);
        // Waiting before the next round leaves the worker idle, so each create can pick the same
        // one again.
        TaskWaitZT(task);
    }
    EXPECT_EQ(count.load(), 50);
    EXPECT_EQ(seen.size(), 1u);  // always the first idle worker
}

TEST_F(TasksThreaded, BusyPoolStartsDedicatedThreadThatWaitFrees) {
    Gate gate;
    TaskInfoZT *a = CreateTaskZT(waitAtGate, &gate);
    TaskInfoZT *b = CreateTaskZT(waitAtGate, &gate);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(waitFor(gate.entered, 2));

    std::set<ZTHandle> poolThreads;
    // Stops at the end node, whose succ is null. The cast needs the list node at the very start of
    // Worker.
    for (Node *n = ZTEnv->workerList.head; n->succ; n = n->succ)
        poolThreads.insert(reinterpret_cast<zt::tasks::Worker *>(n)->task->info.thread);
    EXPECT_TRUE(poolThreads.count(a->thread) && poolThreads.count(b->thread));

    TaskInfoZT *c = CreateTaskZT(waitAtGate, &gate);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(poolThreads.count(c->thread), 0u);
    ASSERT_TRUE(waitFor(gate.entered, 3));  // all three run at once

    // All three signals come before the first wait: a count may be taken by any of the tasks, so
    // one signal need not release c.
    for (int i = 0; i < 3; ++i) SignalSemaphoreZT(gate.open);
    TaskWaitZT(c);  // joins and frees the dedicated thread (leak checks see it)
    TaskWaitZT(a);
    TaskWaitZT(b);
    EXPECT_EQ(gate.finished.load(), 3);

    // Both workers are idle again.
    std::set<TaskInfoZT *> reused;
    TaskInfoZT *d = CreateTaskZT(waitAtGate, &gate);
    TaskInfoZT *e = CreateTaskZT(waitAtGate, &gate);
    reused = {d, e};
    EXPECT_EQ(reused, (std::set<TaskInfoZT *>{a, b}));
    SignalSemaphoreZT(gate.open);
    SignalSemaphoreZT(gate.open);
    TaskWaitZT(d);
    TaskWaitZT(e);
}

TEST_F(TasksThreaded, EventIsSetOnceAndClearsWhenRead) {
    Gate gate;
    TaskInfoZT *task = CreateTaskZT(waitAtGate, &gate);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(CheckForEventZT(task), 0);
    SetEventZT(task);
    EXPECT_EQ(CheckForEventZT(task), 1);
    EXPECT_EQ(CheckForEventZT(task), 0);
    SetEventZT(task);
    SetEventZT(task);  // not counted
    EXPECT_EQ(CheckForEventZT(task), 1);
    EXPECT_EQ(CheckForEventZT(task), 0);
    SignalSemaphoreZT(gate.open);
    TaskWaitZT(task);

    SetEventZT(nullptr);
    EXPECT_EQ(CheckForEventZT(nullptr), 0);
    // Zero-filled and not made by CreateTaskZT: setting its event has no effect, and reading it
    // gives 0.
    TaskInfoZT bare{};
    SetEventZT(&bare);
    EXPECT_EQ(CheckForEventZT(&bare), 0);
}

struct StopRequest {
    // Known only once CreateTaskZT has returned, by which time the routine may already run. The
    // owner therefore stores self first and then ready, and the routine reads self only after it
    // has seen ready.
    TaskInfoZT *self = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<long> polls{0};
};

// Works until its owner sets the task's event.
unsigned long runUntilStopped(void *data) {
    auto *request = static_cast<StopRequest *>(data);
    while (!request->ready.load()) std::this_thread::yield();
    while (!CheckForEventZT(request->self)) {
        ++request->polls;
        std::this_thread::yield();
    }
    return 0;
}

TEST_F(TasksThreaded, EventStopsARunningRoutine) {
    // A stale event from an earlier use of the worker must not reach the next task.
    std::atomic<long> count{0};
    TaskInfoZT *first = CreateTaskZT(addOne, &count);
    // addOne never reads its event, so this one is left set when the task ends.
    SetEventZT(first);
    TaskWaitZT(first);

    // Round 0 finds the pool idle and gets the worker that had the stale event, which the
    // comparison with first confirms. In round 1 two blockers hold both workers, so the routine
    // runs on a dedicated thread.
    for (int dedicated = 0; dedicated < 2; ++dedicated) {
        Gate gate;
        std::vector<TaskInfoZT *> blockers;
        if (dedicated)
            for (int i = 0; i < 2; ++i) blockers.push_back(CreateTaskZT(waitAtGate, &gate));
        StopRequest request;
        request.self = CreateTaskZT(runUntilStopped, &request);
        ASSERT_NE(request.self, nullptr);
        if (!dedicated) {
            EXPECT_EQ(request.self, first);
        }
        request.ready = true;
        // Ten polls prove that no stale event was seen: with one, the loop would have ended at 0
        // polls.
        ASSERT_TRUE(waitFor(request.polls, 10));
        SetEventZT(request.self);
        TaskWaitZT(request.self);
        for (size_t i = 0; i < blockers.size(); ++i) SignalSemaphoreZT(gate.open);
        for (TaskInfoZT *b : blockers) TaskWaitZT(b);
    }
}

// Uses a good part of the stack the library gives its threads.
unsigned long useDeepStack(void *data) {
    // volatile keeps the compiler from dropping the writes and reads, so the stack is really
    // touched.
    volatile unsigned char buffer[256 * 1024];
    // Touches one byte in every 4096: 262144 / 4096 = 64 places, holding their index 0 to 63.
    for (size_t i = 0; i < sizeof buffer; i += 4096) buffer[i] = uint8_t(i >> 12);
    unsigned long sum = 0;
    for (size_t i = 0; i < sizeof buffer; i += 4096) sum += buffer[i];
    static_cast<std::atomic<long> *>(data)->fetch_add(long(sum));
    return 0;
}

TEST_F(TasksThreaded, RoutinesHaveRoomOnTheirStack) {
    std::atomic<long> sum{0};
    std::vector<TaskInfoZT *> tasks;
    for (int i = 0; i < 4; ++i) tasks.push_back(CreateTaskZT(useDeepStack, &sum));  // 2 pooled, 2 dedicated
    for (TaskInfoZT *task : tasks) {
        ASSERT_NE(task, nullptr);
        TaskWaitZT(task);
    }
    // Each task adds 0 + 1 + ... + 63 = 2016, so four give 8064.
    EXPECT_EQ(sum.load(), 4 * (63 * 64 / 2));
}

TEST(TasksThreadedLifecycle, CleanUpWaitsForTasksNobodyWaitedFor) {
    zt::test::startLibrary(3);
    std::atomic<long> count{0};
    for (int i = 0; i < 3; ++i) ASSERT_NE(CreateTaskZT(addOne, &count), nullptr);
    // Returns only after the three routines have run, though nothing waited for them. They write
    // to count, a local, so it has to stay alive until then.
    zt::test::stopLibrary();
    EXPECT_EQ(count.load(), 3);
}

TEST(TasksThreadedLifecycle, RepeatedStartAndStopJoinEveryWorker) {
    for (int round = 0; round < 5; ++round) {
        zt::test::startLibrary(4);
        EXPECT_EQ(workerCount(), 4);
        std::atomic<long> count{0};
        TaskInfoZT *task = CreateTaskZT(addOne, &count);
        TaskWaitZT(task);
        EXPECT_EQ(count.load(), 1);
        zt::test::stopLibrary();
    }
}

TEST(TasksLifecycle, SingleProcessorHasNoWorkers) {
    zt::test::startLibrary(1);
    EXPECT_EQ(GetProcessorsZT(), 1);
    EXPECT_EQ(workerCount(), 0);
    zt::test::stopLibrary();
}

TEST(TasksThreadedLifecycle, ProcessorCountComesFromTheSystem) {
    // No processor count is forced here, as stopLibrary sets the override back to 0 after each
    // earlier test.
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    long processors = GetProcessorsZT();
    EXPECT_GE(processors, 1);
    EXPECT_EQ(workerCount(), processors >= 2 ? processors : 0);
    CleanUpZT();
    EXPECT_EQ(GetProcessorsZT(), processors);  // before start-up: the system's count
}

}  // namespace
