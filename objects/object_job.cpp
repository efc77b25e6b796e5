// ztcJob: a job of the scheduler whose messages reach virtual methods.
#include "zt_objects.h"

// Wraps one scheduler job, created on first need, whose userData leads JobRoutineCallback back to
// the object. Start, step and abort messages go to the matching virtual methods, and a job without
// userData answers 0. Destruction clears the link before the job is removed.
ztcJob::~ztcJob() {
    if (job_) {
        // No abort message may reach an object that is half destroyed.
        job_->flags &= ~uint32_t(ZTJF_Running);
        job_->userData = nullptr;
        RemoveJobZT(job_);
        job_ = nullptr;
    }
}

int ztcJob::JobStart(ZTJob *) { return 1; }
int ztcJob::JobAbort(ZTJob *) { return 1; }

// Repeated calls reuse the job; 0 means that none could be created.
int ztcJob::AddJobA(void) {
    if (!job_) {
        job_ = AddJobZT(&ztcJob::JobRoutineCallback);
        if (job_) job_->userData = this;
    }
    return job_ ? 1 : 0;
}

void ztcJob::StartJob(long value) {
    if (!AddJobA()) return;
    StartJobZT(job_, value);
}

void ztcJob::AbortJob(void) {
    if (job_) AbortJobZT(job_);
}

void ztcJob::RemoveJob(void) {
    if (!job_) return;
    ZTJob *job = job_;
    // Cleared first, so a method reached during the removal already sees no job.
    job_ = nullptr;
    RemoveJobZT(job);
}

int ztcJob::JobAborted(void) const { return job_ ? JobAbortedZT(job_) : 0; }
int ztcJob::JobIsRunning(void) const { return job_ && (job_->flags & ZTJF_Running) ? 1 : 0; }

void ztcJob::JobIsRunning(int running) {
    if (running)
        StartJob(0);
    else if (job_)
        job_->flags &= ~uint32_t(ZTJF_Running);
}

int ztcJob::jobPending(void) const { return JobIsRunning() ? 0 : 1; }
// Pending is the reverse of running: jobPending(0) starts the job with value 0, jobPending(1) just
// clears its running flag.
void ztcJob::jobPending(int pending) { JobIsRunning(pending ? 0 : 1); }

int ztcJob::JobRoutineCallback(ZTJob *job, unsigned long message) {
    ztcJob *object = job ? static_cast<ztcJob *>(job->userData) : nullptr;
    if (!object) return 0;
    switch (message) {
    case ZTJM_Start: return object->JobStart(job);
    case ZTJM_Step: return object->JobRoutine(job);
    case ZTJM_Abort: return object->JobAbort(job);
    default: return 0;
    }
}
