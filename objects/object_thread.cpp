// ztcThread and ztcEvent: a loop on a thread of its own, and an event with
// automatic reset.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "zt_objects.h"

ztcThread *ztcThread::self_ = nullptr;

namespace {

struct EventState {
    std::mutex lock;
    std::condition_variable changed;
    bool set = true;
};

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
    auto *thread = static_cast<std::thread *>(thread_);
    if (!thread) return;
    run_.store(0);
    if (thread->joinable()) thread->join();
    delete thread;
    thread_ = nullptr;
}

int ztcThread::Initialize(void) { return 1; }
void ztcThread::CleanUp(void) { finished_.Set(); }

int ztcThread::Start(void) {
    if (!multiProcessor_ || thread_) return 0;
    run_.store(1);
    try {
        thread_ = new std::thread(&ztcThread::ThreadEntry, this);
    } catch (const std::exception &) {
        run_.store(0);
        thread_ = nullptr;
        return 0;
    }
    SetPriority(15);
    return 1;
}

void ztcThread::Stop(void) {
    if (thread_) run_.store(0);
}

void ztcThread::SetPriority(int priority) {
    switch (priority) {
    case -15: case -2: case -1: case 0: case 1: case 2: case 15:
        // Ordinary users may not raise a thread above the normal class here;
        // the scheduler's default serves every level.
        break;
    default: break;
    }
}

void ztcThread::ThreadEntry(void *object) {
    auto *self = static_cast<ztcThread *>(object);
    if (!self || !self->Initialize()) return;
    while (self->run_.load())
        if (!self->Run()) break;
    self->CleanUp();
}
