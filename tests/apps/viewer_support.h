// Helpers of the ztview tests: running the program, reading its PNG files,
// the frames it should show and finding them in a picture of the screen.
#ifndef ZT_TESTS_APPS_VIEWER_SUPPORT_H
#define ZT_TESTS_APPS_VIEWER_SUPPORT_H

#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../apps/ztview/frame_backdrop.h"
#include "support/temp_folder.h"
#include "ztlib.h"

extern char **environ;

namespace zt::test {

// A picture as 0x00RRGGBB words, rows top-down.
struct Picture {
    long width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(long x, long y) const { return pixels[size_t(y * width + x)]; }
};

inline bool readPng(const std::string &path, Picture *out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    out->pixels.resize(size_t(out->width * out->height));
    for (size_t i = 0; i < out->pixels.size(); ++i)
        out->pixels[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return true;
}

// The environment of a child: ours with some variables replaced or removed (empty value).
inline std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>> &changes) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (auto &[name, value] : changes) replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (auto &[name, value] : changes)
        if (!value.empty()) env.push_back(name + "=" + value);
    return env;
}

// A program started in the background with its output in files; killed with the object.
class Process {
public:
    ~Process() { stop(); }
    bool start(std::vector<std::string> args, const std::vector<std::string> &env, const std::string &out,
               const std::string &err) {
        std::vector<char *> argv, envp;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        for (std::string &e : envCopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) pid_ = -1;
        return !failed;
    }
    // Waits for the exit status (-1 when killed or still running after the time).
    int wait(long ms = 60000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (pid_ > 0) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop();
        return -1;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// The frames of a clip as the viewer should show them: read through the
// library (scaled to width x height when given) and blended over the viewer's chequerboard.
inline std::vector<Picture> expectedViews(const std::string &clipPath, long width = 0, long height = 0) {
    std::vector<Picture> views;
    ZTClip *clip = OpenClipZT(clipPath.c_str(), ZTOC_NoSequenceDialog, 0UL, TagDone);
    if (!clip) return views;
    BeginClipIOZT(clip, TagDone);
    if (width <= 0 || height <= 0) width = clip->width, height = clip->height;
    ZTBitmap *frame = AllocBitmapZT(width, height, 32);
    ZTNativeBitmap *view = AllocNativeBitmapZT(width, height, 32);
    for (long i = 0; frame && view && i < clip->frameCount; ++i) {
        ZTTimeValue time{double(i), clip->frameRate};
        GetFrameZT(clip, frame, &time, nullptr, ZTFR_Width, (unsigned long)width, ZTFR_Height, (unsigned long)height,
                   TagDone);
        for (long y = 0; y < view->height; ++y)
            for (long x = 0; x < view->width; ++x) {
                unsigned long c = ztview::backdropColour(x, y);
                ZTRGB rgb{uint16_t(((c >> 16) & 255) * 257), uint16_t(((c >> 8) & 255) * 257), uint16_t((c & 255) * 257),
                          65535};
                WritePixelZT(view, x, y, &rgb);
            }
        AlphaBlendBitmapZT(frame, view, 0, 0, -1, -1, 0, 0, nullptr);
        Picture p;
        p.width = view->width;
        p.height = view->height;
        p.pixels.resize(size_t(p.width * p.height));
        for (long y = 0; y < p.height; ++y)
            for (long x = 0; x < p.width; ++x) {
                ZTRGB rgb{};
                ReadPixelZT(view, x, y, &rgb);
                p.pixels[size_t(y * p.width + x)] =
                    (uint32_t(rgb.red >> 8) << 16) | (uint32_t(rgb.green >> 8) << 8) | uint32_t(rgb.blue >> 8);
            }
        views.push_back(std::move(p));
    }
    FreeBitmapZT(frame);
    FreeBitmapZT(view);
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
    return views;
}

// Pixels of `part` that differ from `whole` when placed at (left, top).
inline long differences(const Picture &whole, const Picture &part, long left, long top) {
    if (left < 0 || top < 0 || left + part.width > whole.width || top + part.height > whole.height)
        return part.width * part.height;
    long bad = 0;
    for (long y = 0; y < part.height; ++y)
        for (long x = 0; x < part.width; ++x) bad += whole.at(left + x, top + y) != part.at(x, y);
    return bad;
}

// Where `part` appears exactly inside `whole`; false when it does not.
inline bool locate(const Picture &whole, const Picture &part, long *left, long *top) {
    for (long y = 0; y + part.height <= whole.height; ++y)
        for (long x = 0; x + part.width <= whole.width; ++x) {
            if (whole.at(x, y) != part.at(0, 0) ||
                whole.at(x + part.width - 1, y + part.height - 1) != part.at(part.width - 1, part.height - 1))
                continue;
            if (differences(whole, part, x, y) == 0) {
                *left = x;
                *top = y;
                return true;
            }
        }
    return false;
}

// The frame among `views` that the picture shows at (left, top), -1 when none matches exactly.
inline long frameShownAt(const Picture &whole, const std::vector<Picture> &views, long left, long top) {
    for (size_t i = 0; i < views.size(); ++i)
        if (differences(whole, views[i], left, top) == 0) return long(i);
    return -1;
}

// Writes a frame file of three frames; the middle one translucent, with a stripe per row band.
inline void writeThreeFrames(const std::string &path, long width, long height) {
    ZTClip *clip = NewClipZT();
    clip->format = nullptr;  // the extension chooses the frame-file module
    clip->fileSpec = MakeFileSpecZT(path.c_str());
    clip->width = int32_t(width);
    clip->height = int32_t(height);
    clip->contents = 1;
    clip->frameRate = clip->fileRate = clip->openRate = 30;
    clip->alphaMode = ZTAlphaStored;
    ASSERT_TRUE(CreateClipZT(clip, 0) && BeginClipIOZT(clip, TagDone));
    ZTBitmap *frame = AllocBitmapZT(width, height, 32);
    const unsigned long colours[] = {0xFFC00000, 0x8000C000, 0xFF0000C0};
    for (int i = 0; i < 3; ++i) {
        FillBitmapZT(frame, colours[i]);
        for (long x = 0; x < width; x += 7) {
            ZTRGB white{65535, 65535, 65535, 65535};
            WritePixelZT(frame, x, (x / 7) % height, &white);
        }
        ZTTimeValue time{double(i), 30};
        ASSERT_TRUE(AddFrameZT(clip, frame, &time, nullptr, TagDone));
    }
    FreeBitmapZT(frame);
    EXPECT_TRUE(EndClipIOZT(clip, TagDone));
    FreeClipZT(clip);
}

}  // namespace zt::test

#endif
