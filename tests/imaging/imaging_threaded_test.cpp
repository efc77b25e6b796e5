// Copies, scales and blends from several threads at once, each on its own
// bitmaps: the kernel choice and the per-thread column tables must not race.
#include <thread>

#include "imaging_fixture.h"

using ImagingThreaded = ImagingTest;

TEST_F(ImagingThreaded, ConcurrentScalesAndBlendsGiveTheSingleThreadResult) {
    constexpr int Threads = 4;
    // The fixed seed gives the same source and start pixels in each run, so a failure can be
    // repeated.
    std::mt19937 rng(21);
    ZTBitmap *src = AllocBitmapZT(61, 47, 32);
    ASSERT_NE(src, nullptr);
    fillRandom(src, rng);
    ZTNativeBitmap *start = AllocNativeBitmapZT(93, 70, 32);
    ASSERT_NE(start, nullptr);
    fillRandom(start, rng);
    // One target more than there are threads: the last holds the single-thread result.
    std::vector<ZTNativeBitmap *> out(Threads + 1);
    for (auto &b : out) {
        b = AllocNativeBitmapZT(93, 70, 32);
        ASSERT_NE(b, nullptr);
        std::memcpy(b->pixels, start->pixels, b->byteSize);
    }
    // Every call shares src, which is only read, and changes only its own d. The steps build on
    // the pixels left by earlier rounds, so a single wrong round can carry through to the end.
    auto work = [&](ZTNativeBitmap *d) {
        for (int i = 0; i < 50; ++i) {
            // The first value runs from -3 to 1 and the third from 80 to 129, so the scale crosses
            // the left and right edges of the 93-column target.
            ZTRectT<long> dr{-3 + i % 5, i % 7, 80 + i, 60};
            ScaleBitmapZT(src, d, nullptr, &dr);
            AlphaBlendBitmapZT(src, d, i % 3, 0, -1, -1, i % 11, 5, nullptr);
            CopyBitmapZT(src, d, 0, 0, 10, 10, i, i % 60);
        }
    };
    work(out[Threads]);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) threads.emplace_back(work, out[t]);
    // All threads must have finished before their bitmaps are compared and freed.
    for (auto &t : threads) t.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(bytesOf(out[t]), bytesOf(out[Threads])) << t;
    for (auto *b : out) FreeBitmapZT(b);
    FreeBitmapZT(start);
    FreeBitmapZT(src);
}
