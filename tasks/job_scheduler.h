// What the event loop calls to advance the jobs.
//
// The outermost HandleGUIZT loop, while a job is busy, polls for messages
// instead of waiting; whenever none is waiting it calls runSchedulerPass()
// once and asks again. Nested loops and AdvanceGUIZT never call it; a modal
// palette's loop does only when it runs as an outermost loop (the object
// layer's DoModal with jobs allowed), and then the jobs are held. AnyMsgsWaitingZT answers through
// the window layer's mouseInputWaiting hook.
#ifndef ZT_TASKS_JOB_SCHEDULER_H
#define ZT_TASKS_JOB_SCHEDULER_H

namespace zt::jobs {

// One pass over the job list: every running job that is not held (or that is
// stepped while held) gets one step, in list order. Jobs added during the pass
// wait for the next one; jobs removed during it are not touched again. A call
// from inside a pass does nothing. Main thread.
void runSchedulerPass();

// True when the next pass would step a job: one is running and not held (or
// stepped while held). The loop waits for messages instead of polling while
// the busy jobs are all held or only pending. Main thread.
bool anyJobToStep();

}  // namespace zt::jobs

#endif
