// The library's own message queue: input translated from SDL events, posted
// messages from any thread, and the low-priority paint and tick messages.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/posix/instance_internal.h"
#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

std::mutex queueLock;
std::deque<Message> queue;
std::atomic<bool> queueOpen{false};
std::atomic<uint32_t> wakeEventType{0};
std::thread::id layerThread;
uint64_t startTicks = 0;
long tickInterval = 0;
uint64_t nextTick = 0;
bool tickQueued = false;

uint64_t now() { return SDL_GetTicks64(); }

void append(Message message) {
    if (message.time == 0) message.time = uint32_t(now() - startTicks);
    std::lock_guard<std::mutex> hold(queueLock);
    queue.push_back(message);
}

// Queues a tick when one is due and none waits.
void checkTick() {
    if (tickInterval <= 0 || tickQueued) return;
    uint64_t t = now();
    if (t < nextTick) return;
    // Ticks missed while the application was busy are not made up for; the
    // next one comes a whole interval after this one.
    nextTick = t + uint64_t(tickInterval);
    Message tick;
    tick.kind = MessageKind::Tick;
    tickQueued = true;
    append(tick);
}

void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) translateEvent(event);
    if (layer().driver == "x11") keepX11ErrorsNonFatal();
    repeatFrameScroll();
    pollInstanceRequests();
    checkTick();
}

bool queueEmpty() {
    std::lock_guard<std::mutex> hold(queueLock);
    return queue.empty();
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

// Fills the queue as far as it goes without waiting; true when a message waits.
bool gather() {
    pump();
    if (!queueEmpty()) return true;
    return producePaint();
}

bool popFront(Message *message) {
    std::lock_guard<std::mutex> hold(queueLock);
    if (queue.empty()) return false;
    *message = queue.front();
    queue.pop_front();
    if (message->kind == MessageKind::Tick) tickQueued = false;
    return true;
}

}  // namespace

bool onWindowSystemThread() { return layer().running && std::this_thread::get_id() == layerThread; }

void startMessageQueue() {
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queue.clear();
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
    std::lock_guard<std::mutex> hold(queueLock);
    queue.clear();
    tickInterval = 0;
    tickQueued = false;
}

uint32_t messageTime() { return uint32_t(now() - startTicks); }

void queueMessage(const Message &message) { append(message); }

void dropMessagesFor(const Window *window) {
    std::lock_guard<std::mutex> hold(queueLock);
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Message &m) { return m.window == window; }),
                queue.end());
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
    if (!layer().running || !gather()) return false;
    std::lock_guard<std::mutex> hold(queueLock);
    if (queue.empty()) return false;
    *message = queue.front();
    return true;
}

bool getMessage(Message *message, long timeoutMs) {
    if (!layer().running) return false;
    uint64_t deadline = timeoutMs < 0 ? UINT64_MAX : now() + uint64_t(timeoutMs);
    for (;;) {
        if (gather() && popFront(message)) return true;
        presentWindows();
        uint64_t t = now();
        if (t >= deadline) return false;
        uint64_t wait = deadline - t;
        if (tickInterval > 0) wait = std::min<uint64_t>(wait, nextTick > t ? nextTick - t : 0);
        if (instanceListening()) wait = std::min<uint64_t>(wait, 100);
        if (uint32_t due = 0; frameRepeatDue(&due))
            wait = std::min<uint64_t>(wait, uint64_t(std::max<int32_t>(1, int32_t(due - messageTime()))));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::min<uint64_t>(wait, 1u << 30))) != 0) translateEvent(event);
    }
}

bool messageWaiting(uint32_t mask) {
    if (!layer().running) return false;
    gather();
    std::lock_guard<std::mutex> hold(queueLock);
    return std::any_of(queue.begin(), queue.end(), [&](const Message &m) { return mask & messageBit(m.kind); });
}

bool takeMessage(uint32_t mask, Message *message) {
    if (!layer().running) return false;
    gather();
    std::lock_guard<std::mutex> hold(queueLock);
    auto at = std::find_if(queue.begin(), queue.end(), [&](const Message &m) { return mask & messageBit(m.kind); });
    if (at == queue.end()) return false;
    *message = *at;
    queue.erase(at);
    if (message->kind == MessageKind::Tick) tickQueued = false;
    return true;
}

void postMessage(const Message &message) {
    if (!queueOpen) return;
    append(message);
    if (std::this_thread::get_id() != layerThread) wakeMessageLoop();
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
