// The clip's sound through the library's playback engine. A clip whose sound
// is short is read whole and played as a looping region, so the end of the
// clip runs on into its start as the pictures do. A longer one plays through
// a ring of a few seconds that also loops: the sound is read in steps of
// whole frames into the part of the ring already heard, well behind what the
// engine feeds, and the sample heard is the one the ring's position stands
// for in the stretch of sound the ring holds.
#include "viewer_sound.h"

#include <ztlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer.h"

namespace ztview {

namespace {

constexpr double WholeSeconds = 60;   // sound up to this long is read at once
constexpr double RingSeconds = 8;     // the ring of longer sound
constexpr double ReadSeconds = 0.5;   // read per step into the ring
constexpr double SafetySeconds = 0.5; // kept between what is read and what is heard

struct Sound {
    ZTClip *clip = nullptr;         // the clip the buffers were made for
    ZTAudioBuffer *ring = nullptr;  // 16-bit stereo at the clip's rate: what the engine plays
    ZTAudioBuffer *chunk = nullptr; // one read into the ring
    long frames = 0;                // frames of the viewer's clip
    double rate = 0;                // their rate
    unsigned sampleRate = 0;
    int64_t total = 0;              // sample frames of the whole clip's sound
    int64_t size = 0;               // sample frames of the ring
    bool whole = false;             // the ring holds all of the sound
    bool loaded = false;            // ... and it has been read
    bool unreadable = false;        // ... or it could not be
    long chunkFrames = 0;           // frames of one read
    int64_t nextFrame = 0;          // next frame to read, counted on across the clip's end
    int64_t filledEnd = 0;          // sample after the last one read, counted the same way
    int64_t started = 0;            // sample (counted the same way) the sound started at
    int64_t heard = 0;              // whole sound: the sample heard last, counted the same way
    int64_t lastPosition = 0;       // ... and the engine's position then
    int64_t lastSample = 0;         // the clip's sample soundFrame gave its frame for
    bool playing = false;
};

Sound &sound() {
    static Sound s;
    return s;
}

// The first sample of a frame, as the library addresses a frame's sound.
int64_t firstSample(const Sound &s, int64_t frame) {
    return int64_t(std::trunc(double(s.sampleRate) * double(frame) / s.rate));
}

// The same for a frame counted on across the clip's end.
int64_t samplesBefore(const Sound &s, int64_t frame) {
    return frame / s.frames * s.total + firstSample(s, frame % s.frames);
}

// The frame whose sound holds a sample of the clip.
long frameOfSample(const Sound &s, int64_t sample) {
    int64_t frame = int64_t(std::floor(double(sample) * s.rate / double(s.sampleRate)));
    if (firstSample(s, frame + 1) <= sample) ++frame;  // rates that do not divide evenly
    return long(std::clamp<int64_t>(frame, 0, s.frames - 1));
}

void freeBuffers(Sound &s) {
    if (s.ring && GetAudioPlaybackBufferZT() == s.ring) SetAudioPlaybackBufferZT(nullptr);
    FreeAudioBufferZT(s.ring);
    FreeAudioBufferZT(s.chunk);
    s = Sound{};
}

// Makes the buffers for the open clip; false when it has no sound to play.
bool prepare(Sound &s) {
    Viewer &v = viewer();
    if (s.clip == v.clip && s.ring) return true;
    freeBuffers(s);
    ZTClip *clip = v.clip;
    if (!clip || !(clip->contents & 2) || clip->audioFormat.sampleRate == 0 || v.frameCount <= 0 || !(v.rate > 0))
        return false;
    s.clip = clip;
    s.frames = v.frameCount;
    s.rate = v.rate;
    s.sampleRate = clip->audioFormat.sampleRate;
    s.total = firstSample(s, s.frames);
    if (s.total < 1) return false;
    const ZTAudioFormat format{s.sampleRate, 2, 2, 0};  // what the engine feeds
    s.whole = double(s.total) <= WholeSeconds * s.sampleRate;
    s.size = s.whole ? s.total : int64_t(RingSeconds * s.sampleRate);
    s.ring = AllocAudioBufferZT(&format, (unsigned long)s.size);
    if (!s.whole) {
        s.chunkFrames = std::max(1L, long(ReadSeconds * s.rate));
        // One read may hold a sample more than the frames' share.
        s.chunk = AllocAudioBufferZT(&format, (unsigned long)(firstSample(s, s.chunkFrames) + 1));
    }
    if (!s.ring || (!s.whole && !s.chunk)) {
        std::fprintf(stderr, "ztview: not enough memory to play the sound of %s\n", v.path.c_str());
        freeBuffers(s);
        return false;
    }
    return true;
}

// Reads frames on from s.nextFrame into the ring, up to `until` (a sample
// counted across the clip's end), at most `reads` reads. Sound that cannot
// be read plays as silence.
void fillRing(Sound &s, int64_t until, int reads) {
    for (; reads > 0; --reads) {
        int64_t at = s.nextFrame % s.frames;
        int64_t count = std::min<int64_t>(s.chunkFrames, s.frames - at);  // a read stops at the clip's end
        int64_t from = samplesBefore(s, s.nextFrame), to = samplesBefore(s, s.nextFrame + count);
        if (to > until || to - from > int64_t(s.chunk->sampleCount)) return;
        uint32_t room = s.chunk->sampleCount;
        s.chunk->sampleCount = uint32_t(to - from);
        if (!GetAudioZT(s.clip, s.chunk, (unsigned long)at))
            std::memset(s.chunk->samples, 0, size_t(s.chunk->sampleCount) * 4);
        // Into the ring, wrapping at its end.
        int64_t slot = from % s.size, n = to - from;
        int64_t first = std::min(n, s.size - slot);
        std::memcpy(s.ring->samples + slot * 4, s.chunk->samples, size_t(first) * 4);
        std::memcpy(s.ring->samples, s.chunk->samples + first * 4, size_t(n - first) * 4);
        s.chunk->sampleCount = room;
        s.nextFrame += count;
        s.filledEnd = to;
    }
}

// The sample heard now, counted across the clip's end.
int64_t heardSample(Sound &s) {
    int64_t position = GetAudioPositionZT();
    if (s.whole) {
        // The position only moves on, wrapping at the clip's end.
        s.heard += ((position - s.lastPosition) % s.total + s.total) % s.total;
        s.lastPosition = position;
        return s.heard;
    }
    // The ring holds the samples from filledEnd - size up to filledEnd.
    int64_t low = s.filledEnd - s.size;
    int64_t offset = ((position - low) % s.size + s.size) % s.size;
    return std::max(s.started, low + offset);
}

}  // namespace

bool startSound(long frame) {
    Sound &s = sound();
    stopSound();
    if (!prepare(s)) return false;
    frame = std::clamp<long>(frame, 0, s.frames - 1);
    if (s.whole) {
        if (s.unreadable) return false;
        if (!s.loaded && !GetAudioZT(s.clip, s.ring, 0UL)) {
            std::fprintf(stderr, "ztview: the sound of %s cannot be read\n", viewer().path.c_str());
            s.unreadable = true;  // the pictures play by the clock; asked once
            return false;
        }
        s.loaded = true;
        s.started = s.heard = s.lastPosition = firstSample(s, frame);
    } else {
        s.nextFrame = frame;
        s.started = s.filledEnd = samplesBefore(s, frame);
        // Enough to start on, well beyond what the engine queues ahead; the
        // rest is read while playing.
        fillRing(s, s.started + s.size / 4, 1 << 20);
    }
    if (!SetAudioPlaybackBufferZT(s.ring)) return false;
    SetAudioBufferTimeOffsetZT(0);
    SetAudioPlaybackRegionZT(0, long(s.size));
    SetAudioPositionZT(long(s.started % s.size));
    SetAudioFrequencyZT(1.0);
    // Without a device the engine's null output keeps the time.
    if (!StartAudioPlaybackZT(1)) {
        std::fprintf(stderr, "ztview: the sound of %s cannot be played\n", viewer().path.c_str());
        return false;
    }
    s.playing = true;
    return true;
}

void stopSound() {
    Sound &s = sound();
    if (!s.playing) return;
    StopAudioPlaybackZT();
    s.playing = false;
}

long soundFrame(int64_t *sample) {
    Sound &s = sound();
    if (!s.playing || !AudioIsPlayingZT()) return -1;
    int64_t heard = heardSample(s);
    if (!s.whole) {
        // Keep what is read well ahead; what it overwrites was heard long ago.
        int64_t safety = int64_t(SafetySeconds * s.sampleRate);
        if (s.filledEnd - heard < s.size / 2) fillRing(s, heard + s.size - safety, 2);
    }
    int64_t inClip = heard % s.total;
    s.lastSample = inClip;
    if (sample) *sample = inClip;
    return frameOfSample(s, inClip);
}

long soundFramesHeard() {
    Sound &s = sound();
    if (!s.playing) return 0;
    int64_t heard = heardSample(s);
    return long(std::floor(double(heard - s.started) * s.rate / double(s.sampleRate)));
}

unsigned soundSampleRate() {
    Sound &s = sound();
    return s.playing ? s.sampleRate : 0;
}

void toggleMute() {
    MuteAudioZT(!GetAudioMuteStateZT());
    updateMenus();  // the View menu's check mark
}

void releaseSound() {
    stopSound();
    freeBuffers(sound());
}

bool headlessPlayFinished() {
    Viewer &v = viewer();
    static bool begun = false, finished = false;
    static long noted = -1;
    if (finished) return true;
    if (!begun) {
        begun = true;
        v.wanted = 0;
        setPlaying(true);
        return false;
    }
    Sound &s = sound();
    if (v.shown != noted) {
        noted = v.shown;
        if (s.playing)
            std::printf("ztview: frame %ld shown at sound sample %lld of %u per second\n", v.shown,
                        (long long)s.lastSample, s.sampleRate);
        else
            std::printf("ztview: frame %ld shown by the clock\n", v.shown);
    }
    long passed = soundSampleRate() ? soundFramesHeard() : long(ElapsedTimeZT(v.playClock) * v.rate / 1000.0);
    if (passed + 1 < v.options.frames) return false;
    setPlaying(false);
    finished = true;
    return true;
}

}  // namespace ztview
