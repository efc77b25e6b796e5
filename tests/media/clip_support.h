// Helpers of the clip tests: a running library with the built-in modules, a
// scratch folder, random pictures and clips written and read back.
#ifndef ZT_TESTS_MEDIA_CLIP_SUPPORT_H
#define ZT_TESTS_MEDIA_CLIP_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ztlib.h"

namespace zt::test {

class ClipTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        InitFormatModulesZT(nullptr);
        SetScratchDirZT(folder.path().c_str());
    }
    void TearDown() override {
        for (ZTBitmap *b : bitmaps_) FreeBitmapZT(b);
        LibraryTest::TearDown();
    }

    // A bitmap freed with the fixture.
    ZTBitmap *bitmap(int w, int h, int depth = 32) {
        ZTBitmap *b = AllocBitmapZT(w, h, depth);
        bitmaps_.push_back(b);
        return b;
    }
    // Random pixels with runs, extra weight on 0x00 and 0xFF.
    ZTBitmap *randomPicture(int w, int h, uint32_t seed) {
        ZTBitmap *b = bitmap(w, h);
        std::mt19937 random(seed);
        for (uint32_t i = 0; i < b->byteSize; ++i) {
            int pick = int(random() % 8);
            b->pixels[i] = pick == 0 ? 0 : pick == 1 ? 0xFF : (pick == 2 && i >= 4) ? b->pixels[i - 4] : uint8_t(random());
        }
        return b;
    }
    // A picture of one colour word.
    ZTBitmap *solid(int w, int h, uint32_t argb) {
        ZTBitmap *b = bitmap(w, h);
        FillBitmapZT(b, argb);
        return b;
    }
    static uint32_t pixel(const ZTBitmap *b, int x, int y) {
        const uint8_t *p = b->pixels + y * b->bytesPerRow + x * 4;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    static bool samePixels(const ZTBitmap *a, const ZTBitmap *b) {
        return a->byteSize == b->byteSize && std::memcmp(a->pixels, b->pixels, a->byteSize) == 0;
    }

    // Creates `path` through its module and writes the pictures as frames 0, 1, ...
    // `setup` runs on the new clip before it is created.
    template <class Setup>
    bool writeClip(const std::string &path, const std::vector<ZTBitmap *> &frames, Setup setup) {
        ZTClip *clip = NewClipZT();
        if (!clip) return false;
        clip->fileSpec = MakeFileSpecZT(path.c_str());
        clip->format = nullptr;
        clip->width = frames.empty() ? 0 : frames[0]->width;
        clip->height = frames.empty() ? 0 : frames[0]->height;
        clip->contents = 1;
        setup(clip);
        bool ok = CreateClipZT(clip, 0) && BeginClipIOZT(clip, TagDone);
        for (size_t i = 0; ok && i < frames.size(); ++i) {
            ZTTimeValue time{double(i), clip->frameRate};
            ok = AddFrameZT(clip, frames[i], &time, nullptr, TagDone) != 0;
        }
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return ok;
    }
    bool writeClip(const std::string &path, const std::vector<ZTBitmap *> &frames) {
        return writeClip(path, frames, [](ZTClip *) {});
    }

    // Opens a clip as stored: alpha not guessed (32 bits: the stored alpha).
    ZTClip *openStored(const std::string &path) {
        return OpenClipZT(path.c_str(), ZTOC_NoAlphaGuess, 1ul, TagDone);
    }

    // Reads frame `index` whole into a new bitmap of the clip's size.
    ZTBitmap *readFrame(ZTClip *clip, int index, int *result = nullptr) {
        ZTBitmap *b = bitmap(clip->width, clip->height);
        ZTTimeValue time{double(index), clip->frameRate};
        int ok = GetFrameZT(clip, b, &time, nullptr, TagDone);
        if (result) *result = ok;
        return b;
    }

    TempFolder folder;

private:
    std::vector<ZTBitmap *> bitmaps_;
};

}  // namespace zt::test

#endif
