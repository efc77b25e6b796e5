// The AVI and QuickTime modules against the ffmpeg command-line tool: movies
// made by ffmpeg read back as ffmpeg decodes them, movies written here read
// back identical through the library and through ffmpeg.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "clip_support.h"
#include "media/formats/avi/avi_options.h"
#include "media/formats/quicktime/quicktime_options.h"
#include "media/options_blocks.h"
#include "platform/movie_files.h"

namespace {

using zt::test::ClipTest;

// The shell returns zero only when ffmpeg was found and ran, so a missing tool and a broken one
// both count as absent.
bool haveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

// Packs the first character into the highest byte, so "rle " becomes 0x726C6520. The casts to
// uint8_t keep a negative char from spreading its sign over the other bytes. At least four
// characters must be readable, so shorter codes are padded with spaces.
uint32_t code(const char *c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// Binary mode keeps line-end bytes untouched. A file that cannot be opened gives an empty string
// and no error, so callers notice it through a failed size or text comparison.
std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Movies : public ClipTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so neither the base class setup nor the test body
        // runs on a machine without ffmpeg.
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        ClipTest::SetUp();
    }
    // The redirection is glued to the end of the string, so it silences just the last command if
    // several are chained.
    bool run(const std::string &command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    // The arguments go to the shell as they stand, which is why the fixtures carry their own
    // quotes. The path is put in single quotes and must not contain one. With -y an older file of
    // that name is overwritten, so a loop may reuse a name. A failure is recorded but the path is
    // still returned, and the caller then stumbles over the missing file.
    std::string make(const std::string &name, const std::string &args) {
        std::string path = folder / name;
        EXPECT_TRUE(run("ffmpeg -hide_banner -loglevel error -y " + args + " '" + path + "'")) << args;
        return path;
    }
    // Every frame as ffmpeg decodes it, in bgra bytes.
    std::vector<std::string> ffmpegFrames(const std::string &path, int width, int height) {
        std::string raw = folder / "decoded.raw";
        // Passthrough stops ffmpeg from repeating or dropping frames to hold a constant rate;
        // without it the number of frames and their indexes could differ from those stored in the
        // movie.
        EXPECT_TRUE(run("ffmpeg -hide_banner -loglevel error -y -i '" + path +
                        "' -fps_mode passthrough -f rawvideo -pix_fmt bgra '" + raw + "'"));
        std::string bytes = readAll(raw);
        // The raw output has no headers or row padding, so frames are cut purely by size: 33 by 17
        // gives 2244 bytes each. The wrong width or height would shift every later frame.
        const size_t frame = size_t(width) * size_t(height) * 4;
        std::vector<std::string> frames;
        // A zero frame size would never advance, hence the test in the loop condition. An
        // incomplete frame at the end is dropped and shows up as a count that is too low.
        for (size_t at = 0; frame && at + frame <= bytes.size(); at += frame) frames.push_back(bytes.substr(at, frame));
        return frames;
    }
    std::string probe(const std::string &path, const std::string &entries) {
        std::string out = folder / "probe.txt";
        // The csv=p=0 form prints bare values without the section name. Errors are discarded and
        // the exit status is not looked at, so a failed probe normally ends as an empty string
        // that matches no expected value.
        std::system(("ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of csv=p=0 '" + path +
                     "' > '" + out + "' 2>/dev/null").c_str());
        std::string text = readAll(out);
        while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
        return text;
    }
    // A library frame (alpha, red, green, blue) in bgra bytes.
    static std::string asBgra(const ZTBitmap *b) {
        std::string s(b->byteSize, '\0');
        // Each group of four bytes is reversed, as alpha, red, green, blue is exactly blue, green,
        // red, alpha read backwards. All of byteSize is converted, so a comparison with ffmpeg's
        // frames also requires rows without padding.
        for (uint32_t i = 0; i + 3 < b->byteSize; i += 4) {
            s[i] = char(b->pixels[i + 3]);
            s[i + 1] = char(b->pixels[i + 2]);
            s[i + 2] = char(b->pixels[i + 1]);
            s[i + 3] = char(b->pixels[i]);
        }
        return s;
    }
};

// The largest byte difference of two frames (256 when their sizes differ).
int maxDifference(const std::string &a, const std::string &b) {
    // Two bytes differ by 255 at most, so 256 cannot be mistaken for a real difference.
    if (a.size() != b.size()) return 256;
    int most = 0;
    // Going through uint8_t matters where char is signed: 0xFF against 0x01 must give 254, not 2.
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return most;
}

// One movie for ffmpeg to make, together with what the library must report after opening it. The
// damaged-file test uses the same table as its source of good files.
struct Fixture {
    const char *name;
    const char *args;  // ffmpeg arguments before the output
    int width, height, frames;
    // Compared with a tolerance of 0.001, so 29.97 also covers movies made at 30000/1001, which is
    // about 29.97003.
    double rate;
    int depth;
};

// Odd sizes bring out row padding mistakes: 33 pixels of 24 bits take 99 bytes and are padded to
// 100 in an AVI. The alpha formula changes with column, row and frame, so a shifted or stale alpha
// channel is noticed. The H.264 movie has key frames at most five apart and allows B-frames, so a
// random read may have to start at an earlier frame and reorder.
const Fixture Fixtures[] = {
    {"raw.avi", "-f lavfi -i \"testsrc2=size=34x18:rate=25,scale=33:17\" -frames:v 7 -c:v rawvideo -pix_fmt bgr24", 33, 17, 7, 25, 24},
    {"mjpeg.avi", "-f lavfi -i \"testsrc2=size=32x20:rate=30000/1001,scale=31:19\" -frames:v 6 -c:v mjpeg -pix_fmt yuvj420p -q:v 3",
     31, 19, 6, 29.97, 24},
    {"alpha.mov",
     "-f lavfi -i \"testsrc2=size=22x14:rate=25,scale=21:13\" -frames:v 5 -vf "
     "\"format=argb,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(X*37+Y*11+N*5,256)'\" -c:v qtrle",
     21, 13, 5, 25, 32},
    {"png.mov", "-f lavfi -i \"testsrc2=size=18x12:rate=30000/1001,scale=17:11\" -frames:v 5 -c:v png -pix_fmt rgb24", 17, 11, 5,
     29.97, 24},
    {"h264.mp4", "-f lavfi -i testsrc2=size=32x18:rate=25 -frames:v 14 -c:v libx264 -g 5 -bf 2 -pix_fmt yuv420p", 32,
     18, 14, 25, 24},
};

TEST_F(Movies, FramesReadAsFfmpegDecodesThem) {
    for (const Fixture &f : Fixtures) {
        SCOPED_TRACE(f.name);
        std::string path = make(f.name, f.args);
        std::vector<std::string> expected = ffmpegFrames(path, f.width, f.height);
        // This has to stop the test on a mismatch, because the loops below index expected by frame
        // number.
        ASSERT_EQ(int(expected.size()), f.frames);
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr) << GetErrorZT();
        EXPECT_EQ(clip->width, f.width);
        EXPECT_EQ(clip->height, f.height);
        EXPECT_EQ(clip->depth, f.depth);
        EXPECT_EQ(clip->sourceFrames, f.frames);
        EXPECT_NEAR(clip->fileRate, f.rate, 0.001);
        // Contents is 1 for these picture-only movies; the sound-only movies further down report
        // 2.
        EXPECT_EQ(clip->contents, 1u);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        // Sequential reads, then random ones (seeking back and forth).
        std::vector<std::string> sequential;
        for (int i = 0; i < f.frames; ++i) {
            int result = 0;
            // The frames are kept as the reference for the random reads, so a later mismatch
            // points at seeking and not at decoding.
            sequential.push_back(asBgra(readFrame(clip, i, &result)));
            EXPECT_EQ(result, 1) << i;
            EXPECT_TRUE(sequential[size_t(i)] == expected[size_t(i)])
                << "frame " << i << ", off by up to " << maxDifference(sequential[size_t(i)], expected[size_t(i)]);
        }
        // The fixed seed gives the same order of reads on every run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int k = 0; k < 20; ++k) {
            int i = int(random() % unsigned(f.frames));
            EXPECT_TRUE(asBgra(readFrame(clip, i)) == sequential[size_t(i)]) << "random frame " << i;
        }
        // Last, first, then middle: the longest jump backwards followed by a jump forwards into
        // the movie.
        for (int i : {f.frames - 1, 0, f.frames / 2})
            EXPECT_TRUE(asBgra(readFrame(clip, i)) == sequential[size_t(i)]) << "frame " << i;
        // Past the end: filled, no module call.
        int result = 0;
        // Frames count from zero, so this index is one past the last. The read must still report 1
        // and not an error.
        readFrame(clip, f.frames, &result);
        EXPECT_EQ(result, 1);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
    }
}

