// The picture and memory modules through the clip layer: the picture file's
// bytes and colour rounding worked out by hand, damaged headers, frames kept
// in memory, and run lists and pulldown over both.
#include <gtest/gtest.h>

#include <fstream>

#include "media/clip_support.h"
#include "platform/window_system.h"

namespace {

using zt::test::ClipTest;
using zt::test::readAll;
using Bytes = std::string;

// std::string holds plain char, which may be signed. Without the cast a byte such as 0x97 could
// widen to a negative int and spoil the shifts and comparisons made with it.
uint8_t at(const Bytes &b, size_t i) { return uint8_t(b[i]); }
uint16_t be16(const Bytes &b, size_t i) { return uint16_t((at(b, i) << 8) | at(b, i + 1)); }
// The picture record keeps its numbers high byte first, while the data size and the time stamp
// keep theirs low byte first, so the layout test needs readers for both orders.
uint32_t be32(const Bytes &b, size_t i) { return (uint32_t(be16(b, i)) << 16) | be16(b, i + 2); }
// The upper bytes are widened to uint32_t before their shifts, because a byte of 0x80 or more
// moved up by 24 bits does not fit a signed int.
uint32_t le32(const Bytes &b, size_t i) {
    return at(b, i) | (uint32_t(at(b, i + 1)) << 8) | (uint32_t(at(b, i + 2)) << 16) | (uint32_t(at(b, i + 3)) << 24);
}

// A header holding one picture record (tag word as given), then 0xFF.
Bytes headerWith(uint16_t recordTag, uint16_t width, uint16_t height) {
    Bytes h(1024, char(0xFF));
    // An entry is a tag byte, a second byte and a length byte, then that many bytes of content: 3
    // + 20 makes the 23 here. Only eleven values are listed, so the last twelve bytes are zero,
    // and the undamaged picture in DamagedHeadersAreRefused has to open with them that way.
    const uint8_t entry[23] = {0x10, 1, 20, uint8_t(recordTag >> 8), uint8_t(recordTag), 0, 0,
                               uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height)};
    // The length is passed because the entry contains zero bytes, at which a plain C string would
    // end. As many bytes are replaced as are put in, so the header stays 1024 long.
    h.replace(0, sizeof entry, reinterpret_cast<const char *>(entry), sizeof entry);
    return h;
}

// Tests either send a bitmap through the writer and reader with roundTrip, or put hand-made bytes
// on disk with writeBytes to reach files that the writer does not produce in these tests.
class PictureModule : public ClipTest {
protected:
    std::string path(const char *name) { return folder.path() + "/" + name; }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened. An existing file is truncated, which the test that shortens good.vpb depends on.
    void writeBytes(const std::string &p, const Bytes &bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    // Writes one picture and reads it back through a fresh clip.
    ZTBitmap *roundTrip(ZTBitmap *picture, const char *name = "pic.vpb") {
        // Opaque without premultiplication: the colours reach the file as they are.
        EXPECT_TRUE(writeClip(path(name), {picture}, [](ZTClip *c) { c->alphaPremultiplied = 0; }));
        ZTClip *clip = openStored(path(name));
        if (!clip) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded here and null goes back. Callers must check for null before touching
            // pixels.
            ADD_FAILURE() << "not reopened";
            return nullptr;
        }
        EXPECT_EQ(clip->width, picture->width);
        EXPECT_EQ(clip->height, picture->height);
        EXPECT_EQ(clip->depth, 24);
        EXPECT_EQ(clip->sourceFrames, 1);
        EXPECT_TRUE(BeginClipIOZT(clip, TagDone));
        // The read has to sit between begin and end. The bitmap must outlive the clip, since
        // callers compare its pixels after the clip is closed and freed.
        ZTBitmap *back = readFrame(clip, 0);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return back;
    }
};

