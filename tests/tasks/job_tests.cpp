// Jobs: start, abort, remove, hold and the scheduler pass.
#include <functional>
#include <utility>
#include <vector>

#include "tasks/job_scheduler.h"
#include "tests/tasks/pool_fixture.h"

namespace {

using Message = std::pair<int, unsigned long>;  // job number, message

// Every test job's user data: its number, its answer to the start message and
// an optional action run inside a given message.
struct Script {
    explicit Script(int n, int answer = 1) : number(n), startAnswer(answer) {}
    int number;
    int startAnswer;
    unsigned long actOn = 0;
    std::function<void(ZTJob *)> action;
};

// The callback's log, shared between tests. SetUp empties it, and many tests empty it again after
// their preparations, so that an expected list holds just the messages of the calls under test.
std::vector<Message> messages;

// Logs the message before acting on it, so messages that the action causes come later in the log:
// a job that removes itself in a step logs the step, then the abort. userData must point to a live
// Script by then.
int scripted(ZTJob *job, unsigned long message) {
    auto *script = static_cast<Script *>(job->userData);
    messages.emplace_back(script->number, message);
    if (message == script->actOn && script->action) {
        auto action = script->action;  // the action may remove the job and its script with it
        action(job);
    }
    return message == ZTJM_Start ? script->startAnswer : 0;
}

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        zt::test::startLibrary(1);
        messages.clear();
    }
    void TearDown() override {
        // On an empty list head is the end node, whose succ is null, so the loop stops there. It
        // takes the head afresh each time because removal unlinks and frees the job it just held.
        while (Node *n = ZTEnv->jobList.head->succ ? ZTEnv->jobList.head : nullptr) {
            // The cast needs the list node to sit at the very start of ZTJob.
            auto *job = reinterpret_cast<ZTJob *>(n);
            // A running job would be sent an abort on removal, and its callback would read a
            // Script that was a local of the finished test body.
            job->flags = 0;  // no messages while clearing up
            RemoveJobZT(job);
        }
        zt::test::stopLibrary();
    }
    // The job keeps a bare pointer to the script, so the script must outlive every message the job
    // can still get.
    ZTJob *add(Script &script) {
        ZTJob *job = AddJobZT(scripted);
        EXPECT_NE(job, nullptr);
        job->userData = &script;
        return job;
    }
    ZTJob *addRunning(Script &script) {
        ZTJob *job = add(script);
        StartJobZT(job, 0);
        EXPECT_TRUE(job->flags & ZTJF_Running);
        return job;
    }
};

TEST_F(Jobs, NewJobIsIdleAtTheEndOfTheList) {
    Script a{1}, b{2};
    ZTJob *first = add(a);
    ZTJob *second = add(b);
    EXPECT_EQ(ZTEnv->jobList.tailPred, &second->node);
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Jobs, StartWithZeroAsksTheCallback) {
    // 0 refuses the start; 1 and 7 both accept it, so what counts is nonzero and not the value 1.
    // A refused job ends with neither Running nor Started set.
    for (int answer : {0, 1, 7}) {
        messages.clear();
        Script s{1, answer};
        ZTJob *job = add(s);
        StartJobZT(job, 0);
        EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Start}}));
        bool runs = answer != 0;
        EXPECT_EQ(bool(job->flags & ZTJF_Running), runs) << answer;
        EXPECT_EQ(bool(job->flags & ZTJF_Started), runs) << answer;
        EXPECT_EQ(AnyJobsBusyZT(), runs ? 1 : 0) << answer;
        // Must come before s goes out of scope, since removing a running job calls its callback,
        // which reads s.
        RemoveJobZT(job);
    }
}

TEST_F(Jobs, RestartAbortsFirstAndResetsSteps) {
    Script s{1};
    ZTJob *job = addRunning(s);
    zt::jobs::runSchedulerPass();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(job->steps, 2u);
    messages.clear();
    StartJobZT(job, 0);
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Abort}, {1, ZTJM_Start}}));
    EXPECT_EQ(job->steps, 0u);
    EXPECT_TRUE(job->flags & ZTJF_Running);
    // The aborted mark outlives the restart and is cleared by reading it, hence 1 and then 0.
    EXPECT_EQ(JobAbortedZT(job), 1);
    EXPECT_EQ(JobAbortedZT(job), 0);
}

