// The frame-file and film modules through the clip layer: what is written
// reads back, byte layouts on disk, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/clip_support.h"
#include "media/formats/film/film_layout.h"
#include "media/formats/frame_file/frame_header.h"

namespace {

using zt::test::ClipTest;
using zt::test::readAll;
using Bytes = std::string;

// Writes clips as .ei and .flm files, reads them back through the clip calls, and compares pixels,
// clip fields and bytes at fixed file offsets. Numbers in the files are decoded high byte first by
// be32 and be16, which need the whole field to lie inside the string. writeClip closes its clip
// before a test loads the bytes, which matters because the frame count is corrected at close.
// DamagedFiles builds on the same fixture, feeding in altered, cut or made-up bytes and checking
// whether the open or a single read fails. Bitmaps belong to the fixture and are freed at
// tear-down; clips are freed by the code that opened them.
uint32_t be32(const Bytes &b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint8_t(b[at + 3]);
}
// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended where char is signed.
// Bytes 01 00 give 256.
uint16_t be16(const Bytes &b, size_t at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }

class BuiltInModules : public ClipTest {
protected:
    // Frame i uses seed 100 + i, so the frames differ from each other but are the same on each
    // run. The fixture owns the bitmaps, so callers must not free them.
    std::vector<ZTBitmap *> randomFrames(int count, int w, int h) {
        std::vector<ZTBitmap *> frames;
        for (int i = 0; i < count; ++i) frames.push_back(randomPicture(w, h, uint32_t(100 + i)));
        return frames;
    }
    // What reading gives back for a picture stored at `depth`.
    ZTBitmap *expected(const ZTBitmap *source, int depth) {
        ZTBitmap *e = bitmap(source->width, source->height);
        // Walks both bitmaps as one flat run of 4-byte pixels, alpha first. This needs a 32-bit
        // source, since the target is allocated at 32 bits with the same width and height.
        for (uint32_t i = 0; i < source->byteSize; i += 4) {
            const uint8_t *s = source->pixels + i;
            uint8_t *t = e->pixels + i;
            if (depth == 32) std::memcpy(t, s, 4);
            // Without stored alpha a pixel reads back opaque: 0x40102030 becomes 0xFF102030.
            if (depth == 24) t[0] = 255, t[1] = s[1], t[2] = s[2], t[3] = s[3];
            // Depth 8 keeps only the alpha, which comes back as an opaque grey: 0x40102030 becomes
            // 0xFF404040.
            if (depth == 8) t[0] = 255, t[1] = t[2] = t[3] = s[0];
        }
        return e;
    }
};

TEST_F(BuiltInModules, FrameFilesReadBackEveryWrittenDepth) {
    // The alpha mode decides the stored depth: 2 gives 32 bits, 0 gives 24 and 1 gives 8. Each is
    // tried with run-length frames and without.
    struct Case {
        int32_t alphaMode;
        uint32_t compression;
        int depth;
    } cases[] = {{2, 1, 32}, {2, 0, 32}, {0, 1, 24}, {0, 0, 24}, {1, 1, 8}, {1, 0, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha mode " << c.alphaMode << " compression " << c.compression);
        std::string path = folder / ("frames" + std::to_string(c.alphaMode) + std::to_string(c.compression) + ".ei");
        auto frames = randomFrames(5, 61, 33);
        ASSERT_TRUE(writeClip(path, frames, [&](ZTClip *clip) {
            clip->alphaMode = c.alphaMode;
            clip->alphaPremultiplied = 0;
            clip->fileRate = 25.0;
            uint32_t word = c.compression;
            // With the module chosen, creating keeps the clip's options block:
            // one word, nonzero for run-length frames.
            clip->format = GetFormatModuleZT(clip->fileSpec);
            // Header and option word share one allocation: data points just past the header, so it
            // has no memory of its own and goes when the block goes.
            clip->options = static_cast<ZTOptionsBlock *>(AllocMemoryZT(sizeof(ZTOptionsBlock) + 4, 0));
            clip->options->data = clip->options + 1;
            clip->options->size = 4;
            std::memcpy(clip->options->data, &word, 4);
        }));
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr) << GetErrorZT();
        EXPECT_EQ(clip->width, 61);
        EXPECT_EQ(clip->height, 33);
        EXPECT_EQ(clip->depth, c.depth);
        EXPECT_EQ(clip->sourceFrames, 5);
        EXPECT_EQ(clip->frameCount, 5);
        // Compared with a tolerance because the file keeps times as 32-bit floats, and 1/25 has no
        // exact binary form.
        EXPECT_NEAR(clip->fileRate, 25.0, 1e-3);
        EXPECT_EQ(clip->contents, 1u);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        for (int i = 4; i >= 0; --i) {  // out of order: the offsets table serves
            int result = 0;
            ZTBitmap *back = readFrame(clip, i, &result);
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(samePixels(back, expected(frames[size_t(i)], c.depth))) << "frame " << i;
        }
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        Bytes bytes = readAll(path);
        // Bytes 0-1 and bytes 2-5 both hold 5 here. The first frame's header follows at offset 6,
        // which is why the offsets below are written as 6 + n.
        EXPECT_EQ(be16(bytes, 0), 5);
        EXPECT_EQ(be32(bytes, 2), 5u);  // corrected at close
        // A 32-bit picture is stored as depth 24 here plus 8 alpha bits in header byte 23, so both
        // bytes are needed to tell it from a 24-bit one.
        EXPECT_EQ(uint8_t(bytes[6 + 12]), c.depth == 32 ? 24 : c.depth);
        EXPECT_EQ(uint8_t(bytes[6 + 13]), c.depth == 8 ? 1 : 0);
        EXPECT_EQ(uint8_t(bytes[6 + 22]), c.compression);
        EXPECT_EQ(uint8_t(bytes[6 + 23]), c.depth == 32 ? 8 : 0);
        // The number of colour entries, which lie between the 32-byte header and the pixel data.
        // Pictures of 24 and 32 bits still carry one entry, so their data starts 3 bytes after the
        // header.
        EXPECT_EQ(be16(bytes, 6 + 28), c.depth == 8 ? 256 : 1);
    }
}

// Uses rows of a single colour so that the run-length bytes can be worked out by hand, and two
// frames so that a second time can be checked.
TEST_F(BuiltInModules, FrameFileHeadersOnDisk) {
    std::string path = folder / "layout.ei";
    ASSERT_TRUE(writeClip(path, {solid(200, 2, 0xFF112233), solid(200, 2, 0xFF112233)}, [](ZTClip *clip) {
        clip->alphaMode = 0;
        clip->fileRate = 25.0;
    }));
    Bytes b = readAll(path);
    // Frame 0: time 0, top 0, left 0, bottom 2, right 200, 24 bits, run-length.
    EXPECT_EQ(be32(b, 6), 0u);
    EXPECT_EQ(be16(b, 6 + 8), 2);
    EXPECT_EQ(be16(b, 6 + 10), 200);
    // Height and width are stored again here, apart from the rectangle's bottom and right above.
    EXPECT_EQ(be16(b, 6 + 18), 2);
    EXPECT_EQ(be16(b, 6 + 20), 200);
    // The first colour index, which must be below the number of entries; the damaged-table test
    // breaks this rule.
    EXPECT_EQ(be16(b, 6 + 30), 0);
    // One colour entry (0, 0, 0), then two rows of a repeat of 128 and one of 72.
    size_t data = 6 + 32 + 3;
    // The data size covers the encoded rows alone, not the header or the colour entry: two rows of
    // two 4-byte packets make 16.
    EXPECT_EQ(be32(b, 6 + 24), 2u * 8u);
    // The leading byte of a packet is the repeat count less one, followed by red, green and blue.
    // 127 stands for 128 pixels and 71 for 72, together the 200 of a row.
    const uint8_t row[8] = {127, 0x11, 0x22, 0x33, 71, 0x11, 0x22, 0x33};
    EXPECT_EQ(0, std::memcmp(b.data() + data, row, 8));
    EXPECT_EQ(0, std::memcmp(b.data() + data + 8, row, 8));
    // Frame 1's time is 1/25 s.
    size_t second = data + 16;
    // 0x3D23D70A is 0.04 as a 32-bit float. The frame starts at 6 + 32 + 3 + 16 = 57, directly
    // after the first one's data.
    EXPECT_EQ(be32(b, second), 0x3D23D70Au);
}

TEST_F(BuiltInModules, OneFrameFileHasNoRate) {
    std::string path = folder / "single.ei";
    ASSERT_TRUE(writeClip(path, {solid(8, 8, 0xFF808080)}));
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    // A lone frame has no second time to measure from, so the clip reports -1.0 in place of a
    // rate.
    EXPECT_EQ(clip->fileRate, -1.0);
    EXPECT_EQ(clip->sourceFrames, 1);
    FreeClipZT(clip);
}

TEST_F(BuiltInModules, AlphaModeZeroDropsTheAlpha) {
    std::string path = folder / "opaque.ei";
    // The alpha of 0x40 is there to be lost. The colour bytes 10 20 30 must come back unscaled,
    // which the pixel check below confirms.
    ZTBitmap *picture = solid(4, 4, 0x40102030);
    ASSERT_TRUE(writeClip(path, {picture}, [](ZTClip *clip) {
        clip->alphaMode = 0;
        clip->alphaPremultiplied = 0;
    }));
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->depth, 24);
    EXPECT_EQ(clip->alphaMode, 0);
    BeginClipIOZT(clip, TagDone);
    EXPECT_EQ(pixel(readFrame(clip, 0), 3, 3), 0xFF102030u);
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
}

