// The queueing output driver shared by the SDL and null outputs: a prefill of
// the whole queue, then a feeding thread that tops the queue up every 5 ms.
#include "audio/output_driver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/null_output.h"

namespace zt::audio {

namespace {

// Keeps a sound sink supplied with blocks from a feeding function, through one queue class that
// serves both sinks by way of a table of functions. Opening takes the sink, prefilling queues
// blocks on the caller's thread, and starting resumes the sink and hands the feeding to a thread
// of its own; stopping joins that thread before it closes the sink. One lock guards the sink and
// the frame counts. The process-wide choice between the two drivers has a separate lock.
struct SinkOps {
    void *(*open)(const platform::AudioOutputFormat &);
    bool (*write)(void *, const void *, size_t);
    size_t (*pending)(void *);
    void (*resume)(void *);
    void (*close)(void *);
    void (*setVolume)(void *, double);
};

const SinkOps kSdlSink{
    [](const platform::AudioOutputFormat &f) -> void * { return platform::openAudioOutput(f); },
    [](void *o, const void *b, size_t n) { return platform::writeAudioOutput(static_cast<platform::AudioOutput *>(o), b, n); },
    [](void *o) { return platform::pendingAudioOutputBytes(static_cast<platform::AudioOutput *>(o)); },
    [](void *o) { platform::resumeAudioOutput(static_cast<platform::AudioOutput *>(o)); },
    [](void *o) { platform::closeAudioOutput(static_cast<platform::AudioOutput *>(o)); },
    [](void *o, double v) { platform::setAudioOutputVolume(static_cast<platform::AudioOutput *>(o), v); },
};

const SinkOps kNullSink{
    [](const platform::AudioOutputFormat &f) -> void * { return openNullOutput(f); },
    [](void *o, const void *b, size_t n) { return writeNullOutput(static_cast<NullOutput *>(o), b, n); },
    [](void *o) { return pendingNullOutputBytes(static_cast<NullOutput *>(o)); },
    [](void *o) { resumeNullOutput(static_cast<NullOutput *>(o)); },
    [](void *o) { closeNullOutput(static_cast<NullOutput *>(o)); },
    [](void *, double) {},  // nothing is audible
};

class QueueDriver {
public:
    explicit QueueDriver(const SinkOps &sink) : sink_(sink) {}

    // A second open is refused until stop() has cleared the handle.
    bool open(const platform::AudioOutputFormat &format, FeedFunction feed) {
        std::lock_guard guard(lock_);
        if (sink_handle_) return false;
        frameBytes_ = size_t(format.channels) * size_t(format.bytesPerSample);
        if (!feed || frameBytes_ == 0) return false;
        sink_handle_ = sink_.open(format);
        if (!sink_handle_) return false;
        format_ = format;
        feed_ = feed;
        fed_ = 0;
        // The block is cut to whole frames, so a frame never straddles two blocks: 6-byte frames
        // give 4092 bytes, 4-byte frames the full 4096.
        block_.assign(kBlockBytes - kBlockBytes % frameBytes_, 0);
        return true;
    }

    bool prefill() {
        std::lock_guard guard(lock_);
        if (!sink_handle_) return false;
        for (size_t i = 0; i < kQueueBlocks; ++i)
            if (!feedBlock()) return false;
        return true;
    }

    bool start() {
        std::lock_guard guard(lock_);
        if (!sink_handle_ || thread_.joinable()) return false;
        // An earlier stop() leaves this true, which would end the new thread at once.
        quit_ = false;
        sink_.resume(sink_handle_);
        try {
            thread_ = std::thread([this] { run(); });
        } catch (...) {
            return false;
        }
        return true;
    }

    bool stop() {
        {
            std::lock_guard guard(lock_);
            // Set under the lock so that the feeding thread cannot miss it between testing quit_
            // and going to sleep.
            quit_ = true;
        }
        wake_.notify_all();
        // Joined with the lock released, because run() needs the lock to wake and leave its loop.
        if (thread_.joinable()) thread_.join();
        std::lock_guard guard(lock_);
        if (sink_handle_) sink_.close(sink_handle_);
        sink_handle_ = nullptr;
        return true;
    }