// Scaled pictures (here 4:2:0 to 32-bit) stay inside the caller's rows: the
// scaler's wide stores once wrote past the last row, over whatever followed it.
TEST_F(Movies, DecodedPicturesStayInsideTheRowsGiven) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{8, 8}, Size{6, 4}, Size{18, 10}, Size{30, 6}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::string path = make("small.avi", "-f lavfi -i testsrc2=size=" + std::to_string(size.width) + "x" +
                                                 std::to_string(size.height) + ":rate=5 -frames:v 2 -c:v mjpeg");
        zt::platform::movie::MovieError error{};
        zt::platform::movie::MovieReader *movie = zt::platform::movie::openMovie(path.c_str(), {}, &error);
        ASSERT_NE(movie, nullptr);
        const size_t rowBytes = size_t(size.width) * 4, picture = rowBytes * size_t(size.height);
        constexpr size_t Margin = 512;
        // The picture is followed by 512 marker bytes in the same allocation, so a write past the
        // last row lands in memory the test owns and can inspect.
        std::vector<uint8_t> pixels(picture + Margin, 0xA5);
        for (int64_t frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(zt::platform::movie::readVideoFrame(movie, frame, pixels.data(), int64_t(rowBytes), size.width,
                                                     size.height));
        // Counts markers from the end of the picture on. For 8 by 8 the picture takes 256 bytes,
        // and all 512 bytes after it must still hold 0xA5.
        EXPECT_EQ(std::count(pixels.begin() + long(picture), pixels.end(), 0xA5), long(Margin));
        zt::platform::movie::closeMovie(movie);
    }
}