TEST_F(BuiltInModules, FilmStripsReadBackAndLayOutTheirBands) {
    std::string path = folder / "strip.flm";
    auto frames = randomFrames(3, 100, 20);
    ASSERT_TRUE(writeClip(path, frames, [](ZTClip *clip) {
        clip->alphaMode = 2;
        clip->alphaPremultiplied = 0;
        // A fractional rate shows the rounding: the trailer has room for a whole number only, so
        // 24.95 is stored as 25 and reads back as exactly 25.0.
        clip->fileRate = 24.95;
    }));
    Bytes b = readAll(path);
    // Each frame is followed by 16 band rows of the same width: 36 x 100 x 4 = 14400 bytes.
    const size_t frameBytes = (20 + 16) * 100 * 4;
    // Three frames, one closing band and the 36-byte trailer: 43200 + 6400 + 36 = 49636. This is
    // an assertion because the reads below index into the string by these sizes.
    ASSERT_EQ(b.size(), 3 * frameBytes + 16 * 100 * 4 + 36);
    // Frame 1 starts at (height + band rows) x width x 4, in red, green, blue, alpha order.
    const uint8_t *stored = reinterpret_cast<const uint8_t *>(b.data()) + frameBytes;
    const uint8_t *picture = frames[1]->pixels;
    // Bitmaps hold alpha first and the file holds it last, so the file's byte 0 is the bitmap's
    // byte 1 and its byte 3 is the bitmap's byte 0.
    EXPECT_EQ(stored[0], picture[1]);
    EXPECT_EQ(stored[3], picture[0]);
    // Its band: grey, with the frame number's last digit "1" drawn at x = 100 - 45 + 28.
    const uint8_t *band = stored + 20 * 100 * 4;
    EXPECT_EQ(band[0], 0x80);
    EXPECT_EQ(band[3], 0xFF);
    // Row 4 is the top row of the digits, and the "1" has its only ink there in its fourth column,
    // hence 83 + 3.
    const uint8_t *ink = band + (4 * 100 + 83 + 3) * 4;
    // Ink is zero in all four bytes, alpha included, unlike the opaque ground.
    EXPECT_EQ(be32(Bytes(reinterpret_cast<const char *>(ink), 4), 0), 0u);
    // The closing band is zero, the trailer as described.
    const size_t closing = 3 * frameBytes;
    // The first nonzero byte from the closing band on must be the trailer's "R", which proves that
    // all 6400 bytes before it are zero.
    EXPECT_EQ(b.find_first_not_of('\0', closing), b.size() - 36);
    size_t t = b.size() - 36;
    EXPECT_EQ(b.substr(t, 4), "Rand");
    EXPECT_EQ(be32(b, t + 4), 3u);
    EXPECT_EQ(be16(b, t + 12), 100);
    EXPECT_EQ(be16(b, t + 14), 20);
    EXPECT_EQ(be16(b, t + 16), 16);
    EXPECT_EQ(be16(b, t + 18), 25);  // trunc(24.95 + 0.1)

    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->depth, 32);
    EXPECT_EQ(clip->sourceFrames, 3);
    EXPECT_EQ(clip->fileRate, 25.0);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    // samePixels compares byte sizes too, so this also shows that the band rows are not handed
    // back as part of the picture.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(samePixels(readFrame(clip, i), frames[size_t(i)])) << i;
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
}

