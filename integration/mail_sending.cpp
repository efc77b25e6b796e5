// SendEmailZT: the message file, the sender's argument vector, and the sending
// on the calling thread or a thread of its own.
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/subsystem_hooks.h"
#include "foundation/tag_args.h"
#include "integration/mail_outcome.h"
#include "integration/mail_request.h"
#include "platform/library_location.h"
#include "platform/processes.h"
#include "zt_files.h"
#include "zt_integration.h"
#include "Locale/ZTLibStr.h"

namespace zt::integration {
namespace {

// The sender keeps its own timeouts with the server; this only bounds a
// sender that stops answering altogether.
constexpr long SenderLimitMs = 15L * 60 * 1000;

const char *text(TagItem *tag) { return reinterpret_cast<const char *>(tag->data); }

// Formats in two passes, the first only measuring, so the result can have any length. The format
// may use no more than the one string argument; if measuring fails, the format itself is returned.
std::string formatted(const char *format, const char *argument) {
    int length = std::snprintf(nullptr, 0, format, argument);
    if (length < 0) return format;
    // One character more than the length, for the terminator snprintf writes; the resize below
    // takes it off again.
    std::string out(size_t(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, argument);
    out.resize(size_t(length));
    return out;
}

// Sendings on threads of their own. Each removes itself from `running` when
// done; clean-up cancels and joins the rest.
class SendingThreads {
public:
    ~SendingThreads() { finish(); }

    // A thread cannot join itself, so a finished sending stays in the list until the next start or
    // finish() joins it. The lock is held until the new entry is in the list, so a quick sending
    // cannot be missed by either.
    void start(std::unique_ptr<MailRequest> request) {
        std::lock_guard<std::mutex> hold(lock_);
        reapFinished();
        auto entry = std::make_shared<Entry>();
        // The thread holds its own reference to the entry, so the done flag it sets at the end
        // still exists after finish() has taken the list away.
        entry->thread = std::thread([entry, r = std::move(request)]() mutable {
            sendMail(*r);
            r.reset();
            // Set last, after the request is gone: whoever sees it can join the thread with almost
            // no wait.
            entry->done = true;
        });
        entries_.push_back(entry);
    }

    void finish() {
        // Raised before the joins because runProcess is given this flag; without it clean-up could
        // wait for a sender up to the limit of 15 minutes.
        cancel_ = true;
        std::list<std::shared_ptr<Entry>> all;
        {
            std::lock_guard<std::mutex> hold(lock_);
            all.swap(entries_);
        }
        // Joined outside the lock, from a list of its own, so the member list is already empty and
        // a second call finds nothing to join.
        for (auto &e : all)
            if (e->thread.joinable()) e->thread.join();
        // Lowered again so that sendings begun after a clean-up are not cancelled at once.
        cancel_ = false;
    }

    const std::atomic<bool> *cancel() const { return &cancel_; }

private:
    struct Entry {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void reapFinished() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex lock_;
    std::list<std::shared_ptr<Entry>> entries_;
    std::atomic<bool> cancel_{false};
};

SendingThreads &sendingThreads() {
    static SendingThreads threads;
    return threads;
}

// Creates the file even for a null or empty message, since the sender is given its path in any
// case. With nothing to write, creating it counts as success.
bool writeMessageFile(const char *message) {
    ZTFileInfo *file = CreateFileZT(TemporaryMessageFile, ZTFileWrite, 0x20202020, 0x20202020);
    if (!file) return false;
    size_t length = message ? std::strlen(message) : 0;
    int written = length ? WriteFileZT(file, message, (unsigned long)length) : 1;
    CloseFileZT(file);
    return written != 0;
}

}  // namespace

MailRequest readMailTags(const char *recipient, const char *sender, const char *server, TagItem *tags) {
    MailRequest request;
    request.recipient = recipient ? recipient : "";
    request.sender = sender ? sender : "";
    request.server = server ? server : "";
    request.subject = DefaultSubject;
    std::string user, password;
    // Either tag alone turns credentials on, and the input then still has two lines: user "ann"
    // without a password gives "ann", a line break, an empty line.
    bool credentials = false;
    std::vector<std::pair<bool, std::string>> attachments;
    TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->tag) {
        case ZTMAIL_Subject: request.subject = text(tag) ? text(tag) : ""; break;
        case ZTMAIL_AttachText:
        case ZTMAIL_AttachBinary:
            // A null path is skipped and uses up none of the 68 places; further attachments are
            // dropped without an error.
            if (attachments.size() < MostAttachments && text(tag))
                attachments.emplace_back(tag->tag == ZTMAIL_AttachText, text(tag));
            break;
        case ZTMAIL_Status: request.status = reinterpret_cast<ztcDisplayText *>(tag->data); break;
        case ZTMAIL_ShowResult: request.showResult = true; break;
        case ZTMAIL_Background: request.background = true; break;
        case ZTMAIL_MessageFile: request.messageFile = text(tag) ? text(tag) : ""; break;
        case ZTMAIL_User: user = text(tag) ? text(tag) : "", credentials = true; break;
        case ZTMAIL_Password: password = text(tag) ? text(tag) : "", credentials = true; break;
        default: break;
        }
    }
    if (credentials) request.input = user + "\n" + password + "\n";
    // Has to follow the setting of the input, because "-auth-stdin" is added only when the input
    // is not empty.
    buildMailArguments(&request, request.messageFile, attachments);
    return request;
}

void buildMailArguments(MailRequest *request, const std::string &messageFile,
                        const std::vector<std::pair<bool, std::string>> &attachments) {
    std::vector<std::string> &a = request->arguments;
    // The message file stands at positions 1 and 12, and SendEmailZT replaces it there by index;
    // inserting or moving an argument before position 12 means changing those indexes too.
    a = {"", messageFile, "-noh2", "-t", request->recipient, "-f", request->sender,
         "-server", request->server, "-s", request->subject, "-attacht", messageFile};
    for (const auto &[asText, path] : attachments) {
        a.push_back(asText ? "-attacht" : "-attach");
        a.push_back(path);
    }
    if (!request->input.empty()) a.push_back("-auth-stdin");
}

std::string mailSenderProgram() {
    // A program named by the environment is returned as it stands, without a search, so a wrong
    // name shows up only when it is started.
    if (const char *named = std::getenv("ZTLIB_MAIL_SENDER"); named && *named) return named;
    std::string folder = platform::libraryFolder();
    if (!folder.empty()) {
        // The names are appended without a separator, so the folder has to end in a slash.
        for (const char *relative : {"ztmail", "../bin/ztmail"}) {
            std::string found = platform::findInPath(folder + relative);
            if (!found.empty()) return found;
        }
    }
    std::string onPath = platform::findInPath("ztmail");
    // The bare name is returned when nothing was found: starting it then fails, and the user gets
    // the failure text through the normal path.
    return onPath.empty() ? std::string("ztmail") : onPath;
}

void sendMail(MailRequest &request) {
    bool onMainThread = !request.background;
    platform::ProcessOutcome outcome =
        platform::runProcess(request.program, request.arguments, request.input, SenderLimitMs,
                             sendingThreads().cancel());
    if (!request.input.empty()) std::fill(request.input.begin(), request.input.end(), '\0');
    if (outcome.error)
        std::fprintf(stderr, "ZTLib: the mail sender cannot be started: %s\n",
                     platform::systemErrorText(outcome.error).c_str());
    else if (outcome.timedOut)
        std::fprintf(stderr, "ZTLib: the mail sender did not end in time and was stopped\n");
    // The exit status counts only for a sender that was started and ended in time, so the other
    // two are tested first.
    bool delivered = !outcome.error && !outcome.timedOut && outcome.exitStatus == 0;
    reportMailText(request.status, delivered ? request.sentText : request.failedText, request.showResult,
                   onMainThread);
}

}  // namespace zt::integration