TEST_F(Movies, PlacedAndScaledReadsMatchTheScaledFrame) {
    std::string path = make("place.mov", "-f lavfi -i testsrc2=size=20x10:rate=25 -frames:v 2 -c:v qtrle");
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    ZTBitmap *whole = readFrame(clip, 1);
    ZTBitmap *half = bitmap(10, 5);
    // The time is frame 1 at the clip's own rate, so it names the same frame as the full-size read
    // above.
    ZTTimeValue time{1, clip->frameRate};
    // The target is half the movie's size each way, so GetFrameZT has to scale. The result must
    // equal the full frame scaled separately by ScaleBitmapZT, pixel for pixel.
    ASSERT_EQ(GetFrameZT(clip, half, &time, nullptr, TagDone), 1);
    ZTBitmap *expected = bitmap(10, 5);
    ScaleBitmapZT(whole, expected, nullptr, nullptr);
    EXPECT_TRUE(samePixels(half, expected));
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
}

// The file's extension selects the container and with it the kind of options block. The alpha flag
// says whether the alpha channel must survive or come back as 255.
struct LosslessCase {
    const char *file;
    const char *code;
    bool alpha;
};

TEST_F(Movies, LosslessCodecsWriteWhatTheyAreGiven) {
    const LosslessCase cases[] = {
        {"dib.avi", "DIB ", false}, {"png.avi", "png ", false}, {"ffvh.avi", "FFVH", false},
        {"ulrg.avi", "ULRG", false}, {"ulra.avi", "ULRA", false}, {"raw.mov", "raw ", true},
        {"rle.mov", "rle ", true},  {"rle24.mov", "rle ", false}, {"png.mov", "png ", true},
    };
    // An odd width again makes padding count: 13 pixels of 24 bits are 39 bytes, one short of a
    // multiple of four.
    const int w = 13, h = 7;
    std::vector<ZTBitmap *> pictures = {randomPicture(w, h, 1), randomPicture(w, h, 2), randomPicture(w, h, 3)};
    for (const LosslessCase &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = folder / c.file;
        const bool avi = std::string(c.file).ends_with(".avi");
        ASSERT_TRUE(writeClip(path, pictures, [&](ZTClip *clip) {
            // The alpha mode and the depth in the QuickTime options below are both derived from
            // the same flag and must agree.
            clip->alphaMode = c.alpha ? ZTAlphaStored : ZTAlphaOpaque;
            clip->alphaPremultiplied = 0;
            clip->fileRate = clip->frameRate = 25;
            clip->format = GetFormatModuleZT(const_cast<char *>(path.c_str()));  // keeps the options
            if (avi) {
                // The third word is the key frame rate and the last the quality, so this asks for
                // a key frame at every frame and quality 10000.
                zt::media::avi::AviOptions words{ZTFourCC("vidc"), code(c.code), 1, 0, 10000};
                clip->options = zt::media::makeOptionsBlock(&words, sizeof words);
            } else {
                clip->options = zt::media::quicktime::makePictureOptions(code(c.code), c.alpha ? 32 : 24,
                                                                         zt::media::quicktime::LosslessQuality, 25);
            }
        }));
        std::vector<std::string> expected;
        for (ZTBitmap *p : pictures) {
            // Works on a copy because the same pictures serve every case. Filling their alpha in
            // place would leave nothing to check in the later cases that store alpha.
            ZTBitmap *copy = bitmap(w, h);
            CopyBitmapZT(p, copy, 0, 0, -1, -1, 0, 0);
            if (!c.alpha) FillAlphaZT(copy, 255);
            expected.push_back(asBgra(copy));
        }
        // Decoding with ffmpeg as well as with the library keeps a mistake shared by the library's
        // writer and reader from cancelling out.
        std::vector<std::string> byFfmpeg = ffmpegFrames(path, w, h);
        ASSERT_EQ(byFfmpeg.size(), pictures.size());
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sourceFrames, 3);
        EXPECT_EQ(clip->depth, c.alpha ? 32 : 24);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(byFfmpeg[i] == expected[i]) << "ffmpeg, frame " << i;
            EXPECT_TRUE(asBgra(readFrame(clip, int(i))) == expected[i]) << "library, frame " << i;
        }
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
    }
}

