// Alpha interpretation both ways, guessing it, and 3:2 pulldown read, written
// and guessed.
#include <gtest/gtest.h>

#include "media/alpha_interpretation.h"
#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;

// Runs pixels and whole clips through the alpha conversions and the 3:2 pulldown cadence and
// compares the results with values worked out by hand. The alpha tests set a clip's mode, invert,
// premultiplied and matte fields, then convert a bitmap in one direction or let the clip guess
// those fields from a frame. The pulldown tests write film frames at 24 per second into a 30 per
// second file, reopen it, choose or guess phase and field order, and read the film frames back.
// Frame access there runs between BeginClipIOZT and EndClipIOZT.
class Alpha : public ClipTest {
protected:
    ZTBitmap *onePixel(uint32_t argb) { return solid(1, 1, argb); }
    // The clip stays owned by the fixture, which frees it in TearDown, so tests must not free it.
    // The fill colour 0x102030 is what luminance matte reads show as their colour.
    ZTClip *clipWith(int32_t mode, int32_t invert, int32_t premultiplied, ZTFloatRGB matte = {0, 0, 0, 0}) {
        ZTClip *clip = NewClipZT();
        clip->depth = 32;
        clip->alphaMode = mode;
        clip->alphaInvert = invert;
        clip->alphaPremultiplied = premultiplied;
        clip->matteColour = matte;
        clip->fillColour = 0xFF102030;
        clips_.push_back(clip);
        return clip;
    }
    // Clips are freed before the base class takes down what its own set-up made.
    void TearDown() override {
        for (ZTClip *c : clips_) FreeClipZT(c);
        ClipTest::TearDown();
    }
    std::vector<ZTClip *> clips_;
};

// Luminance averages the colours: 0x30, 0x60 and 0x90 give alpha 0x60, or 255 - 96 = 0x9F
// inverted. Undoing black premultiplication, 0x40 at alpha 0x80 gives 64 x 255 / 128 = 127, or
// 0x7F. Over white, 0xC0 gives (192 - 127) x 255 / 128 = 129, or 0x81. In the last case the
// inversion must come first, since the division needs the true alpha 0x80.
TEST_F(Alpha, ReadingTurnsStoredPixelsIntoStraightAlpha) {
    struct Case {
        const char *what;
        int32_t mode, invert, premultiplied;
        double matte;
        uint32_t stored, read;
    } cases[] = {
        {"opaque", 0, 0, 0, 0, 0x40FF8000, 0xFFFF8000},
        {"luminance matte", 1, 0, 0, 0, 0x00306090, 0x60102030},
        {"inverted luminance", 1, 1, 0, 0, 0x00306090, 0x9F102030},
        {"stored alpha", 2, 0, 0, 0, 0x80FF8000, 0x80FF8000},
        {"inverted stored alpha", 2, 1, 0, 0, 0x80FF8000, 0x7FFF8000},
        {"premultiplied over black", 2, 0, 1, 0, 0x80402010, 0x807F3F1F},
        {"premultiplied over white", 2, 0, 1, 1, 0x80C0A090, 0x80814121},
        {"premultiplied, clamped", 2, 0, 1, 0, 0x40FF0000, 0x40FF0000},
        {"premultiplied, transparent keeps colour", 2, 0, 1, 0, 0x00123456, 0x00123456},
        {"premultiplied and inverted", 2, 1, 1, 0, 0x7F402010, 0x807F3F1F},
    };
    for (const Case &c : cases) {
        ZTClip *clip = clipWith(c.mode, c.invert, c.premultiplied, {c.matte, c.matte, c.matte, 1});
        ZTBitmap *b = onePixel(c.stored);
        zt::media::interpretStoredAlpha(clip, b, {0, 0, 1, 1});
        EXPECT_EQ(pixel(b, 0, 0), c.read) << c.what;
    }
}

