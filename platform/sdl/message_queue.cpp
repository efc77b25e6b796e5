// The library's own message queue: input translated from SDL events, posted
// messages from any thread, and the low-priority paint and tick messages.
//
// The queue belongs to the window system's thread and takes no lock; other
// threads post into a side list that the thread moves over (one lock) before
// it next pumps SDL. Messages already queued are handed out before SDL is
// pumped again, so a burst of input costs one pump and one clock reading, and
// the order stays that of arrival: whatever a pump brings is newer than all
// that waits.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/posix/instance_internal.h"
#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// The waiting messages, oldest first, in storage that is kept between bursts
// (a message is large; allocating per handful of them showed in profiles).
class MessageList {
public:
    using iterator = std::vector<Message>::iterator;
    bool empty() const { return head_ == items_.size(); }
    Message &front() { return items_[head_]; }
    Message &back() { return items_.back(); }
    iterator begin() { return items_.begin() + std::ptrdiff_t(head_); }
    iterator end() { return items_.end(); }
    void push_back(const Message &m) { items_.push_back(m); }
    void pop_front() {
        ++head_;
        settle();
    }
    void erase(iterator at) {
        items_.erase(at);
        settle();
    }
    template <class Predicate>
    void removeIf(Predicate p) {
        items_.erase(std::remove_if(begin(), end(), p), end());
        settle();
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    // Starts over when empty; drops the taken front now and then while a
    // flood never lets the list empty.
    void settle() {
        if (head_ == items_.size()) {
            clear();
        } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
            head_ = 0;
        }
    }
    std::vector<Message> items_;
    size_t head_ = 0;
};

MessageList queue;  // window system thread only
std::mutex postedLock;
std::vector<Message> posted;  // from other threads, oldest first
std::atomic<bool> postedWaiting{false};
std::atomic<bool> queueOpen{false};
std::atomic<uint32_t> wakeEventType{0};
std::thread::id layerThread;
uint64_t startTicks = 0;
long tickInterval = 0;
uint64_t nextTick = 0;
bool tickQueued = false;
// While an SDL event is translated: its time, which the messages it makes carry.
bool translating = false;
uint32_t translatedTime = 0;

uint64_t now() { return SDL_GetTicks64(); }

void append(const Message &message) {
    queue.push_back(message);
    Message &queued = queue.back();
    if (queued.time == 0) queued.time = translating ? translatedTime : uint32_t(now() - startTicks);
}

// SDL stamps each event with its own millisecond clock, the one now() reads.
void translateStamped(const SDL_Event &event) {
    translating = true;
    translatedTime = event.common.timestamp ? event.common.timestamp - uint32_t(startTicks) : uint32_t(now() - startTicks);
    translateEvent(event);
    translating = false;
}

// Moves what other threads posted to the end of the queue.
void takePosted() {
    if (!postedWaiting.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(postedLock);
    for (const Message &m : posted) queue.push_back(m);
    posted.clear();
    postedWaiting.store(false, std::memory_order_relaxed);
}

// Queues a tick when one is due at `t` and none waits.
void checkTick(uint64_t t) {
    if (tickInterval <= 0 || tickQueued || t < nextTick) return;
    // Ticks missed while the application was busy are not made up for; the
    // next one comes a whole interval after this one.
    nextTick = t + uint64_t(tickInterval);
    Message tick;
    tick.kind = MessageKind::Tick;
    tick.time = uint32_t(t - startTicks);
    tickQueued = true;
    queue.push_back(tick);
}

// SDL is pumped once and its queue then taken in batches: one lock per batch
// instead of a pump and a lock per event. Events that arrive meanwhile wait
// for the next pump.
void pump() {
    SDL_PumpEvents();
    constexpr int Batch = 64;
    SDL_Event events[Batch];
    for (int n = Batch; n == Batch;) {
        n = SDL_PeepEvents(events, Batch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < n; ++i) translateStamped(events[i]);
    }
    if (layer().driver == "x11") keepX11ErrorsNonFatal();
    repeatFrameScroll();
    pollInstanceRequests();
    checkTick(now());
}

// Queues a paint message for the first visible window with an invalid area.
bool producePaint() {
    for (Window *w : layer().windows) {
        if (w->invalid.width <= 0 || w->invalid.height <= 0 || !visibleChain(w)) continue;
        Message paint;
        paint.kind = MessageKind::Paint;
        paint.window = w;
        paint.rect = w->invalid;
        w->invalid = {};
        append(paint);
        return true;
    }
    return false;
}

// Makes sure a message waits if one can without waiting; true when one does.
// While messages wait nothing is pumped (their order is kept: what a pump
// brings is newer). `everything` pumps all the same, for the searches that must
// see input still held by SDL.
bool gather(bool everything = false) {
    if (!everything && !queue.empty()) return true;
    takePosted();
    if (!everything && !queue.empty()) return true;
    pump();
    if (!queue.empty()) return true;
    return producePaint();
}

bool popFront(Message *message) {
    if (queue.empty()) return false;
    *message = queue.front();
    queue.pop_front();
    if (message->kind == MessageKind::Tick) tickQueued = false;
    return true;
}

}  // namespace