// Adds helpers that put given bytes on disk and check how opening or reading them fails.
class DamagedFiles : public BuiltInModules {
protected:
    // Returns the new file's path. The extension in `name` matters: text.txt is refused with
    // ZTERR_BadFormat, while an empty .ei or .flm ends in ZTERR_ModuleFailed.
    std::string damaged(const std::string &name, const Bytes &bytes) { return folder.write(name, bytes); }
    void expectOpenFails(const std::string &path, uint32_t error) {
        ZTClip *clip = OpenClipZT(path.c_str(), TagDone);
        EXPECT_EQ(clip, nullptr) << path;
        // The error is read straight after the open, before another library call could replace it.
        EXPECT_EQ(GetErrorZT(), error) << path;
        FreeClipZT(clip);
    }
    // Opens (which must work) and reads every frame; returns how many failed with error 17.
    int failedReads(const std::string &path) {
        ZTClip *clip = OpenClipZT(path.c_str(), TagDone);
        // -1 keeps a failed open apart from zero failed reads, so callers expecting one or more
        // failures do not pass by mistake.
        if (!clip) return -1;
        BeginClipIOZT(clip, TagDone);
        int failed = 0;
        // The cap of 50 keeps the loop short if a damaged file makes the clip report a huge frame
        // count.
        for (int i = 0; i < clip->sourceFrames && i < 50; ++i) {
            int result = 1;
            ZTBitmap *frame = readFrame(clip, i, &result);
            if (!result) {
                EXPECT_EQ(GetErrorZT(), ZTERR_ModuleFailed);
                // A failed read must leave opaque black in the bitmap rather than half-decoded
                // pixels.
                EXPECT_EQ(pixel(frame, 0, 0), 0xFF000000u);  // the fill colour
                ++failed;
            }
        }
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
        return failed;
    }
};