// Premultiplying over black turns 0x80 at alpha 0x80 into 128 x 128 / 255 = 64, or 0x40; white
// adds 255 - 128 = 127 and gives 0xBF. With the opaque mode the premultiplied flag still scales
// colours by the picture's alpha, although the stored alpha becomes 0xFF.
TEST_F(Alpha, WritingStoresTheClipsRepresentation) {
    struct Case {
        const char *what;
        int32_t mode, invert, premultiplied;
        double matte;
        uint32_t picture, stored;
    } cases[] = {
        {"matte as grey", 1, 0, 0, 0, 0x80FF8000, 0xFF808080},
        {"inverted matte", 1, 1, 0, 0, 0x80FF8000, 0xFF7F7F7F},
        {"opaque", 0, 0, 0, 0, 0x80FF8000, 0xFFFF8000},
        {"opaque inverted", 0, 1, 0, 0, 0x80FF8000, 0x00FF8000},
        {"opaque, premultiplied flag", 0, 0, 1, 0, 0x80FF8000, 0xFF804000},
        {"straight", 2, 0, 0, 0, 0x80FF8000, 0x80FF8000},
        {"straight inverted", 2, 1, 0, 0, 0x80FF8000, 0x7FFF8000},
        {"premultiplied over black", 2, 0, 1, 0, 0x80FF8000, 0x80804000},
        {"premultiplied over white", 2, 0, 1, 1, 0x80FF8000, 0x80FFBF7F},
    };
    for (const Case &c : cases) {
        ZTClip *clip = clipWith(c.mode, c.invert, c.premultiplied, {c.matte, c.matte, c.matte, 1});
        ZTBitmap *source = onePixel(c.picture), *target = onePixel(0);
        InterpretAlphaZT(clip, source, target, nullptr);
        EXPECT_EQ(pixel(target, 0, 0), c.stored) << c.what;
    }
    // Into native bitmaps: 5-5-5 words and blue, green, red bytes.
    ZTClip *clip = clipWith(2, 0, 0);
    ZTBitmap *source = onePixel(0xFFFF8008);
    ZTNativeBitmap *n16 = AllocNativeBitmapZT(1, 1, 16), *n24 = AllocNativeBitmapZT(1, 1, 24);
    InterpretAlphaZT(clip, source, n16, nullptr);
    InterpretAlphaZT(clip, source, n24, nullptr);
    const uint8_t *p16 = n16->pixels + n16->firstRowOffset, *p24 = n24->pixels + n24->firstRowOffset;
    // Five bits are kept of each colour: 0xFF, 0x80 and 0x08 shifted right by three are 31, 16 and
    // 1. The word is stored low byte first.
    EXPECT_EQ(p16[0] | (p16[1] << 8), (31 << 10) | (16 << 5) | 1);
    EXPECT_EQ(p24[0], 0x08);
    EXPECT_EQ(p24[2], 0xFF);
    FreeBitmapZT(n16);
    FreeBitmapZT(n24);
}