TEST_F(Movies, StreamRatesAndUncompressedFrameSizes) {
    ZTBitmap *picture = randomPicture(13, 5, 4);
    struct Case {
        const char *file;
        double rate;
        const char *stored;  // what ffprobe reports
        // AVI is checked by its frame rate and QuickTime by its time base. At 29.97 the time base
        // is 1/2997 second, so a frame lasts 100 units; at 25 it is 1/25 and a frame lasts one
        // unit.
        const char *entries;
    } cases[] = {{"r2997.avi", 29.97, "2997/100", "stream=r_frame_rate"},
                 {"r25.avi", 25, "25/1", "stream=r_frame_rate"},
                 {"r2997.mov", 29.97, "1/2997", "stream=time_base"},
                 {"r23976.mov", 23.976, "1/23976", "stream=time_base"},
                 {"r25.mov", 25, "1/25", "stream=time_base"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = folder / c.file;
        ASSERT_TRUE(writeClip(path, {picture, picture}, [&](ZTClip *clip) { clip->fileRate = clip->frameRate = c.rate; }));
        EXPECT_EQ(probe(path, c.entries), c.stored);
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr);
        // The tolerance is tight on purpose: 30000/1001 differs from 29.97 by about 0.00003 and
        // would fail here.
        EXPECT_NEAR(clip->fileRate, c.rate, 1e-9);
        FreeClipZT(clip);
    }
    // Uncompressed AVI frames are 24-bit rows padded to four bytes.
    EXPECT_EQ(probe(folder / "r25.avi", "stream=codec_tag"), "0x0000");
    std::string sizes = folder / "sizes.txt";
    // Lists the size of each video packet on its own line, so the two frames written give two
    // lines.
    std::system(("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" +
                 (folder / "r25.avi") + "' > '" + sizes + "' 2>/dev/null").c_str());
    EXPECT_EQ(readAll(sizes), "200\n200\n");  // 13 x 3 bytes rounded up to 40, 5 rows
}