TEST_F(DamagedFiles, OpeningFailsWithTheDescribedCodes) {
    std::string good = folder / "good.ei";
    ASSERT_TRUE(writeClip(good, {solid(16, 8, 0xFF445566), randomPicture(16, 8, 2)}));
    Bytes bytes = readAll(good);
    expectOpenFails(folder / "missing.ei", ZTERR_NotFound);
    expectOpenFails(damaged("text.txt", "hello"), ZTERR_BadFormat);
    expectOpenFails(damaged("empty.ei", ""), ZTERR_ModuleFailed);
    // Twenty bytes end inside the first frame's header, which runs from offset 6 to 38.
    expectOpenFails(damaged("short.ei", bytes.substr(0, 20)), ZTERR_ModuleFailed);
    Bytes badDepth = bytes;
    badDepth[6 + 12] = 12;
    expectOpenFails(damaged("depth.ei", badDepth), ZTERR_ModuleFailed);
    Bytes badTable = bytes;
    // This is the high byte of the first colour index, so the index becomes 256 while the table
    // has one entry.
    badTable[6 + 30] = 1;  // not below one colour entry
    expectOpenFails(damaged("table.ei", badTable), ZTERR_ModuleFailed);
    expectOpenFails(damaged("empty.flm", ""), ZTERR_ModuleFailed);
    // At 100 bytes the file is long enough to hold a trailer, so length alone does not rule it
    // out.
    expectOpenFails(damaged("nosig.flm", Bytes(36 + 64, 'x')), ZTERR_ModuleFailed);
    uint8_t trailer[36];
    zt::media::film::Trailer t;
    t.width = 4;
    t.height = 4;
    t.frames = 1;
    zt::media::film::formatTrailer(t, trailer);
    trailer[9] = 1;  // packing
    expectOpenFails(damaged("packed.flm", Bytes(reinterpret_cast<char *>(trailer), 36)), ZTERR_ModuleFailed);
}