TEST_F(PictureModule, WrittenFileMatchesTheLayoutByteForByte) {
    ZTBitmap *frame = solid(720, 486, 0xFF808080);
    ASSERT_TRUE(writeClip(path("d1.vpb"), {frame}));
    const Bytes b = readAll(path("d1.vpb"));
    // Two bytes a pixel give 720 x 2 x 486 = 699840 bytes of rows. Rounded up to whole kilobytes
    // that is 700416, and the 1024-byte header brings the file to 701440.
    ASSERT_EQ(b.size(), 701440u);
    // "Picture", the little-endian data size, the name.
    EXPECT_EQ(b.substr(0, 10), Bytes("\x03\x00\x07Picture", 10));
    EXPECT_EQ(b.substr(10, 3), Bytes("\x04\x01\x04", 3));
    EXPECT_EQ(le32(b, 13), 700416u);
    // The literal is split because the escape \x06 would otherwise take the d and the 1 as further
    // hex digits. The tenth byte compared is already the first byte of the picture record.
    EXPECT_EQ(b.substr(17, 3 + 6 + 1), Bytes("\x02\x00\x06" "d1.vpb", 9) + Bytes(1, '\x10'));
    // The picture record, big-endian.
    const size_t r = 17 + 3 + 6;
    ASSERT_EQ(b.substr(r, 3), Bytes("\x10\x01\x14", 3));
    EXPECT_EQ(be16(b, r + 3), 16u);
    EXPECT_EQ(be16(b, r + 5), 0u);
    EXPECT_EQ(be16(b, r + 7), 720u);
    EXPECT_EQ(be16(b, r + 9), 486u);
    EXPECT_EQ(be16(b, r + 11), 2160u);
    EXPECT_EQ(be16(b, r + 13), 1944u);
    EXPECT_EQ(be32(b, r + 15), 0u);
    EXPECT_EQ(be32(b, r + 19), 700416u);
    // The notice, the version word and the little-endian time stamp.
    size_t e = r + 23;
    ASSERT_EQ(at(b, e), 0x97);
    EXPECT_EQ(at(b, e + 1), 0);
    // The step uses the length byte of the notice itself, so the test depends neither on its
    // wording nor on its length.
    e += 3 + at(b, e + 2);
    EXPECT_EQ(b.substr(e, 5), Bytes("\x99\x01\x02\x00\x64", 5));
    e += 5;
    ASSERT_EQ(b.substr(e, 3), Bytes("\x98\x01\x10", 3));
    // The stamp holds eight 16-bit words after its three lead bytes. Word 0 is the weekday, word 2
    // the month, word 3 the year counted from 1980, and the last must be zero. Dates change with
    // each run, so only their ranges are checked.
    const uint16_t weekday = uint16_t(at(b, e + 3) | (at(b, e + 4) << 8));
    const uint16_t month = uint16_t(at(b, e + 7) | (at(b, e + 8) << 8));
    const uint16_t year = uint16_t(at(b, e + 9) | (at(b, e + 10) << 8));
    EXPECT_LE(weekday, 6);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(year, 2024 - 1980);
    EXPECT_EQ(at(b, e + 17) | (at(b, e + 18) << 8), 0);
    // Three lead bytes and sixteen of content. What is left of the header after this last entry
    // must be 0xFF up to offset 1024.
    e += 19;
    EXPECT_EQ(b.substr(e, 1024 - e), Bytes(1024 - e, char(0xFF)));
    // Grey: chroma 128, luma the grey; then zero padding to the kilobyte.
    EXPECT_EQ(b.substr(1024, 4), Bytes("\x80\x80\x80\x80", 4));
    EXPECT_EQ(b.substr(1024 + 699840), Bytes(701440 - 1024 - 699840, '\0'));
}