// Premultiplied over black needs transparent pixels that share black and no colour above its
// alpha; 0xFF at alpha 0x10 breaks that, so the guess is straight. When the opaque pixels share a
// colour and the transparent ones differ, the alpha is taken as inverted.
TEST_F(Alpha, GuessingFromAFrame) {
    struct Case {
        const char *what;
        std::vector<uint32_t> pixels;
        int32_t depth, mode, invert, premultiplied;
    } cases[] = {
        {"24-bit clips are opaque", {0x00000000, 0x80FFFFFF}, 24, 0, 0, 0},
        {"all opaque", {0xFF102030, 0xFF405060}, 32, 0, 0, 0},
        {"all transparent", {0x00102030, 0x00405060}, 32, 0, 0, 0},
        {"premultiplied over black", {0x00000000, 0x00000000, 0x80402010, 0xFF8090A0}, 32, 2, 0, 1},
        {"colours beyond their alpha are straight", {0x00000000, 0x00000000, 0x10FF0000}, 32, 2, 0, 0},
        {"a shared opaque colour means inverted", {0xFFFFFFFF, 0xFFFFFFFF, 0x80C0C0C0, 0x00102030, 0x00405060}, 32, 2, 1, 1},
        {"no shared colour", {0x00102030, 0x00405060, 0x80102030}, 32, 2, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts with invert and premultiplied set, so an expected 0 proves that the guess cleared
        // them.
        ZTClip *clip = clipWith(0, 1, 1);
        clip->depth = c.depth;
        ZTBitmap *frame = bitmap(int(c.pixels.size()), 1);
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            // Pixels lie in memory as alpha, red, green, blue; the frame has a single row, so no
            // row stride is needed.
            uint8_t *p = frame->pixels + 4 * i;
            p[0] = uint8_t(c.pixels[i] >> 24), p[1] = uint8_t(c.pixels[i] >> 16);
            p[2] = uint8_t(c.pixels[i] >> 8), p[3] = uint8_t(c.pixels[i]);
        }
        EXPECT_EQ(GuessAlphaZT(clip, frame), 1) << c.what;
        EXPECT_EQ(clip->alphaMode, c.mode) << c.what;
        // For 32-bit frames judged opaque only the mode is checked, not what becomes of the other
        // two fields.
        if (c.mode == 2 || c.depth != 32) {
            EXPECT_EQ(clip->alphaInvert, c.invert) << c.what;
            EXPECT_EQ(clip->alphaPremultiplied, c.premultiplied) << c.what;
        }
        EXPECT_TRUE(clip->flags & ZTCF_AlphaSettled) << c.what;
    }
}

TEST_F(Alpha, OpeningGuessesFromFrameZero) {
    std::string path = folder / "matte.ei";
    ZTBitmap *picture = solid(8, 8, 0x00000000);
    // Fills the top row only. The other 56 pixels stay transparent black, which gives the guess
    // its shared matte colour, and 0x40 does not exceed alpha 0x80.
    for (int i = 0; i < 8; ++i) std::memcpy(picture->pixels + 4 * i, "\x80\x40\x20\x10", 4);
    ASSERT_TRUE(writeClip(path, {picture}, [](ZTClip *c) {
        // Written as straight alpha, so the bytes reach the file unscaled and only the guess on
        // opening can find them premultiplied.
        c->alphaMode = 2;
        c->alphaPremultiplied = 0;
    }));
    ZTClip *clip = OpenClipZT(path.c_str(), TagDone);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->alphaMode, 2);
    EXPECT_EQ(clip->alphaInvert, 0);
    EXPECT_EQ(clip->alphaPremultiplied, 1);
    EXPECT_EQ(clip->matteColour.red, 0.0);
    // Reading frame zero for the guess must not leave the clip in its I/O state.
    EXPECT_EQ(clip->flags & (ZTCF_Open | ZTCF_InIO), uint32_t(ZTCF_Open));
    FreeClipZT(clip);
}

