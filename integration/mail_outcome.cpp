// The texts of a sending, shown on the main thread.
#include "integration/mail_outcome.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/subsystem_hooks.h"
#include "platform/window_system.h"
#include "zt_gui.h"
#include "zt_objects.h"

namespace zt::integration {
namespace {

// One text waiting for the main thread. The text is a copy, but the display is only pointed to, so
// it must still exist when the text is delivered.
struct QueuedText {
    ztcDisplayText *status;
    std::string text;
    bool asMessage;
};

std::mutex queueLock;
std::vector<QueuedText> queued;
std::atomic<void (*)(ztcDisplayText *, const char *)> statusObserver{nullptr};

void show(ztcDisplayText *status, const std::string &text, bool asMessage) {
    if (asMessage) UserMessageZT("%s", text.c_str());
    if (status) showStatusText(status, text.c_str());
}

}  // namespace

void showStatusText(ztcDisplayText *status, const char *text) {
    // An observer (the tests') stands in for the display gadget.
    if (auto observer = statusObserver.load()) {
        observer(status, text);
        return;
    }
    if (status) status->SetTextAndTitle(text, nullptr);
}

void setStatusTextObserver(void (*observer)(ztcDisplayText *, const char *)) { statusObserver = observer; }

void reportMailText(ztcDisplayText *status, const std::string &text, bool asMessage, bool onMainThread) {
    // With neither a display nor a message wanted, the event loop is not woken for nothing.
    if (!status && !asMessage) return;
    if (onMainThread) {
        show(status, text, asMessage);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queued.push_back({status, text, asMessage});
    }
    // Posted only after the text is in the queue and the lock is released, so the woken loop finds
    // it. One delivery may take several texts; a later wake then finds the queue empty and shows
    // nothing.
    platform::Message wake;
    wake.kind = platform::MessageKind::User;
    wake.param1 = hooks::MailTextsMessage;
    platform::postMessage(wake);
}

void deliverMailTexts() {
    std::vector<QueuedText> texts;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        // Swapping empties the queue under the lock, and the texts are shown after it is released,
        // so a message on screen does not hold up a thread that wants to queue another.
        texts.swap(queued);
    }
    for (const QueuedText &t : texts) show(t.status, t.text, t.asMessage);
}

void dropMailTexts() {
    std::lock_guard<std::mutex> hold(queueLock);
    queued.clear();
}

}  // namespace zt::integration

namespace zt::hooks {

void deliverMailTexts() { integration::deliverMailTexts(); }

}  // namespace zt::hooks