TEST_F(Movies, SoundReadsAndWritesAsPcm) {
    std::string path = make("sound.avi", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -c:a pcm_s16le");
    ZTClip *clip = openStored(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->contents, 2u);
    EXPECT_EQ(clip->width, 1);
    EXPECT_EQ(clip->height, 1);
    // A movie without pictures is presented as 1 by 1 frames at 30 per second, so one second of
    // sound counts as 30 frames.
    EXPECT_DOUBLE_EQ(clip->fileRate, 30);
    EXPECT_EQ(clip->sourceFrames, 30);
    EXPECT_EQ(clip->audioFormat.sampleRate, 48000u);
    EXPECT_EQ(clip->audioFormat.bytesPerSample, 2u);
    EXPECT_EQ(clip->audioFormat.channels, 1u);
    EXPECT_EQ(clip->audioFormat.formatFlags, 0u);
    std::string raw = folder / "sound.raw";
    ASSERT_TRUE(run("ffmpeg -loglevel error -y -i '" + path + "' -f s16le '" + raw + "'"));
    const std::string expected = readAll(raw);
    // One second of 48000 mono samples at two bytes each.
    ASSERT_EQ(expected.size(), 96000u);
    std::vector<char> got(expected.size());
    // Out of order: the tail, then the start, then the middle.
    ASSERT_EQ(clip->format->readAudio(clip, got.data() + 80000, 40000, 8000), 1);
    // Positions and counts are in sample frames, while the buffer offsets are in bytes, here two
    // per frame. The three reads cover 40000 to 48000, 0 to 24000 and 24000 to 40000, so together
    // they fill the buffer without gap or overlap.
    ASSERT_EQ(clip->format->readAudio(clip, got.data(), 0, 24000), 1);
    ASSERT_EQ(clip->format->readAudio(clip, got.data() + 48000, 24000, 16000), 1);
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expected);
    CloseClipZT(clip);
    FreeClipZT(clip);

    // Written sound reads back as it was given, in both containers.
    for (const char *name : {"written.avi", "written.mov"}) {
        SCOPED_TRACE(name);
        std::string out = folder / name;
        ZTClip *w = NewClipZT();
        // The clip starts without a module; creating the file supplies the one whose writeAudio is
        // called below.
        w->format = nullptr;
        w->fileSpec = MakeFileSpecZT(out.c_str());
        w->contents = 2;
        w->audioFormat = ZTAudioFormat{22050, 2, 2, 0};
        ASSERT_EQ(CreateClipZT(w, 0), 1);
        std::vector<int16_t> samples(2 * 5000);
        // The product reaches 369963 and wraps in 16 bits, so the samples take both signs and vary
        // in both bytes. Swapped bytes or channels therefore show.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 37);
        // The module's own layout (big-endian 16-bit for QuickTime).
        std::vector<uint8_t> bytes(samples.size() * 2);
        // Read after the create and not before, since the flags were given as 0 and the module may
        // have changed them to its own byte order.
        const bool big = w->audioFormat.formatFlags & 2;
        for (size_t i = 0; i < samples.size(); ++i) {
            // For big-endian sound the low byte goes to the odd position and the high byte to the
            // even one; for little-endian it is the other way round.
            bytes[2 * i + (big ? 1 : 0)] = uint8_t(samples[i] & 0xFF);
            bytes[2 * i + (big ? 0 : 1)] = uint8_t(uint16_t(samples[i]) >> 8);
        }
        ASSERT_EQ(w->format->writeAudio(w, bytes.data(), 3000), 1);
        // Continues where the first write stopped: 3000 stereo frames of four bytes are 12000
        // bytes.
        ASSERT_EQ(w->format->writeAudio(w, bytes.data() + 12000, 2000), 1);
        CloseClipZT(w);
        FreeClipZT(w);
        ZTClip *r = openStored(out);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->audioFormat.sampleRate, 22050u);
        EXPECT_EQ(r->audioFormat.channels, 2u);
        std::vector<uint8_t> back(bytes.size());
        // A single read of 5000 frames runs across the seam between the two writes.
        ASSERT_EQ(r->format->readAudio(r, back.data(), 0, 5000), 1);
        EXPECT_TRUE(back == bytes);
        FreeClipZT(r);
    }
}