// Film frames whose rows are all alike (no combing), different from frame to frame.
class Pulldown : public ClipTest {
protected:
    ZTBitmap *filmFrame(int i) {
        ZTBitmap *b = bitmap(32, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t *p = b->pixels + y * b->bytesPerRow + x * 4;
                p[0] = 255;
                // Red wraps past 255, but green rises by 25 a frame; as 25 is odd, two frames less
                // than 256 apart never share a green byte.
                p[1] = uint8_t(x * 7 + i * 40);
                p[2] = uint8_t(i * 25);
                p[3] = uint8_t(200 - x);
            }
        return b;
    }
    // Writes film frames 0 .. count - 1 through the cadence; returns the path.
    std::string writeTelecine(int count, int32_t phase, int32_t fieldOrder) {
        std::string path = folder / ("telecine" + std::to_string(phase) + ".ei");
        ZTClip *clip = NewClipZT();
        clip->format = nullptr;  // the extension chooses the module
        clip->fileSpec = MakeFileSpecZT(path.c_str());
        clip->width = 32, clip->height = 16, clip->contents = 1;
        clip->alphaMode = 0;
        clip->fieldOrder = fieldOrder;
        // EXPECT is used because a failing ASSERT returns without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(CreateClipZT(clip, 0));
        // Four film frames fill five stored ones: 24 / 30 = 4 / 5. Rates and phase are set after
        // creating the clip and before its I/O begins.
        clip->frameRate = 24.0;
        clip->fileRate = 30.0;
        clip->pulldown = phase;
        BeginClipIOZT(clip, TagDone);
        for (int i = 0; i < count; ++i) {
            // Times count film frames at 24 per second, not stored frames; the cadence decides
            // where each one lands.
            ZTTimeValue time{double(i), 24.0};
            EXPECT_TRUE(AddFrameZT(clip, filmFrame(i), &time, nullptr, ZTFR_LastFrame, (unsigned long)(count - 1),
                                   TagDone))
                << i;
        }
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return path;
    }
};

TEST_F(Pulldown, FilmFramesSurviveTheCadence) {
    std::string path = writeTelecine(8, 1, 1);
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sourceFrames, 10);  // 8 film frames, and a tail for the last one's field
    // Must match the order used for writing, or the fields would be paired wrongly.
    clip->fieldOrder = 1;
    SetClipOptionsZT(clip, ZTCO_PullDown, 1ul, TagDone);
    // Ten stored frames x 4 / 5 gives eight film frames.
    EXPECT_EQ(clip->frameCount, 8);
    BeginClipIOZT(clip, TagDone);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(samePixels(readFrame(clip, i), filmFrame(i))) << "film frame " << i;
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
}

TEST_F(Pulldown, FilmFrameThreeCombinesStoredThreeAndFour) {
    std::string path = folder / "video.ei";
    std::vector<ZTBitmap *> video;
    // Each stored frame is one flat grey, 0x111111 times its index, so a pixel's colour tells
    // which stored frame its row came from.
    for (int i = 0; i < 5; ++i) video.push_back(solid(8, 4, 0xFF000000u | uint32_t(i * 0x111111)));
    ASSERT_TRUE(writeClip(path, video, [](ZTClip *c) { c->alphaMode = 0; }));
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    clip->fieldOrder = 1;
    SetClipOptionsZT(clip, ZTCO_PullDown, 1ul, TagDone);
    BeginClipIOZT(clip, TagDone);
    ZTBitmap *b = readFrame(clip, 3);
    EXPECT_EQ(pixel(b, 0, 0), 0xFF444444u);  // even rows from stored frame 4
    EXPECT_EQ(pixel(b, 0, 1), 0xFF333333u);  // odd rows from stored frame 3
    // The film frame before it takes its odd row from stored frame 2 alone.
    EXPECT_EQ(pixel(readFrame(clip, 2), 0, 1), 0xFF222222u);
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
}

TEST_F(Pulldown, GuessingFindsPhaseAndFieldOrder) {
    std::string path = writeTelecine(8, 1, 1);
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    // Neither phase nor field order is set beforehand, so both have to come from the combing in
    // the stored frames.
    ASSERT_EQ(GuessPullDownZT(clip), 1);
    EXPECT_EQ(clip->pulldown, 1);
    EXPECT_EQ(clip->fieldOrder, 1);
    EXPECT_EQ(clip->frameCount, 8);
    // Pulldown leaves four frames of every five, so 30 per second reads as 24.
    EXPECT_NEAR(clip->frameRate, clip->openRate * 0.8, 1e-9);
    EXPECT_EQ(clip->flags & ZTCF_InIO, 0u);
    FreeClipZT(clip);

    // Frames without combing are not pulled down; the settings stay.
    std::string plain = folder / "plain.ei";
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(filmFrame(i));
    ASSERT_TRUE(writeClip(plain, frames, [](ZTClip *c) { c->alphaMode = 0; }));
    ZTClip *other = openStored(plain);
    ASSERT_NE(other, nullptr);
    // A value other than the one guessed above, to show that a failed guess puts it back or leaves
    // it alone.
    other->fieldOrder = 2;
    EXPECT_EQ(GuessPullDownZT(other), 0);
    EXPECT_EQ(other->pulldown, 0);
    EXPECT_EQ(other->fieldOrder, 2);
    EXPECT_EQ(other->flags & ZTCF_Open, uint32_t(ZTCF_Open));
    FreeClipZT(other);
}

