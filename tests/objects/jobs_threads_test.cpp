// ztcJob over the scheduler, and ztcThread / ztcEvent across threads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "zt_objects.h"

namespace {

// Starts the library directly, without an application object, and without a screen. A failed start
// in SetUp keeps the test body from running, while TearDown still does.
class ObjectJobs : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The cast on the last null picks the form that takes a tag list.
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    }
    void TearDown() override { CleanUpZT(); }
};

// Notes each call in a vector owned by the test, so the record can still be read after the job
// object has been deleted.
class StepJob : public ztcJob {
public:
    explicit StepJob(std::vector<std::string> *log, int startAnswer = 1) : log_(log), startAnswer_(startAnswer) {}
    int JobStart(ZTJob *) override {
        log_->push_back("start");
        // A 0 here turns the start down, and the job then does not count as running.
        return startAnswer_;
    }
    int JobRoutine(ZTJob *) override {
        log_->push_back("step");
        return 1;
    }
    int JobAbort(ZTJob *) override {
        log_->push_back("abort");
        return 1;
    }

private:
    std::vector<std::string> *log_;
    int startAnswer_;
};

TEST_F(ObjectJobs, StartStepAbortReachTheObject) {
    std::vector<std::string> log;
    StepJob job(&log);
    EXPECT_EQ(job.JobIsRunning(), 0);
    // A job that has not been started reads as pending, which is the opposite state to running.
    EXPECT_EQ(job.jobPending(), 1);
    job.StartJob(0);
    ASSERT_NE(job.job(), nullptr);
    // The library's job record points back to the object; the record must therefore not outlive
    // it.
    EXPECT_EQ(job.job()->userData, &job);
    EXPECT_EQ(log, std::vector<std::string>{"start"}) << "started at once";
    EXPECT_EQ(job.JobIsRunning(), 1);
    EXPECT_EQ(ztcJob::AnyJobsBusy(), 1);
    AdvanceGUIZT(1);
    // Gives a step up to 20 more ticks to appear, but requires none: the checks below read only
    // the last entry, which the abort writes.
    for (int i = 0; i < 20 && log.size() < 2; ++i) AdvanceGUIZT(1);
    job.AbortJob();
    EXPECT_EQ(log.back(), "abort");
    EXPECT_EQ(job.JobIsRunning(), 0);
    EXPECT_EQ(job.JobAborted(), 1);
    // An aborted job keeps its record and its aborted mark until it is removed; with the record
    // gone JobAborted reads 0.
    job.RemoveJob();
    EXPECT_EQ(job.job(), nullptr);
    EXPECT_EQ(job.JobAborted(), 0);

    std::vector<std::string> refusedLog;
    StepJob refused(&refusedLog, 0);
    refused.StartJob(0);
    EXPECT_EQ(refused.JobIsRunning(), 0) << "a JobStart of 0 keeps the job from running";
}

TEST_F(ObjectJobs, DestroyingARunningJobSendsNoAbort) {
    std::vector<std::string> log;
    {
        StepJob *job = new StepJob(&log);
        job->StartJob(0);
        ASSERT_EQ(job->JobIsRunning(), 1);
        // By the time the base destructor runs, the StepJob part is gone and a virtual call could
        // no longer reach its JobAbort. The record still has to leave the library's list, as the
        // checks below demand.
        delete job;
    }
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_TRUE(List_Empty(&ZTEnv->jobList));
}

TEST_F(ObjectJobs, RunningFlagSetters) {
    std::vector<std::string> log;
    StepJob job(&log);
    // Clearing pending is a start in its own right: JobStart is called, as the log shows, though
    // StartJob was not.
    job.jobPending(0);
    EXPECT_EQ(job.JobIsRunning(), 1);
    job.JobIsRunning(0);
    EXPECT_EQ(job.JobIsRunning(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"start"}) << "clearing the bit sends no abort";
}

// --- Threads

class CountingThread : public ztcThread {
public:
    CountingThread(int rounds, int initAnswer = 1) : rounds_(rounds), initAnswer_(initAnswer) {}
    // Joined here and not left to the base class: the thread calls this class's overrides and uses
    // its members, which are gone once this destructor has finished.
    ~CountingThread() override { Join(); }
    int Initialize(void) override {
        // Stored before the answer is given, so the test can see that Initialize was reached even
        // when it refuses.
        initialized.store(true);
        return initAnswer_;
    }
    // Counts first, then compares: with 1 round the first call gives 1 < 1 and stops at once, with
    // 3 rounds the answers are 1, 1, 0.
    int Run(void) override { return ++runs < rounds_ ? 1 : 0; }
    void CleanUp(void) override {
        // Set before the base CleanUp, which signals that the thread has finished; a waiter woken
        // by that signal then finds the flag already true.
        cleanedUp.store(true);
        ztcThread::CleanUp();
    }
    // Written by the thread and read by the test while it runs, hence atomic.
    std::atomic<int> runs{0};
    std::atomic<bool> initialized{false}, cleanedUp{false};

private:
    int rounds_;
    int initAnswer_;
};