bool onWindowSystemThread() { return layer().running && std::this_thread::get_id() == layerThread; }

void startMessageQueue() {
    queue.clear();
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.clear();
        postedWaiting = false;
    }
    layerThread = std::this_thread::get_id();
    startTicks = now();
    tickInterval = 0;
    tickQueued = false;
    wakeEventType = layer().wakeEvent;
    queueOpen = true;
}

void stopMessageQueue() {
    queueOpen = false;
    queue.clear();
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.clear();
        postedWaiting = false;
    }
    tickInterval = 0;
    tickQueued = false;
}

uint32_t messageTime() { return uint32_t(now() - startTicks); }

void queueMessage(const Message &message) { append(message); }

void dropMessagesFor(const Window *window) {
    auto forWindow = [&](const Message &m) { return m.window == window; };
    queue.removeIf(forWindow);
    std::lock_guard<std::mutex> hold(postedLock);
    posted.erase(std::remove_if(posted.begin(), posted.end(), forWindow), posted.end());
}

void postActivation(Window *from, Window *to) {
    if (from == to) return;
    if (from) {
        Message m;
        m.kind = MessageKind::Deactivate;
        m.window = from;
        append(m);
    }
    if (to) {
        Message m;
        m.kind = MessageKind::Activate;
        m.window = to;
        append(m);
    }
}

void startTick(long intervalMs) {
    tickInterval = std::max(0L, intervalMs);
    nextTick = now() + uint64_t(tickInterval);
}

bool peekMessage(Message *message) {
    if (!layer().running || !gather() || queue.empty()) return false;
    *message = queue.front();
    return true;
}

bool getMessage(Message *message, long timeoutMs) {
    if (!layer().running) return false;
    if (gather() && popFront(message)) return true;
    // Nothing waits: the clock is read only from here on.
    uint64_t deadline = timeoutMs < 0 ? UINT64_MAX : now() + uint64_t(timeoutMs);
    for (bool first = true;; first = false) {
        if (!first && gather() && popFront(message)) return true;
        presentWindows();
        uint64_t t = now();
        if (t >= deadline) return false;
        uint64_t wait = deadline - t;
        if (tickInterval > 0) wait = std::min<uint64_t>(wait, nextTick > t ? nextTick - t : 0);
        if (instanceListening()) wait = std::min<uint64_t>(wait, 100);
        if (uint32_t due = 0; frameRepeatDue(&due))
            wait = std::min<uint64_t>(wait, uint64_t(std::max<int32_t>(1, int32_t(due - messageTime()))));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::min<uint64_t>(wait, 1u << 30))) != 0) translateStamped(event);
    }
}

bool messageWaiting(uint32_t mask) {
    if (!layer().running) return false;
    gather(true);
    return std::any_of(queue.begin(), queue.end(), [&](const Message &m) { return mask & messageBit(m.kind); });
}

bool takeMessage(uint32_t mask, Message *message) {
    if (!layer().running) return false;
    gather(true);
    auto at = std::find_if(queue.begin(), queue.end(), [&](const Message &m) { return mask & messageBit(m.kind); });
    if (at == queue.end()) return false;
    *message = *at;
    queue.erase(at);
    if (message->kind == MessageKind::Tick) tickQueued = false;
    return true;
}

void postMessage(const Message &message) {
    if (!queueOpen) return;
    if (std::this_thread::get_id() == layerThread) {
        append(message);
        return;
    }
    Message stamped = message;
    if (stamped.time == 0) stamped.time = uint32_t(now() - startTicks);
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.push_back(stamped);
        postedWaiting.store(true, std::memory_order_release);
    }
    wakeMessageLoop();
}

void postQuit(long exitCode) {
    Message quit;
    quit.kind = MessageKind::Quit;
    quit.param1 = uint64_t(exitCode);
    postMessage(quit);
}

void wakeMessageLoop() {
    if (!queueOpen) return;
    SDL_Event event{};
    event.type = wakeEventType;
    SDL_PushEvent(&event);
}

}  // namespace zt::platform