TEST_F(Movies, SoundLayoutsOfTheMovieLayer) {
    namespace movie = zt::platform::movie;
    std::string path = make("s8.mov", "-f lavfi -i sine=frequency=300:sample_rate=8000:duration=0.5 -c:a pcm_s16be");
    movie::MovieError error;
    movie::MovieReader *reader = movie::openMovie(path.c_str(), {}, &error);
    ASSERT_NE(reader, nullptr);
    movie::SoundInfo info;
    ASSERT_TRUE(movie::soundInfo(reader, &info));
    EXPECT_EQ(info.layout.sampleRate, 8000);
    EXPECT_TRUE(info.layout.bigEndian);
    EXPECT_EQ(info.sampleFrames, 4000);
    std::vector<uint8_t> big(200), little(200), u8(100);
    // The same 100 sample frames from position 1000 are requested in three layouts, so the results
    // can be checked against each other without knowing the samples.
    ASSERT_TRUE(movie::readSound(reader, 1000, 100, {8000, 1, 2, true, true}, big.data()));
    ASSERT_TRUE(movie::readSound(reader, 1000, 100, {8000, 1, 2, false, true}, little.data()));
    ASSERT_TRUE(movie::readSound(reader, 1000, 100, {8000, 1, 1, false, true}, u8.data()));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(big[size_t(2 * i)], little[size_t(2 * i + 1)]);
        // Unsigned 8-bit sound has its middle at 0x80, so it is the high byte of the signed sample
        // with the top bit flipped: 0x00 becomes 0x80 and 0xFF becomes 0x7F.
        EXPECT_EQ(u8[size_t(i)], uint8_t(little[size_t(2 * i + 1)] ^ 0x80));
    }
    // Past the end reads as silence; a wrong rate is refused.
    std::vector<uint8_t> tail(20, 0xAA);
    // The sound has 4000 sample frames, so five of these ten exist and the rest must be zeroed.
    // The 0xAA fill shows that the last byte was really written.
    ASSERT_TRUE(movie::readSound(reader, 3995, 10, {8000, 1, 2, false, true}, tail.data()));
    EXPECT_EQ(tail[19], 0);
    EXPECT_FALSE(movie::readSound(reader, 0, 10, {44100, 1, 2, false, true}, tail.data()));
    movie::closeMovie(reader);
}

TEST_F(Movies, LargeAndDamagedFilesFailCleanly) {
    // Files of 2 GiB and more are refused before they are read.
    for (int64_t size : {int64_t(2147483648), int64_t(2147483647)}) {
        std::string path = folder / ("big" + std::to_string(size) + ".avi");
        std::ofstream(path, std::ios::binary).put('R');
        // Extending the file by resizing avoids writing 2 GiB of data; the added bytes read as
        // zero.
        std::filesystem::resize_file(path, uintmax_t(size));
        EXPECT_EQ(openStored(path), nullptr);
        if (size == 2147483648) EXPECT_EQ(GetErrorZT(), ZTERR_AviTooLarge);
        else EXPECT_NE(GetErrorZT(), ZTERR_AviTooLarge);
        std::filesystem::remove(path);
    }
    for (const Fixture &f : Fixtures) {
        SCOPED_TRACE(f.name);
        const std::string good = readAll(make(f.name, f.args));
        std::mt19937 random(11);
        // The cuts leave an empty file, the first 12 bytes, a third of the movie, and a movie that
        // lacks its last nine bytes.
        std::vector<std::string> damaged = {good.substr(0, 0), good.substr(0, 12), good.substr(0, good.size() / 3),
                                            good.substr(0, good.size() - 9)};
        for (int k = 0; k < 4; ++k) {
            std::string bad = good;
            // Twelve bytes at random positions are overwritten. A position may come up twice, and
            // a new value may equal the old one.
            for (int n = 0; n < 12; ++n) bad[random() % bad.size()] = char(random());
            damaged.push_back(bad);
        }
        for (size_t k = 0; k < damaged.size(); ++k) {
            std::string path = folder / ("bad" + std::to_string(k) + std::string(f.name).substr(std::string(f.name).find('.')));
            std::ofstream(path, std::ios::binary) << damaged[k];
            ZTClip *clip = openStored(path);
            // A damaged movie may be refused or opened, and both are accepted. A refusal must
            // leave an error code behind.
            if (!clip) {
                EXPECT_NE(GetErrorZT(), 0u);
                continue;
            }
            if (BeginClipIOZT(clip, TagDone)) {
                // The frame count comes from a damaged file and may be huge, so at most 40 frames
                // are read. Their results are ignored, since the point is that reading returns at
                // all.
                for (int i = 0; i < std::min(clip->sourceFrames, 40); ++i) readFrame(clip, i);
                EndClipIOZT(clip, TagDone);
            }
            FreeClipZT(clip);
        }
    }
}

}  // namespace

