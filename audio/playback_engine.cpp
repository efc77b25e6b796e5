// The process's playback engine: its state, the feeding function the driver
// calls from its feeding thread, and the exported controls. Settings are
// single atomic values so the application may change them while the feeding
// runs; start, stop and buffer changes are serialised by one lock.
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/output_driver.h"
#include "audio/playback_region.h"
#include "foundation/subsystem_hooks.h"
#include "zt_audio.h"
#include "zt_integration.h"

namespace zt::audio {

namespace {

// Timeline positions of the last fed output frames, so that the position read
// is the one of the frame being heard. Holds more than the queue ever does.
constexpr int64_t kHeardRing = 1 << 16;

struct Engine {
    std::mutex control;
    std::atomic<ZTAudioBuffer *> buffer{nullptr};
    std::atomic<const uint8_t *> data{nullptr};
    std::atomic<int32_t> frameCount{0};
    platform::AudioOutputFormat format{};
    FeedFunction feed = nullptr;
    std::atomic<bool> playing{false}, loop{false}, muted{false};
    std::atomic<double> volume{1.0};
    std::atomic<uint32_t> rateStep{65536};
    std::atomic<int32_t> position{0}, regionStart{0}, regionEnd{0}, timeOffset{0}, latency{0};
    const OutputDriver *driver = nullptr;
    bool codecHeld = false;  // the editing system's codec is held for this playback

    // Output frames fed since the start; a position set while playing holds
    // until the frames fed after it are heard.
    std::atomic<int64_t> fedFrames{0};
    std::atomic<int64_t> setMark{0};
    std::atomic<int64_t> lastHeard{0};
    std::atomic<int32_t> heardRing[kHeardRing];
};

Engine &engine() {
    static Engine *state = new Engine;  // lives for the process
    return *state;
}

int64_t rule(Engine &e, int64_t x) {
    return regionRule(x, e.regionStart.load(), e.regionEnd.load(), e.loop.load());
}

int32_t clamp32(long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

void feedPlayback(uint8_t *block, size_t size) {
    Engine &e = engine();
    const uint8_t *data = e.data.load();
    int64_t count = e.frameCount.load();
    const int64_t start = e.regionStart.load(), end = e.regionEnd.load();
    const bool loop = e.loop.load();
    const uint64_t step = e.rateStep.load();
    const int64_t offset = e.timeOffset.load();
    const int64_t latency = e.latency.load();
    int32_t positionRead = e.position.load();
    int64_t base = latency + positionRead;
    uint64_t fraction = 0;
    int64_t fed = e.fedFrames.load();

    size_t frames = size / 4;
    for (size_t i = 0; i < frames; ++i) {
        int64_t index = base + int64_t(fraction >> 16);
        if (index < start || index >= end) {
            index = regionRule(index, start, end, loop);
            base = index;
            fraction = 0;
        }
        uint8_t *out = block + 4 * i;
        if (data && count > 0) {
            int64_t source = index - offset;
            source = source < 0 ? 0 : source >= count ? count - 1 : source;
            std::memcpy(out, data + 4 * source, 4);
        } else {
            std::memset(out, 0, 4);
        }
        e.heardRing[(fed + int64_t(i)) % kHeardRing].store(int32_t(index), std::memory_order_relaxed);
        fraction += step;
    }
    std::memset(block + 4 * frames, 0, size - 4 * frames);
    e.fedFrames.store(fed + int64_t(frames));
    // A position the application set meanwhile wins over the advance.
    e.position.compare_exchange_strong(
        positionRead, int32_t(regionRule(int64_t(fraction >> 16) - latency + base, start, end, loop)));
}

// The position of the frame being heard while playing.
int64_t heardPosition(Engine &e) {
    int64_t fed = 0, heard = 0;
    e.driver->progress(&fed, &heard);
    if (fed == 0) return e.position.load();
    if (heard >= fed) heard = fed - 1;
    if (heard < fed - kHeardRing + 1) heard = fed - kHeardRing + 1;
    // Monotonic: the device's report may step back by a little between reads.
    int64_t last = e.lastHeard.load();
    while (heard > last && !e.lastHeard.compare_exchange_weak(last, heard)) {
    }
    if (heard < last) heard = last;
    if (heard < e.setMark.load()) return e.position.load();
    return e.heardRing[heard % kHeardRing].load(std::memory_order_relaxed);
}

// Gives back the editing system's codec taken by the start. Caller holds the control lock.
void releaseCodec(Engine &e) {
    if (!e.codecHeld) return;
    e.codecHeld = false;
    ReleaseOndraCodecZT();
}

// Caller holds the control lock.
void stopLocked(Engine &e) {
    if (!e.playing.load()) return;
    int64_t heard = heardPosition(e);
    e.playing.store(false);
    e.driver->stop();
    e.position.store(int32_t(rule(e, heard)));
    releaseCodec(e);
}

// A start that failed once the codec was held gives it back, as a stop would.
int failStart(Engine &e) {
    releaseCodec(e);
    return 0;
}

platform::AudioOutputFormat outputFormat(const ZTAudioFormat &format) {
    platform::AudioOutputFormat out{};
    out.sampleRate = int(format.sampleRate);
    out.channels = int(format.channels);
    out.bytesPerSample = int(format.bytesPerSample);
    out.unsigned8 = (format.formatFlags & ZTAF_Unsigned8) != 0;
    out.bigEndian16 = (format.formatFlags & ZTAF_BigEndian16) != 0;
    return out;
}

}  // namespace

}  // namespace zt::audio

using zt::audio::engine;
using zt::audio::Engine;

int SetAudioPlaybackBufferZT(ZTAudioBuffer *buffer) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    if (buffer && buffer->samples == e.data.load() && int32_t(buffer->sampleCount) == e.frameCount.load() &&
        e.buffer.load())
        return 1;
    zt::audio::stopLocked(e);
    e.buffer.store(buffer);
    if (!buffer) {
        e.data.store(nullptr);
        e.frameCount.store(0);
        return 0;
    }
    // The feeding copies four bytes per frame: never past the samples held.
    uint64_t bytes = uint64_t(buffer->sampleCount) * buffer->format.channels * buffer->format.bytesPerSample;
    uint64_t frames = bytes / 4;
    e.data.store(buffer->samples);
    e.frameCount.store(int32_t(frames > uint64_t(INT32_MAX) ? INT32_MAX : frames));
    e.format = zt::audio::outputFormat(buffer->format);
    e.feed = zt::audio::feedPlayback;
    e.rateStep.store(65536);
    return 1;
}

