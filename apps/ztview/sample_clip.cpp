#include "sample_clip.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ztview {

namespace {

namespace fs = std::filesystem;

// Bumped whenever the picture changes, so an old cached clip is not shown.
constexpr const char *SampleName = "ztview-sample-2.ei";

struct Colour {
    uint8_t r, g, b;
};

void put(ZTBitmap *bitmap, long x, long y, uint8_t a, Colour c) {
    uint8_t *p = bitmap->pixels + y * bitmap->bytesPerRow + x * 4;
    p[0] = a;
    p[1] = c.r;
    p[2] = c.g;
    p[3] = c.b;
}

bool writeClip(const std::string &path, std::string *error) {
    ZTClip *clip = NewClipZT();
    ZTBitmap *frame = AllocBitmapZT(SampleWidth, SampleHeight, 32);
    if (!clip || !frame) {
        FreeClipZT(clip);
        FreeBitmapZT(frame);
        *error = "out of memory";
        return false;
    }
    clip->fileSpec = MakeFileSpecZT(path.c_str());
    clip->format = nullptr;  // the extension chooses the frame-file module
    clip->width = SampleWidth;
    clip->height = SampleHeight;
    clip->contents = 1;
    clip->frameRate = clip->fileRate = clip->openRate = SampleRate;
    clip->alphaMode = ZTAlphaStored;
    clip->alphaInvert = 0;
    clip->alphaPremultiplied = 0;
    bool ok = clip->fileSpec && CreateClipZT(clip, 0) && BeginClipIOZT(clip, TagDone);
    for (long i = 0; ok && i < SampleFrames; ++i) {
        drawSamplePicture(frame, i);
        ZTTimeValue time{double(i), SampleRate};
        ok = AddFrameZT(clip, frame, &time, nullptr, TagDone) != 0;
    }
    if (ok) ok = EndClipIOZT(clip, TagDone) != 0;
    if (!ok) *error = "cannot write " + path + " (error " + std::to_string(GetErrorZT()) + ")";
    CloseClipZT(clip);
    FreeClipZT(clip);
    FreeBitmapZT(frame);
    return ok;
}

}  // namespace

std::string cacheFolder() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.cache";
    }
    if (base.back() != '/') base += '/';
    return base + "ztlib/";
}

void drawSamplePicture(ZTBitmap *bitmap, long frame) {
    if (!bitmap || bitmap->depth != 32) return;
    static const Colour bars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                   {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {16, 16, 16}};
    const long w = bitmap->width, h = bitmap->height;
    const long rampTop = h * 3 / 4;
    // The disc crosses the picture once over the clip and comes back.
    const double phase = double(frame % SampleFrames) / double(SampleFrames);
    const double cx = w * (0.15 + 0.7 * (phase < 0.5 ? phase * 2 : 2 - phase * 2));
    const double cy = h * 0.42, radius = h * 0.16;
    const long bit = std::max(4L, w / 32);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            if (y >= rampTop) {
                // Grey wedge whose alpha climbs from clear on the left to solid on the right.
                uint8_t v = uint8_t(255 * x / std::max(1L, w - 1));
                put(bitmap, x, y, v, {uint8_t(255 - v / 2), uint8_t(128 + v / 2), 255});
                continue;
            }
            Colour c = bars[x * 8 / w];
            uint8_t a = 255;
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) {
                c = {255, 140, 0};
                a = 176;
            }
            // Frame number, most significant bit first, in a row of squares at the top left.
            long bx = (x - bit) / (bit + 2), by = y - bit;
            if (x >= bit && bx < 8 && (x - bit) % (bit + 2) < bit && by >= 0 && by < bit) {
                bool on = (frame >> (7 - bx)) & 1;
                c = on ? Colour{255, 255, 255} : Colour{0, 0, 0};
                a = 255;
            }
            put(bitmap, x, y, a, c);
        }
}

std::string sampleClip(std::string *error) {
    std::string folder = cacheFolder();
    if (folder.empty()) {
        *error = "no cache folder: neither XDG_CACHE_HOME nor HOME names one";
        return {};
    }
    std::string path = folder + SampleName;
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0) return path;
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make the folder " + folder + ": " + ec.message();
        return {};
    }
    // Written under a private name and moved into place, so a viewer stopped
    // half-way or a second one running at once never leaves a torn clip behind.
    std::string partial = folder + "ztview-sample." + std::to_string(getpid()) + ".part.ei";
    if (!writeClip(partial, error)) {
        fs::remove(partial, ec);
        return {};
    }
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        *error = "cannot store the sample clip as " + path;
        return {};
    }
    return path;
}

}  // namespace ztview