TEST_F(PictureModule, HandWorkedColoursRoundTrip) {
    struct Case {
        const char *what;
        // The two differ because each pixel stores its own luma but only one chroma value: pixel 0
        // carries Cb and pixel 1 carries Cr.
        std::vector<uint32_t> written, read;  // one row
    };
    // Pixel 0 has no Cr yet (0); each later pixel uses the last Cb and Cr of its row.
    const Case cases[] = {
        {"pure red, odd width", {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, {0xFF4C5B00, 0xFFFE0000, 0xFFFE0000}},
        {"pure blue", {0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, {0xFF1D00FE, 0xFF0000FE, 0xFF0000FE}},
        {"mixed, alpha dropped", {0x10 << 24 | 0x0AC81E, 0xFFFA8007, 0xFF000000},
         {0xFF7C8E1E, 0xFFFB7739, 0xFF640000}},
        {"one pixel", {0xFF336699}, {0xFF5D5199}},
    };
    // Red has luma 76, Cb 43 below the middle and Cr 127 above it. Pixel 0 has only Cb to work
    // with: red stays 76 (4C), green rises by 15 to 91 (5B) and blue drops to 0. Pixel 1 adds Cr:
    // red becomes 76 + 178 = 254 (FE) and green falls to 0. In the mixed row the black third pixel
    // takes over a Cr 71 above the middle, which gives it a red of 100 (64).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZTBitmap *row = bitmap(int(c.written.size()), 1);
        // Pixels lie in memory as alpha, red, green, blue, so the word is taken apart from its top
        // byte down.
        for (size_t x = 0; x < c.written.size(); ++x)
            for (int k = 0; k < 4; ++k) row->pixels[4 * x + k] = uint8_t(c.written[x] >> (24 - 8 * k));
        ZTBitmap *back = roundTrip(row);
        ASSERT_NE(back, nullptr);
        for (size_t x = 0; x < c.read.size(); ++x) EXPECT_EQ(pixel(back, int(x), 0), c.read[x]) << "x " << x;
    }
}

TEST_F(PictureModule, GreysSurviveExactlyAtOddSizes) {
    // The 256-wide row holds each grey once. Odd widths end on a pixel without a partner, and a
    // width of 1 leaves rows with no Cr at all.
    for (auto [w, h] : {std::pair{256, 1}, std::pair{255, 3}, std::pair{1, 7}, std::pair{33, 35}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ZTBitmap *ramp = bitmap(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each row starts 7 greys after the one above, so a row read from the wrong offset
                // would show.
                uint8_t v = uint8_t((x + 7 * y) % 256);
                uint8_t *p = ramp->pixels + y * ramp->bytesPerRow + 4 * x;
                p[0] = uint8_t(x * 3);  // alpha is not stored: reads back 255
                // Equal channels put both chroma values at the middle, so a missing or inherited
                // one changes nothing and the grey must return exactly, unlike the colours above.
                p[1] = p[2] = p[3] = v;
            }
        ZTBitmap *back = roundTrip(ramp);
        ASSERT_NE(back, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = uint32_t((x + 7 * y) % 256);
                ASSERT_EQ(pixel(back, x, y), 0xFF000000 | v << 16 | v << 8 | v) << x << ", " << y;
            }
        // For 33 x 35 the rows take 2310 bytes, padded to 3072; with the header the file has 4096.
        EXPECT_EQ(readAll(path("pic.vpb")).size() % 1024, 0u);
    }
}

TEST_F(PictureModule, DamagedHeadersAreRefused) {
    struct Case {
        const char *what;
        Bytes bytes;
    };
    // A 4 x 2 picture needs 4 x 2 x 2 = 16 bytes of rows. The case cut to 1024 + 15 is therefore
    // short by a single byte.
    Bytes picture = headerWith(16, 4, 2) + Bytes(1024, '\x80');
    Bytes wrongTag = headerWith(17, 4, 2) + Bytes(1024, '\x80');
    // A length field that walks off the header, then a record beyond reach.
    Bytes overlong(1024, '\0');
    // Tag 1 with length 255 puts the next entry at 3 + 255 = 258. From there the zero bytes read
    // as empty entries of three bytes each, so no picture record turns up before the header ends.
    overlong[0] = 0x01, overlong[2] = char(0xFF);
    const Case cases[] = {
        {"record word not 16", wrongTag},
        {"a kilobyte claiming 30000 x 30000", headerWith(16, 30000, 30000)},
        {"rows cut short", picture.substr(0, 1024 + 15)},
        {"no header", Bytes(100, '\x10')},
        {"zero size", headerWith(16, 0, 5) + Bytes(1024, 0)},
        {"entries without a record", overlong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path("bad.vpb"), c.bytes);
        EXPECT_EQ(openStored(path("bad.vpb")), nullptr);
        EXPECT_EQ(GetErrorZT(), ZTERR_ModuleFailed);
    }
    // The same construction with nothing damaged must open, which shows that the refusals above
    // come from the damage and not from the hand-made header.
    writeBytes(path("good.vpb"), picture);
    ZTClip *clip = openStored(path("good.vpb"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->width, 4);
    // The file loses its rows after opening: the read fails and fills.
    writeBytes(path("good.vpb"), headerWith(16, 4, 2));
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    // Starting at -1 lets the check tell a reported failure, 0, from a result that was not filled
    // in.
    int result = -1;
    readFrame(clip, 0, &result);
    EXPECT_EQ(result, 0);
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
}

TEST_F(PictureModule, SequencesOfPicturesTakeRunListsAndPulldown) {
    std::vector<ZTBitmap *> frames;
    // Multiplying by 0x010101 copies the grey into all three channels. Frame i has grey 20 x i, so
    // a pixel names its stored frame: 3C is 60, frame 3, and 64 is 100, frame 5.
    for (int i = 0; i < 10; ++i) frames.push_back(solid(6, 4, 0xFF000000 | uint32_t(i * 20) * 0x010101));
    ASSERT_TRUE(writeClip(path("shot.[####].vpb"), frames, [](ZTClip *c) {
        c->flags |= ZTCF_FramePerFile;
        c->alphaPremultiplied = 0;
    }));
    ASSERT_EQ(readAll(path("shot.0009.vpb")).size(), 2048u);
    // Opening a file from the middle of the run must still find all ten, numbered from 0000.
    ZTClip *clip = OpenClipZT(path("shot.0003.vpb").c_str(), ZTOC_NoSequenceDialog, 1ul,
                              ZTOC_NoAlphaGuess, 1ul, TagDone);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->sourceFrames, 10);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    // Deleting frame 4 shows stored frame 5 in its place.
    ZTTimeValue four{4, clip->frameRate};
    ASSERT_TRUE(DeleteFrameZT(clip, &four));
    EXPECT_EQ(clip->frameCount, 9);
    EXPECT_EQ(pixel(readFrame(clip, 4), 0, 0), 0xFF646464u);
    EXPECT_EQ(pixel(readFrame(clip, 3), 0, 0), 0xFF3C3C3Cu);
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);

    // A new clip is opened because the deletion left the first one with nine frames. Pulldown
    // makes four film frames of five stored ones, so the full ten give 8.
    clip = OpenClipZT(path("shot.0000.vpb").c_str(), ZTOC_NoSequenceDialog, 1ul,
                      ZTOC_NoAlphaGuess, 1ul, TagDone);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(SetClipOptionsZT(clip, ZTCO_PullDown, 1ul, TagDone));
    EXPECT_EQ(clip->frameCount, 8);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    // Film frame 3 takes its even rows from stored frame 3 and its odd rows from 4 (field order 0).
    ZTBitmap *film = readFrame(clip, 3);
    EXPECT_EQ(pixel(film, 0, 1), 0xFF505050u);
    EXPECT_EQ(pixel(film, 0, 0), 0xFF3C3C3Cu);
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
}

class MemoryModule : public ClipTest {
protected:
    ZTFormatDesc *ram() {
        // The list ends in a node whose succ is null, and the loop stops before reading its name.
        // The cast relies on the node lying at the start of the descriptor.
        for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ)
            if (!std::strcmp(n->name, "Ram")) return reinterpret_cast<ZTFormatDesc *>(n);
        return nullptr;
    }
    // A memory clip holding the frames, opened for reading.
    ZTClip *held(const std::vector<ZTBitmap *> &frames) {
        ZTClip *clip = NewClipZT();
        clip->format = ram();
        clip->width = frames[0]->width;
        clip->height = frames[0]->height;
        clip->contents = 1;
        EXPECT_TRUE(CreateClipZT(clip, 0));
        EXPECT_TRUE(BeginClipIOZT(clip, TagDone));
        for (size_t i = 0; i < frames.size(); ++i) {
            ZTTimeValue time{double(i), clip->frameRate};
            EXPECT_TRUE(AddFrameZT(clip, frames[i], &time, nullptr, TagDone));
        }
        EXPECT_EQ(clip->sourceFrames, int32_t(frames.size()));
        // The module's open is called directly on the clip that was just written, because the
        // frames exist only in its moduleData and closing it first would lose them.
        EXPECT_TRUE(clip->format->open(clip, nullptr));
        clip->frameCount = clip->sourceFrames;
        return clip;
    }
    static void release(ZTClip *clip) {
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
    }
};

