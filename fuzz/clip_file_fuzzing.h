// Shared by the clip file fuzz targets: the running library, the input as a
// file with the module's extension, and every frame read from it.
#ifndef ZT_FUZZ_CLIP_FILE_FUZZING_H
#define ZT_FUZZ_CLIP_FILE_FUZZING_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ztlib.h"

namespace zt::fuzz {

// Frames larger than this are not read (the bitmap alone would be the cost).
constexpr long MaxPixels = 4L << 20;
constexpr int MaxFramesRead = 8;

inline void runClipFile(const uint8_t *data, size_t size, const char *extension) {
    static ZTEnvironment *env = [] {
        ZTEnvironment *e = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        SetErrorModeZT(2);
        InitFormatModulesZT(nullptr);
        return e;
    }();
    if (!env) return;
    // A folder of our own, so no other process can see or replace the input file.
    static const std::string path = [extension] {
        const char *tmp = std::getenv("TMPDIR");
        static std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/ztfuzz-XXXXXX";
        if (!mkdtemp(folder.data())) return std::string();
        static std::string input = folder + "/input." + extension;
        std::atexit([] {
            std::remove(input.c_str());
            rmdir(folder.c_str());
        });
        return input;
    }();
    if (path.empty()) return;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_NoAlphaGuess, 1ul, TagDone);
    if (clip) {
        // A clip without frames has nothing to read; its (possibly huge) size alone would cost the time.
        if (clip->sourceFrames > 0 && clip->width > 0 && clip->height > 0 &&
            long(clip->width) * clip->height <= MaxPixels && BeginClipIOZT(clip, TagDone)) {
            ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
            for (int i = 0; frame && i < clip->sourceFrames && i < MaxFramesRead; ++i) {
                ZTTimeValue time{double(i), clip->frameRate};
                GetFrameZT(clip, frame, &time, nullptr, TagDone);
            }
            // The alpha guess reads frame 0 the way opening does by default.
            if (frame) GuessAlphaZT(clip, frame);
            FreeBitmapZT(frame);
            EndClipIOZT(clip, TagDone);
        }
        CloseClipZT(clip);
        FreeClipZT(clip);
    }
    std::remove(path.c_str());
}

}  // namespace zt::fuzz

#endif