TEST_F(Jobs, StartWithValueOnlyMarksTheJobBusy) {
    Script s{1};
    ZTJob *job = add(s);
    StartJobZT(job, 5);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(job->value, 5);
    EXPECT_EQ(job->flags, uint32_t(ZTJF_StartValue));
    EXPECT_EQ(AnyJobsBusyZT(), 1);
    zt::jobs::runSchedulerPass();  // pending jobs are not stepped
    EXPECT_TRUE(messages.empty());

    // Aborting a job that is only pending withdraws the start: the callback hears nothing and no
    // aborted mark is left, so JobAbortedZT gives 0.
    AbortJobZT(job);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(job->flags, 0u);
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_EQ(JobAbortedZT(job), 0);
}

TEST_F(Jobs, PendingJobRunsOnAStartWithZero) {
    Script s{1};
    ZTJob *job = add(s);
    StartJobZT(job, -3);
    // The job is pending and not running, so no abort comes before the start message. StartValue
    // gives way to Running and Started.
    StartJobZT(job, 0);
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Start}}));
    EXPECT_EQ(job->flags, uint32_t(ZTJF_Running | ZTJF_Started));
    EXPECT_EQ(job->value, -3);  // still there for the callback to read
}

TEST_F(Jobs, StartWithValueOnARunningJobAbortsIt) {
    Script s{1};
    ZTJob *job = addRunning(s);
    messages.clear();
    StartJobZT(job, 9);
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Abort}}));
    EXPECT_EQ(job->flags & (ZTJF_Running | ZTJF_StartValue | ZTJF_Aborted),
              uint32_t(ZTJF_StartValue | ZTJF_Aborted));
}

TEST_F(Jobs, NullJobsAreIgnored) {
    StartJobZT(nullptr, 0);
    StartJobZT(nullptr, 3);
    AbortJobZT(nullptr);
    RemoveJobZT(nullptr);
    EXPECT_EQ(JobAbortedZT(nullptr), 0);
}

TEST_F(Jobs, EachRunningJobGetsOneStepPerPassInListOrder) {
    Script a{1}, b{2}, idle{3}, c{4};
    ZTJob *ja = addRunning(a);
    ZTJob *jb = addRunning(b);
    add(idle);
    ZTJob *jc = addRunning(c);
    messages.clear();
    zt::jobs::runSchedulerPass();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {2, ZTJM_Step}, {4, ZTJM_Step},
                                              {1, ZTJM_Step}, {2, ZTJM_Step}, {4, ZTJM_Step}}));
    EXPECT_EQ(ja->steps, 2u);
    EXPECT_EQ(jb->steps, 2u);
    EXPECT_EQ(jc->steps, 2u);
}

TEST_F(Jobs, HeldJobsWaitUnlessSteppedWhileHeld) {
    Script a{1}, b{2};
    ZTJob *held = addRunning(a);
    ZTJob *always = addRunning(b);
    held->hold = 1;
    always->hold = 1;
    always->flags |= ZTJF_StepWhenHeld;
    messages.clear();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{2, ZTJM_Step}}));
    EXPECT_EQ(held->steps, 0u);
    EXPECT_EQ(AnyJobsBusyZT(), 1);

    held->hold = 0;  // the dialog closed
    messages.clear();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {2, ZTJM_Step}}));
    EXPECT_EQ(held->steps, 1u);
}

TEST_F(Jobs, JobRemovedByAnEarlierStepIsNotStepped) {
    Script a{1}, b{2};
    ZTJob *victim = nullptr;
    a.actOn = ZTJM_Step;
    // Captures victim by reference, because it is still null here and gets its job two lines
    // further down. A copy would pass null to RemoveJobZT, which ignores it.
    a.action = [&](ZTJob *) { RemoveJobZT(victim); };
    ZTJob *remover = addRunning(a);
    victim = addRunning(b);
    messages.clear();
    zt::jobs::runSchedulerPass();
    // The victim runs, so its removal aborts it; it gets no step.
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {2, ZTJM_Abort}}));
    EXPECT_EQ(remover->steps, 1u);
    EXPECT_EQ(List_Entries(&ZTEnv->jobList), 1);
}

TEST_F(Jobs, JobThatRemovesItselfIsNotTouchedAgain) {
    Script a{1}, b{2};
    a.actOn = ZTJM_Step;
    a.action = [](ZTJob *job) { RemoveJobZT(job); };
    addRunning(a);
    ZTJob *other = addRunning(b);
    messages.clear();
    zt::jobs::runSchedulerPass();
    // The abort is logged within job 1's step, as it was still running when removed. The pass must
    // then find job 2 without reading the node that has just gone.
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {1, ZTJM_Abort}, {2, ZTJM_Step}}));
    EXPECT_EQ(List_Entries(&ZTEnv->jobList), 1);
    EXPECT_EQ(other->steps, 1u);
}

