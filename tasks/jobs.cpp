// Jobs: cooperative work on the main thread, stepped by the event loop.
#include <algorithm>
#include <vector>

#include "foundation/subsystem_hooks.h"
#include "tasks/job_scheduler.h"
#include "zt_tasks.h"

namespace {

// Jobs whose callback is running, innermost last. A job removed from inside
// one of its own callbacks is unlinked at once but freed only when its
// outermost callback has returned, so no caller up the stack touches freed
// memory.
struct ActiveCall {
    ZTJob *job;
    bool removed;
};
std::vector<ActiveCall> activeCalls;

bool inPass = false;

constexpr uint32_t BusyFlags = ZTJF_StartValue | ZTJF_Running;

bool isActive(const ZTJob *job) {
    return std::any_of(activeCalls.begin(), activeCalls.end(),
                       [job](const ActiveCall &c) { return c.job == job; });
}

// Removed from inside one of its callbacks and waiting to be freed.
bool isRemoved(const ZTJob *job) {
    return std::any_of(activeCalls.begin(), activeCalls.end(),
                       [job](const ActiveCall &c) { return c.job == job && c.removed; });
}

struct CallResult {
    int answer;
    bool gone;  // the callback removed the job; it must not be touched
};

CallResult callJob(ZTJob *job, unsigned long message) {
    if (!job->callback) return {0, false};
    activeCalls.push_back({job, false});
    int answer = job->callback(job, message);
    bool removed = activeCalls.back().removed;
    activeCalls.pop_back();
    if (removed && !isActive(job)) FreeMemoryZT(job);
    return {answer, removed};
}

// Sends the abort message to a running job and marks it aborted; false when
// the callback removed the job meanwhile. The job stops running before the
// message goes out, so an abort, restart or removal from inside the callback
// does not abort it a second time.
bool abortRunning(ZTJob *job) {
    job->flags &= ~BusyFlags;
    if (callJob(job, ZTJM_Abort).gone) return false;
    job->flags |= ZTJF_Aborted;
    return true;
}

}  // namespace

ZTJob *AddJobZT(int (*callback)(ZTJob *, unsigned long)) {
    if (!ZTEnv) return nullptr;
    auto *job = static_cast<ZTJob *>(AllocMemoryZT(sizeof(ZTJob), ZTMEM_Clear));
    if (!job) return nullptr;
    job->callback = callback;
    AddTail(&ZTEnv->jobList, &job->node);
    return job;
}

void StartJobZT(ZTJob *job, long value) {
    if (!job || isRemoved(job)) return;
    if ((job->flags & ZTJF_Running) && !abortRunning(job)) return;
    job->flags &= ~BusyFlags;
    if (value != 0) {
        job->value = int32_t(value);
        job->flags |= ZTJF_StartValue;
        return;
    }
    CallResult started = callJob(job, ZTJM_Start);
    if (started.gone || !started.answer) return;
    job->steps = 0;
    job->flags |= ZTJF_Running | ZTJF_Started;
}

void AbortJobZT(ZTJob *job) {
    if (!job || isRemoved(job)) return;
    if ((job->flags & ZTJF_Running) && !abortRunning(job)) return;
    job->flags &= ~BusyFlags;
}

int JobAbortedZT(ZTJob *job) {
    if (!job || !(job->flags & ZTJF_Aborted)) return 0;
    job->flags &= ~ZTJF_Aborted;
    return 1;
}

void RemoveJobZT(ZTJob *job) {
    if (!job || isRemoved(job)) return;
    if ((job->flags & ZTJF_Running) && !abortRunning(job)) return;  // the abort removed it
    Remove(&job->node);
    if (isActive(job)) {
        for (ActiveCall &call : activeCalls)
            if (call.job == job) call.removed = true;
        return;
    }
    FreeMemoryZT(job);
}

int AnyJobsBusyZT(void) {
    if (!ZTEnv) return 0;
    for (Node *n = ZTEnv->jobList.head; n->succ; n = n->succ)
        if (reinterpret_cast<ZTJob *>(n)->flags & BusyFlags) return 1;
    return 0;
}

int AnyMsgsWaitingZT(void) { return ZTEnv && zt::hooks::mouseInputWaiting() ? 1 : 0; }

namespace {

bool steppable(const ZTJob *job) {
    return (job->flags & ZTJF_Running) && ((job->flags & ZTJF_StepWhenHeld) || job->hold == 0);
}

}  // namespace

namespace zt::jobs {

bool anyJobToStep() {
    if (!ZTEnv) return false;
    for (Node *n = ZTEnv->jobList.head; n->succ; n = n->succ)
        if (steppable(reinterpret_cast<ZTJob *>(n))) return true;
    return false;
}

void runSchedulerPass() {
    if (!ZTEnv || inPass) return;
    inPass = true;
    List *jobs = &ZTEnv->jobList;
    for (Node *n = jobs->head; n->succ; n = n->succ) n->id = 1;
    for (;;) {
        // The first job still waiting for its visit; the list may have changed
        // under the previous callback, so it is searched from the head.
        ZTJob *job = nullptr;
        for (Node *n = jobs->head; n->succ; n = n->succ)
            if (n->id == 1) {
                job = reinterpret_cast<ZTJob *>(n);
                break;
            }
        if (!job) break;
        job->node.id = 0;
        bool stepped = steppable(job);
        if (stepped && !callJob(job, ZTJM_Step).gone) ++job->steps;
    }
    inPass = false;
}

}  // namespace zt::jobs