TEST_F(DamagedFiles, DamagedFramesFailToReadAndNothingOverruns) {
    std::string good = folder / "good.ei";
    std::vector<ZTBitmap *> frames = {randomPicture(40, 30, 1), randomPicture(40, 30, 2), randomPicture(40, 30, 3)};
    ASSERT_TRUE(writeClip(good, frames));
    Bytes bytes = readAll(good);
    // Truncated in the last frame's data: the others still read.
    EXPECT_EQ(failedReads(damaged("cut.ei", bytes.substr(0, bytes.size() - 10))), 1);
    // A count far beyond what the file holds: only frames that can exist are counted.
    for (char claim : {char(0x7F), char(0xFF)}) {
        Bytes counted = bytes;
        // Gives counts of 0x7F7F7F7F and 0xFFFFFFFF; the second would be -1 if taken as signed.
        counted[2] = counted[3] = counted[4] = counted[5] = claim;
        std::string bigCount = damaged("count.ei", counted);
        ZTClip *clip = OpenClipZT(bigCount.c_str(), TagDone);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sourceFrames, 3);
        EXPECT_EQ(clip->frameCount, 3);
        FreeClipZT(clip);
    }
    // A frame claiming a huge size and data size.
    Bytes huge = bytes;
    // Steps over the file header, the first frame's header, its one colour entry and its data,
    // whose length is read from header offset 24.
    size_t second = 6 + 32 + 3 + be32(bytes, 6 + 24);
    // Only the high bytes change: bottom goes from 30 to 0x7F1E (32542) and right from 40 to
    // 0x7F28 (32552).
    huge[second + 8] = char(0x7F), huge[second + 10] = char(0x7F);
    huge[second + 24] = char(0xFF);
    // At least one, not exactly one: the third frame lies behind the damaged sizes, and the test
    // leaves open whether it can still be read. A failed open returns -1 and does not pass.
    EXPECT_GE(failedReads(damaged("huge.ei", huge)), 1);
}