TEST_F(Jobs, JobAddedDuringAPassWaitsForTheNext) {
    Script a{1}, late{2};
    ZTJob *added = nullptr;
    a.actOn = ZTJM_Step;
    a.action = [&](ZTJob *) {
        // The action runs in every step of job 1; without this check the second pass would add and
        // start another job.
        if (!added) {
            added = AddJobZT(scripted);
            added->userData = &late;
            StartJobZT(added, 0);
        }
    };
    addRunning(a);
    messages.clear();
    zt::jobs::runSchedulerPass();
    // Starting takes effect at once, inside job 1's step, but the first step of the new job comes
    // only in the next pass.
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {2, ZTJM_Start}}));
    messages.clear();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {2, ZTJM_Step}}));
}

TEST_F(Jobs, JobEndsItselfByAbortingAfterItsLastStep) {
    Script s{1};
    ZTJob *job = addRunning(s);
    s.actOn = ZTJM_Step;
    s.action = [](ZTJob *self) {
        // steps goes up after the callback returns: the three calls see 0, 1 and 2, so the abort
        // comes in the third. The count still reaches 3, and the last two of the five passes send
        // nothing.
        if (self->steps == 2) AbortJobZT(self);
    };
    messages.clear();
    for (int i = 0; i < 5; ++i) zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}, {1, ZTJM_Step}, {1, ZTJM_Step}, {1, ZTJM_Abort}}));
    EXPECT_EQ(job->steps, 3u);
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_EQ(JobAbortedZT(job), 1);
}

TEST_F(Jobs, RemovalFromInsideItsOwnAbortHappensOnce) {
    // RemoveJobZT sends the abort message; the job removes itself again from it.
    Script s{1};
    s.actOn = ZTJM_Abort;
    // Runs inside the outer removal. If the inner call sent its own abort, this action would be
    // run again and the calls would nest without end.
    s.action = [](ZTJob *job) { RemoveJobZT(job); };
    ZTJob *job = addRunning(s);
    messages.clear();
    RemoveJobZT(job);
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Abort}}));
    EXPECT_EQ(List_Entries(&ZTEnv->jobList), 0);
}

TEST_F(Jobs, JobRemovedDuringItsStartOrAbortIsLeftAlone) {
    // Removal inside the start message: StartJobZT must not mark the freed job running.
    Script starter{1};
    starter.actOn = ZTJM_Start;
    starter.action = [](ZTJob *job) {
        RemoveJobZT(job);
        StartJobZT(job, 0);  // already removed: ignored
        AbortJobZT(job);
    };
    StartJobZT(add(starter), 0);
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Start}}));

    // Removal inside the abort message of a restart: the restart stops there.
    messages.clear();
    Script restarted{2};
    ZTJob *job = addRunning(restarted);
    restarted.actOn = ZTJM_Abort;
    restarted.action = [](ZTJob *self) { RemoveJobZT(self); };
    messages.clear();
    StartJobZT(job, 0);
    EXPECT_EQ(messages, (std::vector<Message>{{2, ZTJM_Abort}}));
    EXPECT_EQ(List_Entries(&ZTEnv->jobList), 0);
}

TEST_F(Jobs, PassInsideAPassDoesNothing) {
    Script s{1};
    s.actOn = ZTJM_Step;
    // A nested pass that did step the job would call this action again, without end.
    s.action = [](ZTJob *) { zt::jobs::runSchedulerPass(); };
    ZTJob *job = addRunning(s);
    messages.clear();
    zt::jobs::runSchedulerPass();
    EXPECT_EQ(messages, (std::vector<Message>{{1, ZTJM_Step}}));
    EXPECT_EQ(job->steps, 1u);
}

TEST_F(Jobs, JobWithoutCallbackNeverStarts) {
    ZTJob *job = AddJobZT(nullptr);
    ASSERT_NE(job, nullptr);
    StartJobZT(job, 0);
    EXPECT_EQ(job->flags & ZTJF_Running, 0u);
    RemoveJobZT(job);
}

TEST_F(Jobs, NoInputWaitsWithoutAWindowSystem) { EXPECT_EQ(AnyMsgsWaitingZT(), 0); }

// Uses TEST and not the Jobs fixture, whose SetUp would start the library. The final pass has no
// result to compare; it only has to return.
TEST(JobsLifecycle, NothingWorksBeforeStartUp) {
    EXPECT_EQ(AddJobZT(scripted), nullptr);
    EXPECT_EQ(AnyJobsBusyZT(), 0);
    EXPECT_EQ(AnyMsgsWaitingZT(), 0);
    zt::jobs::runSchedulerPass();
}

}  // namespace
