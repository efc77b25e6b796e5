// What the event loop calls to advance the jobs.
//
// The outermost HandleGUIZT loop, while AnyJobsBusyZT() is 1, polls for
// messages instead of waiting; whenever none is waiting it calls
// runSchedulerPass() once and asks AnyJobsBusyZT() again. Nested loops (modal
// palettes) and AdvanceGUIZT never call it. AnyMsgsWaitingZT answers through
// the window layer's mouseInputWaiting hook.
#ifndef ZT_TASKS_JOB_SCHEDULER_H
#define ZT_TASKS_JOB_SCHEDULER_H

namespace zt::jobs {

// One pass over the job list: every running job that is not held (or that is
// stepped while held) gets one step, in list order. Jobs added during the pass
// wait for the next one; jobs removed during it are not touched again. A call
// from inside a pass does nothing. Main thread.
void runSchedulerPass();

}  // namespace zt::jobs

#endif