namespace {

TEST_F(Movies, OptionsBlocksAcrossCopiesAndByteOrders) {
    using namespace zt::media;
    ZTFormatDesc *aviModule = GetFormatModuleZT(const_cast<char *>("a.avi"));
    ZTFormatDesc *qtModule = GetFormatModuleZT(const_cast<char *>("a.mov"));
    ASSERT_NE(aviModule, nullptr);
    ASSERT_NE(qtModule, nullptr);

    // A copied AVI block carries the five words only; the module remakes its
    // private settings from them when it needs them.
    ZTClip *clip = NewClipZT();
    // A new clip already has the AVI module, which is why the QuickTime half of this test sets the
    // format by hand.
    ASSERT_EQ(clip->format, aviModule);
    avi::AviOptions words{code("vidc"), code("MJPG"), 5, 900, 8000};
    clip->options = avi::makeAviOptionsBlock(&words);
    ZTClip *copy = CloneClipZT(clip, nullptr);
    ASSERT_NE(copy, nullptr);
    // Five words of four bytes each.
    EXPECT_EQ(copy->options->size, 20u);
    avi::CompressorSettings *settings = avi::settingsOf(copy);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->size, 64u);
    EXPECT_EQ(settings->flags, avi::SettingsValid);
    EXPECT_EQ(settings->handler, code("MJPG"));
    EXPECT_EQ(settings->keyFrameRate, 5);
    EXPECT_EQ(settings->quality, 8000);
    // Making the 64-byte settings must not change the size of the public block, which stays at the
    // five words.
    EXPECT_EQ(copy->options->size, 20u);
    EXPECT_EQ(avi::settingsOf(copy), settings);  // kept once made
    // Without a byte-order operation the AVI block is dropped.
    ClipConvertEndianOptionsZT(copy);
    EXPECT_EQ(copy->options, nullptr);
    FreeClipZT(copy);
    FreeClipZT(clip);

    // QuickTime blocks swap every field but the codec component.
    ZTClip *movie = NewClipZT();
    movie->format = qtModule;
    movie->options = quicktime::makePictureOptions(code("rle "), 24, 512, 29.97);
    // Four different bytes are used so that any swap of this field would be visible.
    quicktime::setWord(movie->options, quicktime::CodecComponentAt, 0x11223344);
    const uint32_t sound = code("twos");
    movie->audioOptions = makeOptionsBlock(&sound, 4);
    // All 42 bytes of the picture block are saved to compare with after the second conversion.
    const std::string before(static_cast<char *>(movie->options->data), 42);
    ClipConvertEndianOptionsZT(movie);
    EXPECT_EQ(quicktime::word(movie->options, quicktime::CodecTypeAt), 0x20656C72u);  // "rle " reversed
    EXPECT_EQ(quicktime::word(movie->options, quicktime::CodecComponentAt), 0x11223344u);
    // The depth is a 16-bit field, so only its two bytes trade places: 0x0018 becomes 0x1800.
    EXPECT_EQ(quicktime::half(movie->options, quicktime::DepthAt), 24u << 8);
    EXPECT_EQ(quicktime::word(movie->options, quicktime::SpatialQualityAt), 0x00020000u);  // 512 reversed
    EXPECT_EQ(quicktime::word(movie->audioOptions, 0), 0x736F7774u);  // "twos" reversed
    ClipConvertEndianOptionsZT(movie);
    // Swapping twice has to restore the block exactly, including the fields not checked one by one
    // above.
    EXPECT_EQ(std::string(static_cast<char *>(movie->options->data), 42), before);
    FreeClipZT(movie);
}