TEST(ObjectThreaded, EventSetResetWait) {
    ztcEvent e;
    // A wait of 0 only polls. This first one uses up the signal the event was created with, so the
    // second finds it unset.
    EXPECT_EQ(e.WaitFor(0), ZTC_WaitObject0) << "created set";
    EXPECT_EQ(e.WaitFor(0), ZTC_WaitTimeout) << "reset automatically";
    e.Set();
    e.Reset();
    EXPECT_EQ(e.WaitFor(5), ZTC_WaitTimeout);
    // Set from another thread wakes the waiter.
    ztcThread *none = nullptr;
    (void)none;
    std::atomic<bool> go{false};
    std::thread setter([&] {
        while (!go.load()) std::this_thread::yield();
        e.Set();
    });
    // The setter may signal before or after the wait below begins. Both work, because a set event
    // stays set until a wait takes it.
    go.store(true);
    EXPECT_EQ(e.WaitFor(5000), ZTC_WaitObject0);
    setter.join();
}

TEST(ObjectThreaded, ThreadRunsUntilRunSaysStop) {
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    CountingThread once(1);
    // Without a second processor Start refuses and no thread is made. The library is stopped by
    // hand because the skip leaves the function.
    if (!once.hasMultiProcessor()) {
        EXPECT_EQ(once.Start(), 0);
        EXPECT_FALSE(once.initialized.load());
        CleanUpZT();
        GTEST_SKIP() << "one processor";
    }
    ASSERT_EQ(once.Start(), 1);
    EXPECT_EQ(once.WaitFinished(5000), ZTC_WaitObject0);
    EXPECT_EQ(once.runs.load(), 1) << "Run returning 0 ends after one round";
    EXPECT_TRUE(once.cleanedUp.load());

    CountingThread refused(10, 0);
    // Start still answers 1: Initialize runs on the new thread, so its refusal comes too late to
    // show in this result.
    ASSERT_EQ(refused.Start(), 1);
    // Polls for up to about a second, so that the checks below do not pass merely because the
    // thread had not got going.
    for (int i = 0; i < 500 && !refused.initialized.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(refused.WaitFinished(50), ZTC_WaitTimeout) << "no CleanUp after a failed Initialize";
    EXPECT_EQ(refused.runs.load(), 0);

    // Stopped from the owner; destroying a running thread waits for it.
    CountingThread *endless = new CountingThread(1 << 30);
    ASSERT_EQ(endless->Start(), 1);
    while (endless->runs.load() < 3) std::this_thread::yield();
    // Stop takes effect between rounds. The three rounds waited for above show that the thread was
    // truly running when it was told to stop.
    endless->Stop();
    EXPECT_EQ(endless->WaitFinished(5000), ZTC_WaitObject0);
    CountingThread *running = new CountingThread(1 << 30);
    ASSERT_EQ(running->Start(), 1);
    // No Stop comes before this: the join in the destructor has to cope with a thread still in the
    // middle of its rounds.
    delete running;  // joins
    delete endless;
    CleanUpZT();
}

TEST(ObjectThreaded, ApplicationThreadDoesNotStart) {
    CountingThread t(1);
    class Owned : public ztcThread {
    public:
        // Using the constructor that takes an application is enough to keep the thread from
        // starting, even when the application is null.
        explicit Owned(ztcApplication *app) : ztcThread(app) {}
        int Run(void) override { return 0; }
    } owned(nullptr);
    EXPECT_EQ(owned.hasMultiProcessor(), 0);
    EXPECT_EQ(owned.Start(), 0);
}

// --- Thread priority

int ownNice() { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); }

