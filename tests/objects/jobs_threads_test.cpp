// ztcJob over the scheduler, and ztcThread / ztcEvent across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "zt_objects.h"

namespace {

class ObjectJobs : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    }
    void TearDown() override { CleanUpZT(); }
};

class StepJob : public ztcJob {
public:
    explicit StepJob(std::vector<std::string> *log, int startAnswer = 1) : log_(log), startAnswer_(startAnswer) {}
    int JobStart(ZTJob *) override {
        log_->push_back("start");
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
    EXPECT_EQ(job.jobPending(), 1);
    job.StartJob(0);
    ASSERT_NE(job.job(), nullptr);
    EXPECT_EQ(job.job()->userData, &job);
    EXPECT_EQ(log, std::vector<std::string>{"start"}) << "started at once";
    EXPECT_EQ(job.JobIsRunning(), 1);
    EXPECT_EQ(ztcJob::AnyJobsBusy(), 1);
    AdvanceGUIZT(1);
    for (int i = 0; i < 20 && log.size() < 2; ++i) AdvanceGUIZT(1);
    job.AbortJob();
    EXPECT_EQ(log.back(), "abort");
    EXPECT_EQ(job.JobIsRunning(), 0);
    EXPECT_EQ(job.JobAborted(), 1);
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
        delete job;
    }
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_TRUE(List_Empty(&ZTEnv->jobList));
}

TEST_F(ObjectJobs, RunningFlagSetters) {
    std::vector<std::string> log;
    StepJob job(&log);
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
    ~CountingThread() override { Join(); }
    int Initialize(void) override {
        initialized.store(true);
        return initAnswer_;
    }
    int Run(void) override { return ++runs < rounds_ ? 1 : 0; }
    void CleanUp(void) override {
        cleanedUp.store(true);
        ztcThread::CleanUp();
    }
    std::atomic<int> runs{0};
    std::atomic<bool> initialized{false}, cleanedUp{false};

private:
    int rounds_;
    int initAnswer_;
};

TEST(ObjectThreaded, EventSetResetWait) {
    ztcEvent e;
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
    go.store(true);
    EXPECT_EQ(e.WaitFor(5000), ZTC_WaitObject0);
    setter.join();
}

TEST(ObjectThreaded, ThreadRunsUntilRunSaysStop) {
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)), nullptr);
    CountingThread once(1);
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
    ASSERT_EQ(refused.Start(), 1);
    for (int i = 0; i < 500 && !refused.initialized.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(refused.WaitFinished(50), ZTC_WaitTimeout) << "no CleanUp after a failed Initialize";
    EXPECT_EQ(refused.runs.load(), 0);

    // Stopped from the owner; destroying a running thread waits for it.
    CountingThread *endless = new CountingThread(1 << 30);
    ASSERT_EQ(endless->Start(), 1);
    while (endless->runs.load() < 3) std::this_thread::yield();
    endless->Stop();
    EXPECT_EQ(endless->WaitFinished(5000), ZTC_WaitObject0);
    CountingThread *running = new CountingThread(1 << 30);
    ASSERT_EQ(running->Start(), 1);
    delete running;  // joins
    delete endless;
    CleanUpZT();
}

TEST(ObjectThreaded, ApplicationThreadDoesNotStart) {
    CountingThread t(1);
    class Owned : public ztcThread {
    public:
        explicit Owned(ztcApplication *app) : ztcThread(app) {}
        int Run(void) override { return 0; }
    } owned(nullptr);
    EXPECT_EQ(owned.hasMultiProcessor(), 0);
    EXPECT_EQ(owned.Start(), 0);
}

}  // namespace