// Here the first frame or the trailer is damaged, and the open itself must fail, whereas damage to
// a later frame shows up only when that frame is read.
TEST_F(DamagedFiles, SizesTheFileCannotHoldAreRefused) {
    std::string good = folder / "good.ei";
    std::vector<ZTBitmap *> frames = {randomPicture(40, 30, 1), randomPicture(40, 30, 2)};
    ASSERT_TRUE(writeClip(good, frames));
    Bytes bytes = readAll(good);
    // The first frame claims 32767 x 32767 pixels from a few kilobytes.
    Bytes huge = bytes;
    huge[6 + 8] = huge[6 + 10] = char(0x7F);
    huge[6 + 9] = huge[6 + 11] = char(0xFF);
    expectOpenFails(damaged("huge.ei", huge), ZTERR_ModuleFailed);
    // Its data size points past the end of the file.
    Bytes past = bytes;
    // Sets the high byte of the data size, adding 0x10000000, about 268 million bytes.
    past[6 + 24] = char(0x10);
    expectOpenFails(damaged("past.ei", past), ZTERR_ModuleFailed);
    // Film strips whose trailer claims more frames, or larger ones, than the file holds.
    std::string strip = folder / "strip.flm";
    ASSERT_TRUE(writeClip(strip, frames));
    Bytes film = readAll(strip);
    Bytes more = film;
    // Trailer bytes 4-7 hold the frame count, so this raises it from 2 to 9 while the file still
    // holds two frames.
    more[more.size() - 36 + 7] = 9;
    expectOpenFails(damaged("more.flm", more), ZTERR_ModuleFailed);
    Bytes wide = film;
    // The high byte of the width turns 40 into 0x7F28, or 32552.
    wide[wide.size() - 36 + 12] = char(0x7F);
    expectOpenFails(damaged("wide.flm", wide), ZTERR_ModuleFailed);
    // Keeps the trailer intact but leaves 1000 bytes of picture data, where one frame alone needs
    // (30 + 16) x 40 x 4 = 7360.
    Bytes cut = film.substr(0, 1000) + film.substr(film.size() - 36);
    expectOpenFails(damaged("cut.flm", cut), ZTERR_ModuleFailed);
    // Zero frames of any size are an empty strip.
    Bytes none = film.substr(film.size() - 36);
    // The count was 2, so clearing its low byte makes it zero. The 40 x 30 size stays in the
    // trailer and must not stop the open.
    none[7] = 0;
    ZTClip *empty = OpenClipZT(damaged("none.flm", none).c_str(), TagDone);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->sourceFrames, 0);
    FreeClipZT(empty);
}

}  // namespace

namespace {

// Files written by hand from the byte layouts (the fuzzers' seeds) open and read.
TEST_F(BuiltInModules, HandWrittenFilesOfEveryDepthRead) {
    // x, y and argb give one pixel to check in frame 0. The strip without frames has -1 for both,
    // which is not used because its read loop does not run.
    struct Case {
        const char *file;
        int width, height, depth, frames;
        int x, y;
        uint32_t argb;
    } cases[] = {
        {"fuzz_frame_file/rle24.ei", 4, 2, 24, 1, 3, 1, 0xFF0A0B0C},
        {"fuzz_frame_file/raw32x2.ei", 3, 2, 32, 2, 1, 1, 0x80040506},
        {"fuzz_frame_file/grey8.ei", 6, 2, 8, 1, 5, 0, 0xFF090909},
        {"fuzz_frame_file/bits1.ei", 16, 2, 1, 1, 0, 0, 0xFFFFFFFF},
        {"fuzz_frame_file/bits4.ei", 4, 1, 4, 1, 3, 0, 0xFF090A0B},
        {"fuzz_frame_file/rgb16.ei", 2, 2, 16, 1, 0, 0, 0xFFF8F8F8},
        {"fuzz_film_strip/two.flm", 4, 3, 32, 2, 0, 0, 0x6F00254A},
        {"fuzz_film_strip/empty.flm", 4, 3, 32, 0, -1, -1, 0},
    };
    for (const Case &c : cases) {
        std::string data = ZT_TEST_DATA_DIR;  // the source tree's tests/data/
        // Cuts "tests/data/" off the end to reach the source root, so the macro must end in
        // exactly that text, slash included.
        std::string path = data.substr(0, data.size() - std::strlen("tests/data/")) + "fuzz/corpus/" + c.file;
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr) << c.file << " " << GetErrorZT();
        EXPECT_EQ(clip->width, c.width) << c.file;
        EXPECT_EQ(clip->height, c.height) << c.file;
        EXPECT_EQ(clip->depth, c.depth) << c.file;
        EXPECT_EQ(clip->sourceFrames, c.frames) << c.file;
        BeginClipIOZT(clip, TagDone);
        for (int i = 0; i < c.frames; ++i) {
            int result = 0;
            ZTBitmap *frame = readFrame(clip, i, &result);
            EXPECT_EQ(result, 1) << c.file << " frame " << i;
            // Later frames need only read successfully; the expected colour belongs to the first
            // one.
            if (i == 0) {
                EXPECT_EQ(pixel(frame, c.x, c.y), c.argb) << c.file;
            }
        }
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
    }
}

}  // namespace

