// Tasks: cooperative jobs; worker threads, tasks, events, semaphores and multiprocessing.
//
// Threads: jobs belong to the main thread. Tasks, semaphores, critical regions
// and MPForkZT may be used from any thread while the library runs; a task
// routine may itself create tasks and fork.
#ifndef ZT_TASKS_H
#define ZT_TASKS_H

#include "zt_foundation.h"

// ---------------------------------------------------------------------------
// Jobs: cooperative work on the main thread, advanced one step per pass of the
// event loop while the user interface is idle.

// Flags of a job.
enum : uint32_t {
    ZTJF_StartValue = 1,    // a start was requested with a value
    ZTJF_Running = 2,
    ZTJF_Aborted = 4,       // aborted; cleared when JobAbortedZT reads it
    ZTJF_Started = 8,       // set with ZTJF_Running at every start
    ZTJF_StepWhenHeld = 16, // stepped even while the hold count is nonzero
};

// Messages a job's callback receives.
enum : unsigned long {
    ZTJM_Start = 1,  // StartJobZT with value 0; answer nonzero to start running
    ZTJM_Step = 2,   // one step from the event loop; the answer is ignored
    ZTJM_Abort = 3,  // the running job is aborted, restarted or removed
};

struct ZTJob {
    Node node;       // link in the job list; node.id is the scheduler's visit mark
    uint32_t flags;  // ZTJF_...
    uint32_t hold;   // while nonzero (and ZTJF_StepWhenHeld is clear) the job is not stepped
    int32_t value;   // the nonzero value given to StartJobZT
    uint32_t steps;  // steps completed since the last start
    int (*callback)(ZTJob *job, unsigned long message);
    void *userData;  // the owner's
};

// A new idle job with this callback at the end of the job list; null when out
// of memory (error code 1). Main thread.
ZT_API ZTJob *AddJobZT(int (*callback)(ZTJob *job, unsigned long message));
// Starts the job, aborting it first when it runs. Value 0 asks the callback
// (ZTJM_Start) and runs the job on a nonzero answer; another value is stored
// and only marks the job busy. A null job is ignored. Main thread.
ZT_API void StartJobZT(ZTJob *job, long value);
// Aborts a running job (ZTJM_Abort, then the aborted flag) and drops a
// requested start. A null job is ignored. Main thread.
ZT_API void AbortJobZT(ZTJob *job);
// 1 when the job was aborted since the last call (the flag is cleared), else 0. Main thread.
ZT_API int JobAbortedZT(ZTJob *job);
// Aborts the job when it runs, takes it out of the job list and frees it. A
// null job is ignored. Main thread.
ZT_API void RemoveJobZT(ZTJob *job);
// 1 when any job runs or has a start requested, else 0. Main thread.
ZT_API int AnyJobsBusyZT(void);
// 1 when mouse movement or button input waits for the main thread, else 0; a
// job step calls it to cut its work short. Main thread.
ZT_API int AnyMsgsWaitingZT(void);

// ---------------------------------------------------------------------------
// Tasks: a routine run on another thread, on a pooled worker when one is idle.

// Stack every thread the library starts for tasks and workers gives its
// routine: room for what routines really do (formatted output, decoders,
// recursion, sanitizer builds). The system's share for thread-local storage
// and guard pages comes on top.
constexpr unsigned long ZTTaskStackSize = 1024 * 1024;

struct TaskInfoZT {
    void *startSignal;  // semaphore (0 of 1): a pooled worker waits on it for work
    void *doneSignal;   // semaphore (0 of 1): signalled when the routine has returned
    ZTHandle thread;    // the thread that runs the task
    ZTHandle event;     // automatic-reset flag the owner sets and the routine polls
};

typedef unsigned long (*ZTTaskRoutine)(void *data);
typedef int (*ZTForkRoutine)(long part, long parts, void *data);

// Runs routine(data) on an idle pooled worker, else on a new thread. Returns
// the task, to be waited for exactly once, or null when no thread could be had
// (or routine is null). Any thread.
ZT_API TaskInfoZT *CreateTaskZT(ZTTaskRoutine routine, void *data);
// The same, with the routine given as an untyped pointer to such a function.
ZT_API TaskInfoZT *CreateTaskZT(void *routine, void *data);
// Waits until the task's routine has returned, then releases the task (a
// pooled worker becomes idle; a dedicated thread is joined and freed). The task
// must not be used afterwards. A null task is ignored. Any thread, once per task.
ZT_API void TaskWaitZT(TaskInfoZT *task);
// Sets the task's event. A null task or event is ignored. Any thread.
ZT_API void SetEventZT(TaskInfoZT *task);
// 1 when the task's event is set, clearing it; 0 otherwise. Any thread.
ZT_API int CheckForEventZT(TaskInfoZT *task);

// ---------------------------------------------------------------------------
// Semaphores and critical regions. Null handles are ignored.

// A counting semaphore holding `initial` of at most `maximum` counts; null when
// 0 <= initial <= maximum and maximum > 0 do not hold, or out of memory. Any thread.
ZT_API void *CreateSemaphoreZT(long initial, long maximum);
// Frees a semaphore no thread waits on. Any thread.
ZT_API void FreeSemaphoreZT(void *semaphore);
// Waits without limit until a count is free and takes it. Any thread.
ZT_API void WaitSemaphoreZT(void *semaphore);
// Gives back one count; a semaphore already at its maximum is left as it is. Any thread.
ZT_API void SignalSemaphoreZT(void *semaphore);

// A recursive lock; entered as often as it is left by the thread that holds it.
struct ZTCriticalRegion;

// A new critical region, or null when out of memory (error code 1). Any thread.
ZT_API ZTCriticalRegion *CreateCriticalRegionZT(void);
// Frees a region no thread holds. Any thread.
ZT_API void FreeCriticalRegionZT(ZTCriticalRegion *region);
// Enters the region, waiting while another thread holds it. Any thread.
ZT_API void EnterCriticalRegionZT(ZTCriticalRegion *region);
// Leaves the region once. Only the thread that holds it.
ZT_API void ExitCriticalRegionZT(ZTCriticalRegion *region);

// ---------------------------------------------------------------------------
// Multiprocessing

// The processor count read at start-up (the system's count before InitZT). Any thread.
ZT_API long GetProcessorsZT(void);
// Runs routine(part, n, data) for part 1 to n at once on worker threads, n the
// smaller of `parts` and the processor count, and waits for all of them. With
// fewer than two processors or parts, runs routine(1, 1, data) on the calling
// thread and returns its answer; otherwise returns 1 when every call returned
// nonzero, else 0. Any thread; a
// fork routine may fork again.
ZT_API int MPForkZT(ZTForkRoutine routine, void *data, long parts);

#endif
