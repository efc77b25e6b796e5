// The reader job: opens the clip, then reads whichever frame is wanted when the
// interface is idle. Requests made while a frame is read (a slider dragged
// quickly) fold into one: only the latest wanted frame is read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "frame_backdrop.h"
#include "screenshot.h"
#include "view_fit.h"
#include "viewer.h"
#include "viewer_sound.h"

namespace ztview {

namespace {

constexpr double FallbackRate = 25.0;  // for clips that record no rate
// Passes the event loop runs after the last headless frame before the
// screenshot, so the gadgets' own repaints are done.
constexpr long SettlePasses = 3;

const char *openFailure(unsigned long code) { return ErrorTextZT(code); }

// Said once on standard error; on a display also in a message in the window.
// Only a headless run, which nobody watches, ends with a failure status: on a
// display the user has read the message and closes it.
void fail(const std::string &message) {
    Viewer &v = viewer();
    std::fprintf(stderr, "ztview: %s\n", message.c_str());
    if (v.options.headless) {
        v.exitCode = 1;
    } else {
        UserMessageZT("%s", message.c_str());
        // A clip picked with File > Open leaves the viewer running for another pick.
        if (v.pickedInViewer) return;
    }
    ExitZT();
}

bool openClip() {
    Viewer &v = viewer();
    TagItem tags[] = {{v.options.headless ? ZTOC_NoSequenceDialog : TagIgnore, 0}, {TagDone, 0}};
    v.clip = OpenClipZT(v.path.c_str(), tags);
    if (!v.clip) {
        fail("cannot open " + v.path + ": " + openFailure(GetErrorZT()));
        return false;
    }
    if (!BeginClipIOZT(v.clip, TagDone)) {
        fail("cannot read " + v.path + ": " + openFailure(GetErrorZT()));
        return false;
    }
    if (v.clip->frameCount <= 0 || v.clip->width <= 0 || v.clip->height <= 0) {
        fail(v.path + " holds no pictures");
        return false;
    }
    if (!(v.clip->frameRate > 0)) {
        double rate = FallbackRate;
        SetClipOptionsZT(v.clip, ZTCO_FrameRate, reinterpret_cast<unsigned long>(&rate), TagDone);
    }
    v.rate = v.clip->frameRate > 0 ? v.clip->frameRate : FallbackRate;
    v.frameCount = v.clip->frameCount;
    double aspect = v.clip->pixelAspect > 0 && std::isfinite(v.clip->pixelAspect) ? v.clip->pixelAspect : 1.0;
    v.displayWidth = std::max(1.0, double(v.clip->width) * aspect);
    if (!buildPalette()) {
        fail("cannot make the viewer's window");
        return false;
    }
    if (!v.frame) {
        fail("not enough memory to show " + v.path);
        return false;
    }
    v.opened = true;
    v.wanted = 0;
    updateMenus();
    return true;
}

void readWanted() {
    Viewer &v = viewer();
    if (!v.frame) return;
    long index = v.wanted;
    ZTTimeValue time{double(index), v.clip->frameRate};
    TagItem scaled[] = {{ZTFR_Width, (unsigned long)v.viewWidth},
                        {ZTFR_Height, (unsigned long)v.viewHeight},
                        {TagDone, 0}};
    bool full = v.viewWidth == v.clip->width && v.viewHeight == v.clip->height;
    if (!GetFrameZT(v.clip, v.frame, &time, nullptr, full ? nullptr : scaled)) {
        std::fprintf(stderr, "ztview: frame %ld of %s cannot be read\n", index, v.path.c_str());
        ++v.unreadFrames;
        v.exitCode = 1;
    }
    CopyBitmapZT(v.backdrop, v.view, 0, 0, -1, -1, 0, 0);
    AlphaBlendBitmapZT(v.frame, v.view, 0, 0, -1, -1, 0, 0, nullptr);
    v.shown = index;
    v.viewStale = false;
    showFrame();
}

// Headless mode steps through the frames one per pass, then writes the screenshot and quits.
void headlessPass(ZTJob *job) {
    Viewer &v = viewer();
    if (v.shown != v.wanted || v.viewStale) return;
    if (v.options.play) {
        if (!headlessPlayFinished()) return;
    } else if (v.headlessStep + 1 < v.options.frames) {
        ++v.headlessStep;
        v.wanted = v.headlessStep % v.frameCount;
        v.settlePasses = 0;
        return;
    }
    if (++v.settlePasses < SettlePasses) return;
    if (v.unreadFrames) {
        // A screenshot would show the fill colour as if it were the clip.
        std::fprintf(stderr, "ztview: %ld of the frames shown could not be read; no screenshot written\n",
                     v.unreadFrames);
        AbortJobZT(job);
        ExitZT();
        return;
    }
    std::string error;
    char timecode[16];
    ZTTimeValue time{double(v.shown), v.rate};
    TimecodeToStringZT(timecode, &time, ZTUnitsTimecode, 0);
    if (saveScreenshot(v.palette ? v.palette->window : nullptr, v.options.screenshot, &error)) {
        std::printf("ztview: showed %ld frames of %s at %ld x %ld, the last frame %ld (%s); screenshot written to %s\n",
                    v.options.frames, v.path.c_str(), v.viewWidth, v.viewHeight, v.shown, timecode,
                    v.options.screenshot.c_str());
    } else {
        std::fprintf(stderr, "ztview: %s\n", error.c_str());
        v.exitCode = 1;
    }
    AbortJobZT(job);
    ExitZT();
}

void playPass() {
    Viewer &v = viewer();
    // With sound the pictures follow what is heard.
    if (long heard = soundFrame(); heard >= 0) {
        v.wanted = heard;
        return;
    }
    long elapsed = ElapsedTimeZT(v.playClock);
    long frame = v.playFrom + long(double(elapsed) * v.rate / 1000.0);
    v.wanted = frame % v.frameCount;
}

int readerJob(ZTJob *job, unsigned long message) {
    if (message == ZTJM_Start) return 1;
    if (message != ZTJM_Step) return 0;
    Viewer &v = viewer();
    if (!v.opened) {
        bool ok = openClip();
        NotBusyZT();
        if (!ok) AbortJobZT(job);
        return 0;
    }
    if (v.options.headless) headlessPass(job);
    if (v.playing && v.clip) playPass();
    if (!v.clip) return 0;
    if (v.wanted != v.shown || v.viewStale) {
        readWanted();
    } else if (v.playing) {
        // Nothing due yet: give the processor back instead of spinning the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (!v.options.headless) {
        AbortJobZT(job);  // idle until the next request
    }
    return 0;
}

void runReader() {
    Viewer &v = viewer();
    if (v.job && !(v.job->flags & ZTJF_Running)) StartJobZT(v.job, 0);
}

}  // namespace

bool startReader() {
    Viewer &v = viewer();
    v.job = AddJobZT(readerJob);
    if (!v.job) return false;
    BusyZT();  // until the clip is open
    StartJobZT(v.job, 0);
    return true;
}

void wantFrame(long frame) {
    Viewer &v = viewer();
    if (!v.opened || v.frameCount <= 0) return;
    v.wanted = std::clamp<long>(frame, 0, v.frameCount - 1);
    if (v.playing) {
        v.playFrom = v.wanted;
        StartTimerZT(&v.playClock);
        startSound(v.wanted);  // the sound goes on from the new frame
    }
    runReader();
}

void setPlaying(bool on) {
    Viewer &v = viewer();
    if (!v.opened || (v.options.headless && !v.options.play) || on == v.playing) return;
    v.playing = on;
    if (on) {
        v.playFrom = v.shown >= 0 ? v.shown : 0;
        StartTimerZT(&v.playClock);
        startSound(v.playFrom);
    } else {
        stopSound();
    }
    updatePlayButton();
    runReader();
}

PlayingHeld::PlayingHeld() : wasPlaying_(viewer().playing), clip_(viewer().clip) { setPlaying(false); }

PlayingHeld::~PlayingHeld() {
    Viewer &v = viewer();
    if (wasPlaying_ && v.clip && v.clip == clip_) setPlaying(true);
}

bool fitViewToArea() {
    Viewer &v = viewer();
    if (!v.clip) return false;
    bool chosen = v.areaWidth == v.chosenAreaWidth && v.areaHeight == v.chosenAreaHeight;
    PictureSize size = fitPicture(v.displayWidth, v.clip->height, v.areaWidth, v.areaHeight, !chosen);
    if (v.frame && size.width == v.viewWidth && size.height == v.viewHeight) return false;
    ZTBitmap *frame = AllocBitmapZT(size.width, size.height, 32);
    ZTNativeBitmap *backdrop = AllocNativeBitmapZT(size.width, size.height, 32);
    ZTNativeBitmap *view = AllocDDBitmapZT(size.width, size.height, SuggestedDepthZT());
    if (!frame || !backdrop || !view) {
        // The view stays at the size it has.
        FreeBitmapZT(frame);
        FreeBitmapZT(backdrop);
        FreeBitmapZT(view);
        return false;
    }
    FreeBitmapZT(v.frame);
    FreeBitmapZT(v.backdrop);
    FreeBitmapZT(v.view);
    v.frame = frame;
    v.backdrop = backdrop;
    v.view = view;
    v.viewWidth = size.width;
    v.viewHeight = size.height;
    paintBackdrop(v.backdrop);
    v.viewStale = true;  // read again at the new size
    runReader();
    return true;
}

void closeClip() {
    Viewer &v = viewer();
    if (v.job) RemoveJobZT(v.job);
    v.job = nullptr;
    releaseSound();
    if (v.clip) {
        EndClipIOZT(v.clip, TagDone);
        FreeClipZT(v.clip);
        v.clip = nullptr;
    }
    FreeBitmapZT(v.frame);
    FreeBitmapZT(v.backdrop);
    FreeBitmapZT(v.view);
    v.frame = nullptr;
    v.backdrop = v.view = nullptr;
    v.viewWidth = v.viewHeight = 0;
    v.opened = false;
}

}  // namespace ztview