ZTAudioBuffer *GetAudioPlaybackBufferZT(void) { return engine().buffer.load(); }

int StartAudioPlaybackZT(int loop) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    if (!e.buffer.load()) return 0;
    if (e.playing.load()) return 1;
    // The editing system shares its codec with playback; it may refuse.
    if (!RequestOndraCodecZT(5000)) return 0;
    e.codecHeld = true;
    e.driver = &zt::audio::processOutputDriver(e.format);
    if (!e.driver->open(e.format, e.feed)) return zt::audio::failStart(e);
    // The volume scales the sound as it is queued, the prefill included.
    e.driver->setVolume(e.muted.load() ? 0.0 : e.volume.load());
    e.loop.store(loop != 0);
    int32_t remembered = int32_t(zt::audio::rule(e, e.position.load()));
    e.position.store(remembered);
    e.latency.store(0);
    e.fedFrames.store(0);
    e.setMark.store(0);
    e.lastHeard.store(0);
    if (!e.driver->prefill()) {
        e.driver->stop();
        return zt::audio::failStart(e);
    }
    // How far the prefill ran ahead, counted across any wrap of the region.
    int64_t fed = 0;
    e.driver->progress(&fed, nullptr);
    int64_t ahead = int64_t((uint64_t(fed) * e.rateStep.load()) >> 16);
    e.latency.store(int32_t(ahead > INT32_MAX ? INT32_MAX : ahead));
    e.position.store(remembered);
    if (!e.driver->start()) {
        e.driver->stop();
        return zt::audio::failStart(e);
    }
    e.driver->setVolume(e.muted.load() ? 0.0 : e.volume.load());
    e.playing.store(true);
    return 1;
}

void StopAudioPlaybackZT(void) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    zt::audio::stopLocked(e);
}

int AudioIsPlayingZT(void) { return engine().playing.load() ? 1 : 0; }

void SetAudioPositionZT(long position) {
    Engine &e = engine();
    e.position.store(int32_t(zt::audio::rule(e, position)));
    e.setMark.store(e.fedFrames.load());
}

long GetAudioPositionZT(void) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    if (!e.playing.load()) return e.position.load();
    return long(zt::audio::heardPosition(e));
}

void SetAudioPlaybackRegionZT(long a, long b) {
    Engine &e = engine();
    int32_t start = zt::audio::clamp32(a < b ? a : b), end = zt::audio::clamp32(a < b ? b : a);
    if (start != e.regionStart.load() || end != e.regionEnd.load()) {
        e.regionStart.store(start);
        e.regionEnd.store(end);
    }
    e.position.store(int32_t(zt::audio::rule(e, e.position.load())));
}

void GetAudioPlaybackRegionZT(long *start, long *end) {
    Engine &e = engine();
    if (start) *start = e.regionStart.load();
    if (end) *end = e.regionEnd.load();
}

void SetAudioBufferTimeOffsetZT(long offset) { engine().timeOffset.store(zt::audio::clamp32(offset)); }

long GetAudioBufferTimeOffsetZT(void) { return engine().timeOffset.load(); }

void SetAudioFrequencyZT(double rate) {
    double fixed = std::trunc(rate * 65536.0);
    // Negative, NaN and oversized rates have no 16.16 form; they stop the advance or saturate.
    uint32_t step = !(fixed > 0.0) ? 0 : fixed >= 4294967295.0 ? UINT32_MAX : uint32_t(fixed);
    engine().rateStep.store(step);
}

double GetAudioFrequencyZT(void) { return engine().rateStep.load() / 65536.0; }

void SetAudioVolumeZT(double volume) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    e.volume.store(volume);
    if (e.playing.load() && !e.muted.load()) e.driver->setVolume(volume);
}

double GetAudioVolumeZT(void) { return engine().volume.load(); }

void MuteAudioZT(int muted) {
    Engine &e = engine();
    std::lock_guard guard(e.control);
    bool now = muted != 0;
    if (e.muted.exchange(now) == now) return;
    if (e.playing.load()) e.driver->setVolume(now ? 0.0 : e.volume.load());
}

int GetAudioMuteStateZT(void) { return engine().muted.load() ? 1 : 0; }

void zt::hooks::stopAudioPlayback() { SetAudioPlaybackBufferZT(nullptr); }