// Reports the niceness its thread runs at, once a round.
class NiceProbe : public ztcThread {
public:
    ~NiceProbe() override { Join(); }
    // Finished is signalled from the thread's last round, a moment before it is gone.
    void joinNow() { Join(); }
    int Run(void) override {
        // Stored before the round is counted, so a reader who sees the new count also sees the
        // niceness of that round.
        nice.store(ownNice());
        ++rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }
    // The niceness seen by a round that began after this call.
    int observed() {
        // Waits for two more rounds, because the one under way may have read its niceness already.
        // From 5, round 6 may be stale, while round 7 began after the call.
        int from = rounds.load();
        for (int i = 0; i < 5000 && rounds.load() < from + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nice.load();
    }
    // Starts at 100, outside the range of -20 to 19, so a thread that has not reported yet cannot
    // be mistaken for one that has.
    std::atomic<int> nice{100}, rounds{0};
};

// The kernel holds niceness within these limits, so an expected value is cut the same way: a base
// of 12 lowered by 10 gives 19, not 22.
int clampNice(int nice) { return std::clamp(nice, -20, 19); }

TEST(ObjectThreads, PriorityLevelsReachTheThread) {
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    NiceProbe early;
    // The error code keeps what an earlier call left, so it is cleared before each call whose
    // error is checked.
    ZTEnv->errorCode = ZTERR_None;
    early.SetPriority(1);
    EXPECT_EQ(GetErrorZT(), ZTERR_General) << "no thread to give the level to";

    NiceProbe probe;
    if (!probe.hasMultiProcessor()) {
        CleanUpZT();
        GTEST_SKIP() << "one processor";
    }
    const int base = ownNice();  // what the thread inherits
    ASSERT_EQ(probe.Start(), 1);
    int now = probe.observed();
    // The start asks for time-critical: granted in full with the right to raise, else not at all.
    const bool mayRaise = now == clampNice(base - 20);
    // A refused request must leave the inherited niceness alone, not move part of the way.
    if (!mayRaise) {
        EXPECT_EQ(now, base);
    }

    struct Step {
        int level;
        int nice;
    };
    // Each level is paired with the niceness it should give. With a base of 0 the sequence is -10,
    // -5, 0, 5, 10, 19, -5, 0: it goes down to the lowest level and then climbs again, so raises
    // are tried from both ends.
    const Step steps[] = {{2, clampNice(base - 10)}, {1, clampNice(base - 5)}, {0, base},
                          {-1, clampNice(base + 5)}, {-2, clampNice(base + 10)}, {-15, 19},
                          {1, clampNice(base - 5)},  {0, base}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.level);
        ZTEnv->errorCode = ZTERR_None;
        probe.SetPriority(step.level);
        int seen = probe.observed();
        // A higher number is a lower priority, so this holds for steps that lower the thread or
        // leave it where it is.
        if (step.nice >= now || mayRaise) {
            // Lowering is always allowed; so is everything with the right to raise.
            EXPECT_EQ(seen, step.nice);
            EXPECT_EQ(GetErrorZT(), ZTERR_None);
        } else if (GetErrorZT() == ZTERR_AccessDenied) {
            EXPECT_EQ(seen, now) << "a refused level leaves the thread as it was";
        } else {
            // A limit on niceness may permit some raises and refuse others. Success is therefore
            // accepted too, as long as the niceness was really reached.
            EXPECT_EQ(GetErrorZT(), ZTERR_None) << "a level not reached is never reported as applied";
            EXPECT_EQ(seen, step.nice);
        }
        // The next step starts from what the thread has, not from what was asked, since a refused
        // step changes nothing.
        now = seen;
    }
    ZTEnv->errorCode = ZTERR_None;
    probe.SetPriority(7);
    EXPECT_EQ(probe.observed(), now) << "not a level: ignored";
    EXPECT_EQ(GetErrorZT(), ZTERR_None);

    probe.Stop();
    ASSERT_EQ(probe.WaitFinished(5000), ZTC_WaitObject0);
    // Without the join the thread might still exist for a moment after signalling, and SetPriority
    // could then find it alive and report no error.
    probe.joinNow();
    probe.SetPriority(-1);
    EXPECT_EQ(GetErrorZT(), ZTERR_General) << "the thread has ended";
    CleanUpZT();
}

// In a child process without the right to raise priorities (no CAP_SYS_NICE,
// RLIMIT_NICE 0): every raise is refused and reported, every lowering applied.
TEST(ObjectThreads, RefusedPriorityIsReported) {
    // Giving up privileges cannot be undone, so it happens in a child process. The child answers
    // through its exit code and leaves by _exit, which skips the exit handlers and static
    // destructors copied from the test program.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
        // Both the soft and the hard limit go to 0, and a process without privileges cannot lift
        // the hard one again.
        rlimit none{0, 0};
        if (setrlimit(RLIMIT_NICE, &none) != 0) _exit(91);
        const int base = ownNice();
        // A base of at most 10 keeps base + 5 below 19, so the sums further down need no clamping.
        // If a raise by one still succeeds the right could not be given up, and 77 tells the
        // parent to skip.
        if (base > 10 || setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), base - 1) == 0) _exit(77);
        if (!InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr))) _exit(92);
        int failures = 0;
        {
            // Lives in an inner block so that its destructor joins the thread before the library
            // is stopped.
            NiceProbe probe;
            if (!probe.hasMultiProcessor()) _exit(77);
            if (probe.Start() != 1) _exit(93);
            if (probe.observed() != base) failures |= 1;  // time-critical refused, start still succeeds
            ZTEnv->errorCode = ZTERR_None;
            probe.SetPriority(1);
            if (GetErrorZT() != ZTERR_AccessDenied || probe.observed() != base) failures |= 2;
            ZTEnv->errorCode = ZTERR_None;
            probe.SetPriority(-1);
            if (GetErrorZT() != ZTERR_None || probe.observed() != base + 5) failures |= 4;
            probe.SetPriority(0);  // back up to normal is a raise too
            // From base + 5 the normal level asks for base, a lower number and so a raise. It is
            // refused and the thread stays at base + 5.
            if (GetErrorZT() != ZTERR_AccessDenied || probe.observed() != base + 5) failures |= 8;
        }
        CleanUpZT();
        _exit(failures);
    }
    int status = 0;
    pid_t ended = 0;
    // Polls without blocking for about 30 seconds, so that a child that hangs fails this test and
    // does not stall the whole run.
    for (int i = 0; i < 3000 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(child, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish";
    }
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this process cannot give up the right to raise priorities";
    // The bits add up to 15 at most, so a code from 90 to 93 means that the set-up in the child
    // failed before the checks.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): 1 start, 2 raise, 4 lower, 8 raise back";
}

}  // namespace