namespace {

// Takes one clip object through create, write, close and reopen, so state left from writing would
// show up in the reading half.
TEST_F(BuiltInModules, WrittenClipsReopenForReading) {
    for (const char *name : {"reopen.ei", "reopen.flm"}) {
        std::string path = folder / name;
        ZTClip *clip = NewClipZT();
        clip->format = nullptr;  // the extension chooses the module
        clip->fileSpec = MakeFileSpecZT(path.c_str());
        // Alpha mode 2 stores the alpha, without which the random picture could not come back byte
        // for byte.
        clip->width = 8, clip->height = 8, clip->contents = 1, clip->alphaMode = 2, clip->alphaPremultiplied = 0;
        ASSERT_EQ(CreateClipZT(clip, 0), 1);
        BeginClipIOZT(clip, TagDone);
        ZTBitmap *picture = randomPicture(8, 8, 9);
        ZTTimeValue t{0, clip->frameRate};
        ASSERT_EQ(AddFrameZT(clip, picture, &t, nullptr, TagDone), 1);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        // Taken after the close, when the file is complete, to compare with the bytes left after
        // the reading pass.
        const std::string written = readAll(path);
        ASSERT_EQ(OpenClipZT(clip, TagDone), 1) << name;
        // Reopening must clear the created mark, so that the clip no longer counts as one being
        // written.
        EXPECT_EQ(clip->flags & ZTCF_Created, 0u);
        EXPECT_EQ(clip->sourceFrames, 1);
        BeginClipIOZT(clip, TagDone);
        int result = 0;
        ZTBitmap *back = readFrame(clip, 0, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(clip->depth, 32);
        EXPECT_EQ(clip->frameCount, 1);
        EXPECT_TRUE(samePixels(back, picture)) << name;
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        EXPECT_EQ(readAll(path), written) << name;  // reading left the file alone
        FreeClipZT(clip);
    }
}

// The rate asked for with the clip options before CreateClipZT is the rate the file stores.
TEST_F(BuiltInModules, RateFromClipOptionsIsStored) {
    for (const char *name : {"rate.ei", "rate.flm"}) {
        std::string path = folder / name;
        ZTClip *clip = NewClipZT();
        clip->format = nullptr;
        clip->fileSpec = MakeFileSpecZT(path.c_str());
        double rate = 25.0;
        // Option values are passed as unsigned long, so the double goes in by address and `rate`
        // must stay alive during the call.
        SetClipOptionsZT(clip, ZTCO_Width, 8ul, ZTCO_Height, 8ul, ZTCO_FrameRate, reinterpret_cast<unsigned long>(&rate),
                         TagDone);
        clip->contents = 1;
        ASSERT_EQ(CreateClipZT(clip, 0), 1) << name;
        BeginClipIOZT(clip, TagDone);
        ZTBitmap *picture = randomPicture(8, 8, 3);
        // Two frames are needed because an .ei file with a single frame reads back without a rate.
        for (int i = 0; i < 2; ++i) {
            ZTTimeValue t{double(i), clip->frameRate};
            ASSERT_EQ(AddFrameZT(clip, picture, &t, nullptr, TagDone), 1) << name;
        }
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        ZTClip *back = OpenClipZT(path.c_str(), ZTOC_NoSequenceDialog, 1ul, ZTOC_SingleFrame, 1ul, TagDone);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_NEAR(back->fileRate, 25.0, 0.001) << name;
        CloseClipZT(back);
        FreeClipZT(back);
    }
}

}  // namespace