TEST_F(MemoryModule, FramesReadBackIdenticalUntilClosed) {
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 3; ++i) {
        ZTBitmap *f = randomPicture(17, 9, uint32_t(i + 1));
        for (uint32_t k = 0; k < f->byteSize; k += 4) f->pixels[k] = 255;  // opaque, as read back
        frames.push_back(f);
    }
    ZTClip *clip = held(frames);
    EXPECT_EQ(clip->width, 17);
    EXPECT_EQ(clip->height, 9);
    EXPECT_EQ(clip->contents, 1u);
    for (int i = 2; i >= 0; --i) EXPECT_TRUE(samePixels(readFrame(clip, i), frames[size_t(i)])) << i;
    ZTBitmap *out = bitmap(17, 9);
    // Three frames have indices 0 to 2, so index 3 is the first one out of range.
    EXPECT_EQ(clip->format->readFrame(clip, out, 3, nullptr, 17, 9, 0), 0);
    ZTFormatDesc *module = clip->format;
    module->close(clip);
    EXPECT_EQ(clip->moduleData, nullptr);
    // Closing dropped the frames, so there is nothing left to open. The release that follows must
    // cope with moduleData already being null.
    EXPECT_EQ(module->open(clip, nullptr), 0);
    release(clip);
    // A clip without a list stores nothing.
    ZTClip *empty = NewClipZT();
    EXPECT_EQ(module->writeFrame(empty, frames[0], 0, nullptr), 0);
    EXPECT_EQ(module->open(empty, nullptr), 0);
    FreeClipZT(empty);
}