TEST_F(Movies, SoundOnlyQuickTimeMovies) {
    struct Case {
        const char *codec;
        uint32_t formatFlags;
    } cases[] = {{"pcm_s16be", 2}, {"pcm_s16le", 0}, {"pcm_u8", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codec);
        std::string path = make(std::string("sound-") + c.codec + ".mov",
                                std::string("-f lavfi -i sine=sample_rate=48000:duration=1 -c:a ") + c.codec);
        ZTClip *clip = openStored(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->contents, 2u);
        EXPECT_EQ(clip->width, 1);
        EXPECT_EQ(clip->height, 1);
        EXPECT_DOUBLE_EQ(clip->fileRate, 30);
        EXPECT_EQ(clip->sourceFrames, 30);
        EXPECT_EQ(clip->audioFormat.formatFlags, c.formatFlags);
        FreeClipZT(clip);
    }
}

}  // namespace

namespace {

TEST_F(Movies, CodecsThatRefuseTheSizeFailTheCreate) {
    // Both sides are odd, which H.264 with chroma halved in each direction cannot take.
    ZTBitmap *picture = randomPicture(13, 7, 6);
    for (const char *name : {"odd.avi", "odd.mp4"}) {
        SCOPED_TRACE(name);
        std::string path = folder / name;
        const bool avi = std::string(name).ends_with(".avi");
        EXPECT_FALSE(writeClip(path, {picture}, [&](ZTClip *clip) {
            clip->format = GetFormatModuleZT(const_cast<char *>(path.c_str()));
            if (avi) {
                zt::media::avi::AviOptions words{code("vidc"), code("H264"), 0, 0, 5000};
                clip->options = zt::media::makeOptionsBlock(&words, sizeof words);
            } else {
                clip->options = zt::media::quicktime::makePictureOptions(code("avc1"), 24, 512, 25);
            }
        }));
        EXPECT_FALSE(std::filesystem::exists(path));  // the create failed and removed the half-made file
    }
    // An even size is accepted by the same codec.
    ZTBitmap *even = randomPicture(16, 8, 6);
    EXPECT_TRUE(writeClip(folder / "even.mp4", {even, even}, [&](ZTClip *clip) {
        clip->format = GetFormatModuleZT(const_cast<char *>("even.mp4"));
        clip->options = zt::media::quicktime::makePictureOptions(code("avc1"), 24, 512, 25);
    }));
    // The codec is lossy, so only the number of decoded frames is compared and not their pixels.
    EXPECT_EQ(ffmpegFrames(folder / "even.mp4", 16, 8).size(), 2u);
}

}  // namespace


namespace {

using MoviesThreaded = Movies;

// Codecs that allow frame threads decode on several threads; the frames are
// those of one thread, in order and after seeks.
TEST_F(MoviesThreaded, FrameThreadsGiveTheFramesOfOneThread) {
    namespace movie = zt::platform::movie;
    std::string path = make("threads.avi", "-f lavfi -i testsrc2=size=64x32:rate=25 -frames:v 12 -c:v ffvhuff");
    movie::MovieError error;
    movie::MovieReader *single = movie::openMovie(path.c_str(), movie::ReadOptions{false}, &error);
    // The two readers differ in this option alone, so a difference between their frames can only
    // come from threading.
    movie::MovieReader *threaded = movie::openMovie(path.c_str(), movie::ReadOptions{true}, &error);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(threaded, nullptr);
    movie::VideoInfo info;
    ASSERT_TRUE(movie::videoInfo(threaded, &info));
    // Threads are not demanded on a machine with one processor. The library call may also return 0
    // when the number is unknown, which passes the same way.
    EXPECT_TRUE(info.frameThreads || std::thread::hardware_concurrency() < 2);
    std::vector<uint8_t> a(64 * 32 * 4), b(a.size());
    // Starts with a run in order, jumps to the last frame and back, and repeats 0 and 11. After
    // each jump the threaded reader must not hand out frames it had already begun to decode for
    // the old position.
    for (int64_t i : {0, 1, 2, 3, 11, 5, 6, 0, 7, 10, 11}) {
        ASSERT_TRUE(movie::readVideoFrame(single, i, a.data(), 64 * 4, 64, 32)) << i;
        ASSERT_TRUE(movie::readVideoFrame(threaded, i, b.data(), 64 * 4, 64, 32)) << i;
        EXPECT_TRUE(a == b) << "frame " << i;
    }
    movie::closeMovie(single);
    movie::closeMovie(threaded);
}

}  // namespace