TEST_F(Pulldown, ReplacingFilmFramesKeepsTheirFieldsApart) {
    std::string path = writeTelecine(8, 1, 1);
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    clip->fieldOrder = 1;
    SetClipOptionsZT(clip, ZTCO_PullDown, 1ul, TagDone);
    BeginClipIOZT(clip, TagDone);
    // Film frame 3 shares stored frames with its neighbours' range, so 2 and 4 are replaced after
    // it: a write that took whole stored frames would spoil the fields just written.
    for (int film : {3, 2, 4, 0}) {
        ZTTimeValue time{double(film), clip->frameRate};
        // Pictures from 20 upwards occur nowhere in the original clip, so a stale field cannot
        // pass for a replaced one.
        ASSERT_EQ(ModifyFrameZT(clip, filmFrame(20 + film), &time, nullptr, TagDone), 1) << film;
    }
    for (int i = 0; i < 8; ++i) {
        // Frames 1, 5, 6 and 7 must still show their first pictures, which catches writes that
        // spill into a neighbour.
        bool replaced = i == 0 || i == 2 || i == 3 || i == 4;
        EXPECT_TRUE(samePixels(readFrame(clip, i), filmFrame(replaced ? 20 + i : i))) << "film frame " << i;
    }
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
}

}  // namespace

namespace {

// Every stored colour and alpha against every sort of matte: the reading rule
// (c x 255 - (255 - a) x m) / a, clamped, with alpha 0 leaving colours alone.
TEST_F(Alpha, PremultipliedReadingMatchesTheRuleForEveryValue) {
    // Made without clipWith, so this test frees it itself.
    ZTClip *clip = NewClipZT();
    ASSERT_NE(clip, nullptr);
    clip->alphaMode = ZTAlphaStored;
    clip->alphaPremultiplied = 1;
    for (double matte : {0.0, 0.3, 1.0}) {
        clip->matteColour = ZTFloatRGB{matte, matte, matte, 0};
        // Truncates as the expected rule does: 0.3 x 255 = 76.5 becomes 76.
        const int m = int(matte * 255);
        ZTBitmap *b = bitmap(256, 256);
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) {
                // The row is the alpha and the column the stored colour, so one bitmap covers all
                // 65536 pairs.
                uint8_t *p = b->pixels + a * b->bytesPerRow + c * 4;
                p[0] = uint8_t(a), p[1] = p[2] = p[3] = uint8_t(c);
            }
        zt::media::interpretStoredAlpha(clip, b, ZTRectT<long>{0, 0, 256, 256});
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) {
                // With a 128, c 64 and m 76 this is (16320 - 127 x 76) / 128 = 52. Dark colours
                // over a bright matte go negative and clamp to 0. Testing for alpha 0 first also
                // avoids dividing by zero.
                const int expected = a == 0 ? c : std::clamp((c * 255 - (255 - a) * m) / a, 0, 255);
                // Looks at red only, as all three colours were stored alike. ASSERT stops at the
                // first mismatch instead of reporting thousands.
                ASSERT_EQ(b->pixels[a * b->bytesPerRow + c * 4 + 1], expected) << "a " << a << " c " << c << " m " << m;
            }
    }
    FreeClipZT(clip);
}

}  // namespace