TEST_F(MemoryModule, SixteenBitDisplaysStoreFiveBitsAChannel) {
    const ZTRectT<long> screen{0, 0, 1024, 768};
    // The depth has to be set before held stores the frame. It belongs to the platform and not to
    // the clip, so the last line of the test takes it back.
    zt::platform::setHeadlessDisplays(&screen, 1, 16);
    ASSERT_EQ(SuggestedDepthZT(), 16);
    ZTBitmap *frame = solid(3, 2, 0xFFFF0000);
    // Pixel (1, 1) of a picture 3 wide is number 4, hence the offset 4 * 4. Its channels lose
    // their low three bits: 0F becomes 08, 88 stays and FF becomes F8.
    frame->pixels[4 * 4 + 1] = 0x0F, frame->pixels[4 * 4 + 2] = 0x88, frame->pixels[4 * 4 + 3] = 0xFF;
    ZTClip *clip = held({frame});
    ZTBitmap *back = readFrame(clip, 0);
    EXPECT_EQ(pixel(back, 0, 0), 0xFFF80000u);  // stored word 0x7C00
    EXPECT_EQ(pixel(back, 1, 1), 0xFF0888F8u);
    release(clip);
    zt::platform::setHeadlessDisplays(nullptr, 0, 0);
}

TEST_F(MemoryModule, RunListsAndPulldownOverHeldFrames) {
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 10; ++i) frames.push_back(solid(4, 4, 0xFF000000 | uint32_t(i * 20) * 0x010101));
    ZTClip *clip = held(frames);
    ZTTimeValue zero{0, clip->frameRate};
    // The blank goes in after frame 0, so stored frame 1 (grey 20, 14) moves to 2 and stored frame
    // 9 (grey 180, B4) to 10.
    ASSERT_TRUE(InsertFrameAfterZT(clip, &zero));
    EXPECT_EQ(clip->frameCount, 11);
    EXPECT_EQ(pixel(readFrame(clip, 1), 0, 0), clip->fillColour);
    EXPECT_EQ(pixel(readFrame(clip, 2), 0, 0), 0xFF141414u);
    EXPECT_EQ(pixel(readFrame(clip, 10), 0, 0), 0xFFB4B4B4u);
    ZTTimeValue one{1, clip->frameRate};
    // Removing the blank again restores the ten frames in order, from which pulldown makes 8.
    ASSERT_TRUE(DeleteFrameZT(clip, &one));
    ASSERT_TRUE(SetClipOptionsZT(clip, ZTCO_PullDown, 1ul, TagDone));
    EXPECT_EQ(clip->frameCount, 8);
    ZTBitmap *film = readFrame(clip, 3);
    EXPECT_EQ(pixel(film, 0, 0), 0xFF3C3C3Cu);
    EXPECT_EQ(pixel(film, 0, 1), 0xFF505050u);
    release(clip);
}

}  // namespace