    void setVolume(double volume) {
        std::lock_guard guard(lock_);
        if (sink_handle_) sink_.setVolume(sink_handle_, volume);
    }

    void progress(int64_t *fed, int64_t *heard) {
        std::lock_guard guard(lock_);
        // Read under the same lock as fed_, so no block slips in between. With 8192 frames fed and
        // 28672 bytes pending at 4 bytes a frame, 7168 are still queued and 1024 have been heard.
        int64_t pending = sink_handle_ ? int64_t(sink_.pending(sink_handle_) / frameBytes_) : 0;
        if (fed) *fed = fed_;
        if (heard) *heard = fed_ > pending ? fed_ - pending : 0;
    }

private:
    // Caller holds the lock.
    bool feedBlock() {
        // The feeding function runs with the lock held, so calling back into this driver from it
        // would deadlock.
        feed_(block_.data(), block_.size());
        fed_ += int64_t(block_.size() / frameBytes_);
        return sink_.write(sink_handle_, block_.data(), block_.size());
    }

    void run() {
        std::unique_lock guard(lock_);
        const size_t target = kQueueBlocks * block_.size();
        while (!quit_) {
            // Feeds only when a whole block fits: with 4096-byte blocks the target is 32768, so
            // feeding resumes once 28672 bytes or fewer are pending.
            while (!quit_ && sink_.pending(sink_handle_) + block_.size() <= target)
                if (!feedBlock()) break;
            // Waiting releases the lock, which lets progress() and setVolume() in; a stop ends the
            // wait early.
            wake_.wait_for(guard, std::chrono::milliseconds(5), [this] { return quit_; });
        }
        platform::releaseAudioThreadState();
    }

    const SinkOps &sink_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;
    void *sink_handle_ = nullptr;
    platform::AudioOutputFormat format_{};
    FeedFunction feed_ = nullptr;
    size_t frameBytes_ = 4;
    int64_t fed_ = 0;
    std::vector<uint8_t> block_;
};

QueueDriver &sdlQueue() {
    // Never deleted, so no destructor runs at exit; destroying a thread that is still joinable
    // would terminate the process.
    static QueueDriver *driver = new QueueDriver(kSdlSink);  // lives for the process
    return *driver;
}
QueueDriver &nullQueue() {
    static QueueDriver *driver = new QueueDriver(kNullSink);
    return *driver;
}

std::mutex choiceLock;
const OutputDriver *chosen = nullptr;

}  // namespace

const OutputDriver &sdlOutputDriver() {
    // Lambdas without captures fit plain function pointers, so each reaches its queue through the
    // static accessor, and a driver has one output open at a time.
    static const OutputDriver driver{
        "sdl",
        [](const platform::AudioOutputFormat &f, FeedFunction feed) { return sdlQueue().open(f, feed); },
        [] { return sdlQueue().prefill(); },
        [] { return sdlQueue().start(); },
        [] { return sdlQueue().stop(); },
        [](double v) { sdlQueue().setVolume(v); },
        [](int64_t *fed, int64_t *heard) { sdlQueue().progress(fed, heard); },
    };
    return driver;
}

const OutputDriver &nullOutputDriver() {
    static const OutputDriver driver{
        "null",
        [](const platform::AudioOutputFormat &f, FeedFunction feed) { return nullQueue().open(f, feed); },
        [] { return nullQueue().prefill(); },
        [] { return nullQueue().start(); },
        [] { return nullQueue().stop(); },
        [](double v) { nullQueue().setVolume(v); },
        [](int64_t *fed, int64_t *heard) { nullQueue().progress(fed, heard); },
    };
    return driver;
}

const OutputDriver &processOutputDriver(const platform::AudioOutputFormat &format) {
    std::lock_guard guard(choiceLock);
    if (!chosen) {
        // Opened only to learn whether a device answers, then closed again; the driver opens its
        // own output later. Later calls ignore their format and return the first choice.
        platform::AudioOutput *probe = platform::openAudioOutput(format);
        chosen = probe ? &sdlOutputDriver() : &nullOutputDriver();
        platform::closeAudioOutput(probe);
    }
    return *chosen;
}

void forgetOutputDriverChoice() {
    std::lock_guard guard(choiceLock);
    chosen = nullptr;
}

}  // namespace zt::audio
