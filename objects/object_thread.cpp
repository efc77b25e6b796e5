// ztcThread and ztcEvent: a loop on a thread of its own, and an event with
// automatic reset.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/threads.h"
#include "zt_objects.h"

ztcThread *ztcThread::self_ = nullptr;

namespace {

struct EventState {
    std::mutex lock;
    std::condition_variable changed;
    bool set = true;
};

// What a started ztcThread keeps beside the object: the system thread and
// the scheduler's name for it. The lock is held while the name is used, and
// the thread marks itself ended under it, so a priority change never reaches
// a thread id the system has given to another thread since.
struct ThreadRecord {
    std::thread thread;
    std::mutex lock;
    std::condition_variable started;
    bool known = false;  // the identity has been recorded
    bool ended = false;  // the thread is past its last round
    zt::platform::ThreadIdentity identity;
};

ThreadRecord *recordOf(void *handle) { return static_cast<ThreadRecord *>(handle); }

void threadMain(ztcThread *object, ThreadRecord *record) {
    {
        std::lock_guard<std::mutex> hold(record->lock);
        record->identity = zt::platform::currentThreadIdentity();
        record->known = true;
    }
    record->started.notify_all();
    ztcThread::ThreadEntry(object);
    std::lock_guard<std::mutex> hold(record->lock);
    record->ended = true;
}

// The system's levels by the values callers name them with; false for others.
bool levelFor(int priority, zt::platform::ThreadPriority *level) {
    using zt::platform::ThreadPriority;
    switch (priority) {
    case -15: *level = ThreadPriority::Idle; return true;
    case -2: *level = ThreadPriority::Lowest; return true;
    case -1: *level = ThreadPriority::BelowNormal; return true;
    case 0: *level = ThreadPriority::Normal; return true;
    case 1: *level = ThreadPriority::AboveNormal; return true;
    case 2: *level = ThreadPriority::Highest; return true;
    case 15: *level = ThreadPriority::TimeCritical; return true;
    default: return false;
    }
}

// Applies the level to the running thread: ZTERR_None when applied,
// ZTERR_AccessDenied when the system refuses, ZTERR_General without a thread.
uint32_t applyLevel(ThreadRecord *record, zt::platform::ThreadPriority level) {
    if (!record) return ZTERR_General;
    std::lock_guard<std::mutex> hold(record->lock);
    if (!record->known || record->ended) return ZTERR_General;
    return zt::platform::setThreadPriority(record->identity, level) ? ZTERR_None : ZTERR_AccessDenied;
}

}  // namespace

ztcEvent::ztcEvent(void) { handle_ = new (std::nothrow) EventState; }

ztcEvent::~ztcEvent() {
    delete static_cast<EventState *>(handle_);
    handle_ = nullptr;
}

void ztcEvent::Set(void) {
    auto *e = static_cast<EventState *>(handle_);
    if (!e) return;
    {
        std::lock_guard<std::mutex> hold(e->lock);
        e->set = true;
    }
    e->changed.notify_one();
}

void ztcEvent::Reset(void) {
    auto *e = static_cast<EventState *>(handle_);
    if (!e) return;
    std::lock_guard<std::mutex> hold(e->lock);
    e->set = false;
}

unsigned long ztcEvent::WaitFor(unsigned long milliseconds) {
    auto *e = static_cast<EventState *>(handle_);
    if (!e) return ZTC_WaitTimeout;
    std::unique_lock<std::mutex> hold(e->lock);
    if (!e->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [e] { return e->set; }))
        return ZTC_WaitTimeout;
    e->set = false;  // automatic reset: one waiter is released
    return ZTC_WaitObject0;
}

// --- ztcThread

ztcThread::ztcThread(void) {
    long processors = GetProcessorsZT();
    multiProcessor_ = processors > 1 ? 1 : 0;
    finished_.Reset();
    if (!self_) self_ = this;
}

ztcThread::ztcThread(ztcApplication *app) : app_(app) {
    finished_.Reset();
    if (!self_) self_ = this;
}

ztcThread::~ztcThread() {
    Join();
    if (self_ == this) self_ = nullptr;
}

void ztcThread::Join(void) {
    ThreadRecord *record = recordOf(thread_);
    if (!record) return;
    run_.store(0);
    if (record->thread.joinable()) record->thread.join();
    delete record;
    thread_ = nullptr;
}

int ztcThread::Initialize(void) { return 1; }
void ztcThread::CleanUp(void) { finished_.Set(); }

int ztcThread::Start(void) {
    if (!multiProcessor_ || thread_) return 0;
    auto *record = new (std::nothrow) ThreadRecord;
    if (!record) return 0;
    run_.store(1);
    try {
        record->thread = std::thread(threadMain, this, record);
    } catch (const std::exception &) {
        run_.store(0);
        delete record;
        return 0;
    }
    thread_ = record;
    {
        // The thread names itself first thing, so the wait is short.
        std::unique_lock<std::mutex> hold(record->lock);
        record->started.wait(hold, [record] { return record->known; });
    }
    // As high as the process may go; a refusal leaves the thread at its
    // inherited level and does not make the start fail.
    (void)applyLevel(record, zt::platform::ThreadPriority::TimeCritical);
    return 1;
}

void ztcThread::Stop(void) {
    if (thread_) run_.store(0);
}

void ztcThread::SetPriority(int priority) {
    zt::platform::ThreadPriority level;
    if (!levelFor(priority, &level)) return;  // not one of the levels: ignored
    // Refused by the system (raising needs the right to), or no thread runs.
    uint32_t error = applyLevel(recordOf(thread_), level);
    if (error != ZTERR_None && ZTEnv) ZTEnv->errorCode = error;
}

void ztcThread::ThreadEntry(void *object) {
    auto *self = static_cast<ztcThread *>(object);
    if (!self || !self->Initialize()) return;
    while (self->run_.load())
        if (!self->Run()) break;
    self->CleanUp();
}