// An answer of 1 means the sending was taken on, not that the mail was delivered; the outcome
// reaches the user only through the status and result texts. The answer is 0 when memory runs out
// while the tags are read.
int SendEmailZT(const char *message, const char *recipient, const char *sender, const char *server, TagItem *tags) {
    using namespace zt::integration;
    std::unique_ptr<MailRequest> request;
    try {
        request = std::make_unique<MailRequest>(readMailTags(recipient, sender, server, tags));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // An empty file name in the tag counts as no tag. The arguments were built with that empty
    // name, so both places are filled in here.
    if (request->messageFile.empty()) {
        request->messageFile = TemporaryMessageFile;
        request->arguments[1] = request->arguments[12] = TemporaryMessageFile;
        if (!writeMessageFile(message))
            std::fprintf(stderr, "ZTLib: the message cannot be written to %s\n", TemporaryMessageFile);
    }
    // The texts and the sender are found here, on the caller's thread, so that
    // a sending on its own thread reads neither the string table nor the
    // environment.
    request->sentText = GetStringZT(ZTS_MailSent);
    request->failedText = formatted(GetStringZT(ZTS_MailFailed), request->recipient.c_str());
    request->program = mailSenderProgram();
    // Shown directly and not queued, so a caller that passes a status display has to be on the
    // main thread, even for a background sending.
    if (request->status) showStatusText(request->status, GetStringZT(ZTS_MailSending));
    // The request belongs to the thread from here on and must not be touched again in this
    // function.
    if (request->background) sendingThreads().start(std::move(request));
    else sendMail(*request);
    return 1;
}

int SendEmailZT(const char *message, const char *recipient, const char *sender, const char *server, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, SendEmailZT(message, recipient, sender, server, zt_tags));
}

namespace zt::hooks {

void finishMail() {
    // The threads are joined first, because a sending that is just ending may still queue a text;
    // dropping the texts afterwards catches that one too.
    integration::sendingThreads().finish();
    integration::dropMailTexts();
}

}  // namespace zt::hooks
