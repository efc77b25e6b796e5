// The image-file module against OpenImageIO itself: files written here with
// OpenImageIO open as clips whose frames match OpenImageIO's own reading, byte
// for byte; sequences written through the clip layer read back unchanged;
// layered files become streams and icons; render passes become G-buffers.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "media/clip_support.h"
#include "zt_gbuffer.h"

// The thread checker's waivers of this program (sanitizer_waivers.cpp), also handed to the tool.
extern "C" const char *__tsan_default_suppressions();

namespace {

using zt::test::ClipTest;
using OIIO::ImageInput;
using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// Each byte is the low eight bits of one draw from a generator started with the given seed, so the
// same count and seed give the same samples on every run. Tests can compare against the vector
// they kept, and a failure repeats exactly.
std::vector<uint8_t> randomSamples(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> v(count);
    for (auto &b : v) b = uint8_t(random());
    return v;
}

// Writes one picture with OpenImageIO; `setup` adjusts its ImageSpec.
template <class Setup>
bool writeWithOiio(const std::string &path, int w, int h, int channels, TypeDesc stored, const void *samples,
                   TypeDesc given, Setup setup) {
    // The writer is chosen by the path's extension; a null pointer means OpenImageIO has none for
    // it.
    auto out = ImageOutput::create(path);
    if (!out) return false;
    ImageSpec spec(w, h, channels, stored);
    // Only four-channel pictures get their alpha marked here. A grey and alpha picture has to name
    // channel 1 as alpha in its own setup, or its second channel would go out unlabelled.
    if (channels == 4) spec.alpha_channel = 3;
    // The samples are stored as given, not unpremultiplied on the way.
    spec.attribute("oiio:UnassociatedAlpha", 1);
    // The setup runs last so that it can override everything above it: the associated TIFF case
    // erases the alpha attribute again, and the half-float cases replace the stored format.
    setup(spec);
    bool ok = out->open(path, spec) && out->write_image(given, samples);
    // close() stands first in the expression so that it runs even when opening or writing failed.
    // Some formats finish their output only at close, so its result counts as well.
    ok = out->close() && ok;
    return ok;
}
// The shorthand for eight-bit samples stored as eight bits with no changes to the ImageSpec. The
// vector must hold w x h x channels bytes, since only its address is passed on.
bool writeWithOiio(const std::string &path, int w, int h, int channels, const std::vector<uint8_t> &samples) {
    return writeWithOiio(path, w, h, channels, TypeDesc::UINT8, samples.data(), TypeDesc::UINT8, [](ImageSpec &) {});
}

// OpenImageIO's own reading as 8-bit samples, alpha as stored.
std::vector<uint8_t> readWithOiio(const std::string &path, int *channels, int subimage = 0) {
    // The hint goes in when the file is opened, because a reader otherwise multiplies straight
    // colour by alpha on the way in, and the result would no longer be the stored samples.
    ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = ImageInput::open(path, &config);
    if (!in) return {};
    ImageSpec spec;
    // Moving to the subimage also fills the spec with that subimage's own size and channel count.
    // The parts of one file may differ in both, so the buffer below is sized from it.
    in->seek_subimage(subimage, 0, spec);
    std::vector<uint8_t> v(size_t(spec.width) * spec.height * spec.nchannels);
    // Failure is reported as an empty vector, and the channel count is then left as the caller set
    // it. Callers therefore start it at 0 when they mean to check it.
    if (!in->read_image(subimage, 0, 0, spec.nchannels, TypeDesc::UINT8, v.data())) return {};
    *channels = spec.nchannels;
    return v;
}

// The frame as the samples OpenImageIO gives for it (grey fills red, green
// and blue; no alpha reads as opaque).
bool frameMatches(const ZTBitmap *frame, const std::vector<uint8_t> &samples, int channels, std::string *where) {
    // The loop runs over the frame's size, so the samples must cover width x height x channels.
    // Frame rows are stepped by bytesPerRow, while the samples are packed without gaps.
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const uint8_t *p = frame->pixels + y * frame->bytesPerRow + x * 4;
            const uint8_t *s = samples.data() + (size_t(y) * frame->width + x) * channels;
            uint8_t r = s[0], g = channels >= 3 ? s[1] : s[0], b = channels >= 3 ? s[2] : s[0];
            // With two channels the second one is alpha, not green: a grey and alpha pixel {90,
            // 40} is expected in the frame as the bytes 40, 90, 90, 90.
            uint8_t a = channels == 4 ? s[3] : channels == 2 ? s[1] : 255;
            // Frame bytes lie in the order alpha, red, green, blue, whereas the samples have alpha
            // last. The first difference ends the comparison and names its pixel; on a match the
            // string is left alone.
            if (p[0] != a || p[1] != r || p[2] != g || p[3] != b) {
                *where = "pixel " + std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
    return true;
}

// Opens and releases clips for the image-file tests. Opening does not begin the I/O bracket, so a
// test calls BeginClipIOZT itself before it reads a frame, and may change the clip's alpha
// settings in between.
class ImageFiles : public ClipTest {
protected:
    // The options are a tag list, each tag followed by its value and the whole ended by TagDone.
    // Values are written as unsigned long because a variadic call does not convert them.
    ZTClip *open(const std::string &path) {
        return OpenClipZT(const_cast<char *>(path.c_str()), ZTOC_NoSequenceDialog, 1ul, TagDone);
    }
    // The bracket is ended before the clip is closed, and the clip is freed last. Tests that only
    // look at streams or G-buffers call this too, without having begun a bracket.
    void close(ZTClip *clip) {
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
    }
};

// The reference is OpenImageIO's reading of the file and not the samples written, because JPEG,
// half-float and 10-bit storage may change values on the way to disk. Only the lossless eight-bit
// formats are also held to the original samples.
TEST_F(ImageFiles, FilesWrittenByOpenImageIOReadAsItReadsThem) {
    struct Case {
        const char *name;
        int channels;
        int depth;          // the clip's
        int premultiplied;  // as the file says; -1 no alpha
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setup)(ImageSpec &);
    } cases[] = {
        {"rgba.png", 4, 32, 0, [](ImageSpec &) {}},
        {"rgb.png", 3, 24, -1, [](ImageSpec &) {}},
        {"grey.png", 1, 24, -1, [](ImageSpec &) {}},
        {"greyalpha.png", 2, 32, 0, [](ImageSpec &s) { s.alpha_channel = 1; }},
        {"photo.jpg", 3, 24, -1, [](ImageSpec &) {}},
        {"straight.tif", 4, 32, 0, [](ImageSpec &s) { s.attribute("oiio:UnassociatedAlpha", 1); }},
        {"associated.tif", 4, 32, 1, [](ImageSpec &s) { s.erase_attribute("oiio:UnassociatedAlpha"); }},
        {"rgba.exr", 4, 32, 1, [](ImageSpec &s) { s.set_format(TypeDesc::HALF); }},
        {"rgb.dpx", 3, 24, -1, [](ImageSpec &s) { s.set_format(TypeDesc::UINT16); s.attribute("oiio:BitsPerSample", 10); }},
        {"rgba.tga", 4, 32, 0, [](ImageSpec &) {}},
        {"tiled.exr", 4, 32, 1, [](ImageSpec &s) { s.set_format(TypeDesc::HALF); s.tile_width = s.tile_height = 16; }},
        {"tiled.tif", 3, 24, -1, [](ImageSpec &s) { s.tile_width = s.tile_height = 16; }},
        {"rgb.bmp", 3, 24, -1, [](ImageSpec &) {}},
    };
    // Neither side is a multiple of the 16-pixel tiles: 37 is two tiles and 5 columns, 23 is one
    // tile and 7 rows. The tiled cases therefore include partly filled tiles at the right and
    // bottom edges.
    const int w = 37, h = 23;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        auto samples = randomSamples(size_t(w) * h * c.channels, 7);
        ASSERT_TRUE(writeWithOiio(path, w, h, c.channels, TypeDesc::UINT8, samples.data(), TypeDesc::UINT8, c.setup));
        ZTClip *clip = open(path);
        ASSERT_NE(clip, nullptr) << GetErrorZT();
        EXPECT_STREQ(clip->format->node.name, "Image Files");
        EXPECT_EQ(clip->width, w);
        EXPECT_EQ(clip->height, h);
        EXPECT_EQ(clip->depth, c.depth);
        EXPECT_EQ(clip->frameCount, 1);
        EXPECT_TRUE(clip->flags & ZTCF_AlphaSettled);
        EXPECT_EQ(clip->alphaMode, c.premultiplied < 0 ? ZTAlphaOpaque : ZTAlphaStored);
        if (c.premultiplied >= 0) {
            EXPECT_EQ(clip->alphaPremultiplied, c.premultiplied);
        }
        // The stored samples, uninterpreted, are what OpenImageIO reads.
        clip->alphaMode = c.premultiplied < 0 ? ZTAlphaOpaque : ZTAlphaStored;
        // Cleared for the cases whose file says premultiplied. Left at 1, the colours would be
        // divided by alpha on reading and would no longer equal the stored samples.
        clip->alphaPremultiplied = 0;
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        int result = 0;
        ZTBitmap *frame = readFrame(clip, 0, &result);
        EXPECT_EQ(result, 1);
        int channels = 0;
        auto reference = readWithOiio(path, &channels);
        // The count was set to 0 beforehand, so a reference that could not be read stops the test
        // here, before the comparison indexes an empty vector.
        ASSERT_EQ(channels, c.channels);
        std::string where;
        EXPECT_TRUE(frameMatches(frame, reference, channels, &where)) << where;
        const std::string name = c.name;
        // The test goes by extension, so it takes in both the straight and the associated TIFF as
        // well as the tiled one.
        if (name.ends_with(".png") || name.ends_with(".tga") || name.ends_with(".tif")) {
            EXPECT_EQ(reference, samples);  // lossless 8-bit formats: what was written
        }
        close(clip);
    }
}

// The opposite of the test above: alphaPremultiplied stays as the file set it, so the clip layer
// has to turn the colours into straight ones.
TEST_F(ImageFiles, PremultipliedFilesAreInterpretedAsTheFileSays) {
    // One pixel of colour 0.5 premultiplied at alpha 0.5: straight full red.
    const float px[4] = {0.5f, 0.0f, 0.25f, 0.5f};
    const std::string path = folder / "half.exr";
    ASSERT_TRUE(writeWithOiio(path, 1, 1, 4, TypeDesc::HALF, px, TypeDesc::FLOAT, [](ImageSpec &) {}));
    ZTClip *clip = open(path);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    ZTBitmap *frame = readFrame(clip, 0);
    // Alpha 0.5 becomes 0x80. Red is 0.5 / 0.5 = 1, giving 0xFF, and blue is 0.25 / 0.5, about
    // half, giving 0x7F. Without the division red would come out near 0x80.
    EXPECT_EQ(pixel(frame, 0, 0), 0x80FF007Fu);
    close(clip);
}

TEST_F(ImageFiles, SequencesOpenFromAFileOrTheTemplate) {
    const int w = 8, h = 6;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 1; i <= 3; ++i) {
        // The seed is the file number, so the three pictures differ and a frame read from the
        // wrong file shows up.
        frames.push_back(randomSamples(size_t(w) * h * 4, uint32_t(i)));
        char name[32];
        // File numbers start at 1 and clip frames at 0, so frame i comes from the file numbered i
        // + 1.
        std::snprintf(name, sizeof name, "shot.%04d.png", i);
        ASSERT_TRUE(writeWithOiio(folder / name, w, h, 4, frames.back()));
    }
    // The first name is the middle file of the run. Opening it must still find the file before it,
    // so that frame 0 is shot.0001.png and the count is 3.
    for (const char *name : {"shot.0002.png", "shot.[####].png"}) {
        SCOPED_TRACE(name);
        ZTClip *clip = open(folder / name);
        ASSERT_NE(clip, nullptr) << GetErrorZT();
        EXPECT_EQ(clip->frameCount, 3);
        // This holds for the plain file name too: the clip's own file specification has become
        // that of a sequence.
        EXPECT_TRUE(IsSequenceZT(clip->fileSpec));
        clip->alphaPremultiplied = 0;
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        for (int i = 0; i < 3; ++i) {
            std::string where;
            EXPECT_TRUE(frameMatches(readFrame(clip, i), frames[size_t(i)], 4, &where)) << i << " " << where;
        }
        close(clip);
    }
    // A template that matches no file is reported as not found, which differs from the module
    // failure given for a file that exists but cannot be read.
    EXPECT_EQ(open(folder / "other.[####].png"), nullptr);
    EXPECT_EQ(GetErrorZT(), ZTERR_NotFound);
}

TEST_F(ImageFiles, WrittenSequencesReadBackUnchanged) {
    struct Case {
        const char *name;
        bool alpha;
    } cases[] = {{"out.[####].png", true}, {"out.[####].tif", true}, {"out.[####].dpx", true}, {"rgb.[####].dpx", false},
                 {"out.[####].exr", false}, {"out.[####].tga", true}, {"out.[####].bmp", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZTBitmap *> pictures = {randomPicture(19, 11, 3), randomPicture(19, 11, 4)};
        // A file without alpha reads back as opaque, so the random alpha is set to 255 first;
        // otherwise samePixels would report a difference that the format cannot avoid.
        if (!c.alpha)
            for (ZTBitmap *p : pictures) FillAlphaZT(p, 255);
        const std::string path = folder / c.name;
        // The callback fills in the clip's settings for writing. Depth and alpha mode go together:
        // 32 with stored alpha, 24 with opaque.
        ASSERT_TRUE(writeClip(path, pictures, [&](ZTClip *clip) {
            clip->depth = c.alpha ? 32 : 24;
            clip->alphaMode = c.alpha ? ZTAlphaStored : ZTAlphaOpaque;
            clip->alphaPremultiplied = 0;
            clip->frameCount = 2;
        }));
        ZTClip *clip = open(path);
        ASSERT_NE(clip, nullptr) << GetErrorZT();
        EXPECT_EQ(clip->frameCount, 2);
        EXPECT_EQ(clip->depth, c.alpha ? 32 : 24);
        clip->alphaPremultiplied = 0;
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        // Both frames are checked against pictures made from different seeds, so a swapped or
        // repeated frame fails.
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(samePixels(readFrame(clip, i), pictures[size_t(i)])) << i;
        close(clip);
    }
    // 8-bit values reach 10-bit DPX over its full range.
    auto in = ImageInput::open(folder / "rgb.0000.dpx");
    // Written sequences are numbered from 0, so the file read here is the first frame, made with
    // seed 3. The picture is made again from that seed below.
    ASSERT_TRUE(in);
    EXPECT_EQ(in->spec().get_int_attribute("oiio:BitsPerSample"), 10);
    std::vector<uint16_t> samples(size_t(19) * 11 * 3);
    ASSERT_TRUE(in->read_image(0, 0, 0, 3, TypeDesc::UINT16, samples.data()));
    ZTBitmap *first = randomPicture(19, 11, 3);
    for (size_t i = 0; i < samples.size(); ++i) {
        // i / 3 is the pixel and i % 3 the colour; the 1 added steps over the alpha byte. Sample 4
        // is pixel 1's green, at byte 4 + 1 + 1 = 6. The formula ignores bytesPerRow, so it holds
        // only while rows have no padding.
        const uint8_t v = first->pixels[(i / 3) * 4 + i % 3 + 1];
        // OpenImageIO widens the 10-bit codes to 16 bits, and the shift by 6 brings them back. The
        // right side is v x 1023 / 255 rounded to nearest: 255 gives 1023, and 128 gives 131071 /
        // 255 = 514.
        ASSERT_EQ(samples[i] >> 6, (v * 1023 + 127) / 255) << i;
    }
}

TEST_F(ImageFiles, HostileFilesFailToOpenCleanly) {
    const int w = 64, h = 64;
    ASSERT_TRUE(writeWithOiio(folder / "good.png", w, h, 4, randomSamples(size_t(w) * h * 4, 1)));
    std::vector<float> exr(size_t(w) * h * 4, 0.5f);
    ASSERT_TRUE(writeWithOiio(folder / "good.exr", w, h, 4, TypeDesc::HALF, exr.data(), TypeDesc::FLOAT,
                              [](ImageSpec &) {}));
    for (const char *name : {"good.png", "good.exr"}) {
        std::string bytes = zt::test::readAll(folder / name);
        // Half of the file keeps the header but loses pixel data, so the damage may appear only
        // when a frame is read.
        folder.write(std::string("cut_") + name, bytes.substr(0, bytes.size() / 2));
        // Twenty bytes end inside the headers. In the PNG they cover the signature, the first
        // chunk's length and type, and the width, but not the height.
        folder.write(std::string("head_") + name, bytes.substr(0, 20));
    }
    // A TGA header claiming 65535 x 65535 pixels with nothing behind it.
    std::string tga(18, '\0');
    // Type 2 is uncompressed true colour, bytes 12 to 15 are the width and height, and byte 16 is
    // the bits per pixel. The pixels claimed would take about 17 GB, so the open has to fail
    // without relying on that much memory or data.
    tga[2] = 2, tga[12] = tga[13] = tga[14] = tga[15] = char(0xFF), tga[16] = 32;
    folder.write("huge.tga", tga);
    for (const char *name : {"head_good.png", "head_good.exr", "huge.tga"}) {
        EXPECT_EQ(open(folder / name), nullptr) << name;
        EXPECT_EQ(GetErrorZT(), ZTERR_ModuleFailed) << name;
    }
    // A file cut in its pixels opens but its frame fails, filled.
    for (const char *name : {"cut_good.png", "cut_good.exr"}) {
        ZTClip *clip = open(folder / name);
        if (!clip) continue;  // a reader that checks the whole file at open is as good
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        // Starts at 1 so that the 0 expected below must have been set by the read.
        int result = 1;
        readFrame(clip, 0, &result);
        EXPECT_EQ(result, 0) << name;
        EXPECT_EQ(GetErrorZT(), ZTERR_ModuleFailed);
        close(clip);
    }
}

TEST_F(ImageFiles, PartsAndPagesAreStreamsAndLayersBecomeIcons) {
    // A multi-part EXR whose parts are an icon, a background and a 0.
    const std::string path = folder / "icons.exr";
    struct Part {
        const char *name;
        int w, h;
    } parts[] = {{"12", 34, 34}, {"Background", 8, 8}, {"0", 5, 5}, {"7", 18, 10}};
    std::vector<ImageSpec> specs;
    for (const Part &p : parts) {
        ImageSpec spec(p.w, p.h, 4, TypeDesc::HALF);
        spec.alpha_channel = 3;
        spec.attribute("oiio:subimagename", p.name);
        // Setting the full size alone leaves each part's own width and height as its data window.
        spec.full_width = spec.full_height = 34;  // the parts share one display window
        specs.push_back(spec);
    }
    auto out = ImageOutput::create(path);
    ASSERT_TRUE(out && out->supports("multiimage"));
    // All the specs are handed over at the first open, since a multi-part EXR stores every part's
    // header before any pixels. The loop then moves to each later part with AppendSubimage; the
    // first is already current.
    ASSERT_TRUE(out->open(path, int(specs.size()), specs.data())) << out->geterror();
    for (size_t i = 0; i < specs.size(); ++i) {
        if (i) {
            ASSERT_TRUE(out->open(path, specs[i], ImageOutput::AppendSubimage));
        }
        std::vector<float> px(size_t(specs[i].width) * specs[i].height * 4);
        // Every fourth sample is alpha 1, so premultiplied and straight colours are the same and
        // the icon check below needs no conversion. Adding i shifts the ramp from part to part,
        // which tells the parts apart.
        for (size_t k = 0; k < px.size(); ++k) px[k] = (k % 4 == 3) ? 1.0f : float((k + i) % 256) / 255.0f;
        ASSERT_TRUE(out->write_image(TypeDesc::FLOAT, px.data()));
    }
    ASSERT_TRUE(out->close());

    ZTClip *clip = open(path);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(List_Entries(&clip->streams), 4);
    for (int i = 0; i < 4; ++i) {
        auto *s = reinterpret_cast<ZTStreamNode *>(List_Entry(&clip->streams, i));
        // The streams keep the order of the parts in the file, not the order of their names or
        // sizes.
        EXPECT_STREQ(s->node.name, parts[i].name);
        EXPECT_EQ(s->width, parts[i].w);
        EXPECT_EQ(s->height, parts[i].h);
        EXPECT_EQ(s->depth, 32);
    }
    // Stream 4 as a clip of its own reads that part.
    ZTClip *part = OpenClipZT(static_cast<char *>(nullptr), ZTOC_Clip, (unsigned long)clip, ZTOC_Stream, 4ul, TagDone);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->width, 18);
    ASSERT_TRUE(BeginClipIOZT(part, TagDone));
    int channels = 0;
    // ZTOC_Stream counts from 1 and OpenImageIO's subimages from 0, so stream 4 is subimage 3, the
    // part named 7.
    auto reference = readWithOiio(path, &channels, 3);
    std::string where;
    part->alphaMode = ZTAlphaStored, part->alphaPremultiplied = 0;
    EXPECT_TRUE(frameMatches(readFrame(part, 0), reference, channels, &where)) << where;
    // The clip opened from a stream is released before the clip it was opened from.
    close(part);
    close(clip);

    ASSERT_EQ(LoadIconFileZT(path.c_str()), 1);
    ZTBitmap *icon = FindIconZT(12);
    ASSERT_NE(icon, nullptr);
    // The part is 34 x 34 and the icon 32 x 32: one pixel is taken off every side. Part 7 goes
    // from 18 x 10 to 16 x 8 in the same way.
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // A second lookup must give the same bitmap, not a fresh copy.
    EXPECT_EQ(FindIconZT(12), icon);
    auto first = readWithOiio(path, &channels, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Adding 1 to both coordinates skips the border. Icon pixel (0, 0) is part pixel (1,
            // 1), which is pixel 1 x 34 + 1 = 35 and sample 140.
            const uint8_t *s = first.data() + (size_t(y + 1) * 34 + size_t(x + 1)) * 4;
            ASSERT_EQ(pixel(icon, x, y), uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]);
        }
    ZTBitmap *seven = FindIconZT(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->width, 16);
    EXPECT_EQ(seven->height, 8);
    // The file does have a part named 0, yet it is not to be found as an icon.
    EXPECT_EQ(FindIconZT(0), nullptr);
    EXPECT_EQ(FindIconZT(4242), nullptr);
    EXPECT_EQ(LoadIconFileZT((folder / "none.exr").c_str()), 0);
    EXPECT_EQ(LoadIconFileZT(nullptr), 0);
}

TEST_F(ImageFiles, MultiPageTiffPagesAreStreams) {
    const std::string path = folder / "pages.tif";
    auto out = ImageOutput::create(path);
    ASSERT_TRUE(out);
    // The pages differ in size and in channel count, so the second stream's values cannot have
    // been copied from the first page.
    ImageSpec specs[2] = {ImageSpec(4, 3, 3, TypeDesc::UINT8), ImageSpec(6, 5, 4, TypeDesc::UINT8)};
    specs[1].alpha_channel = 3;
    ASSERT_TRUE(out->open(path, 2, specs));
    auto a = randomSamples(4 * 3 * 3, 1), b = randomSamples(6 * 5 * 4, 2);
    ASSERT_TRUE(out->write_image(TypeDesc::UINT8, a.data()));
    ASSERT_TRUE(out->open(path, specs[1], ImageOutput::AppendSubimage));
    ASSERT_TRUE(out->write_image(TypeDesc::UINT8, b.data()));
    ASSERT_TRUE(out->close());
    ZTClip *clip = open(path);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(List_Entries(&clip->streams), 2);
    auto *second = reinterpret_cast<ZTStreamNode *>(List_Entry(&clip->streams, 1));
    EXPECT_EQ(second->width, 6);
    EXPECT_EQ(second->depth, 32);
    close(clip);
}

TEST_F(ImageFiles, HighPrecisionFramesKeepTheFilesSamples) {
    const int w = 9, h = 5;
    std::vector<uint16_t> sixteen(size_t(w) * h * 4);
    std::mt19937 random(5);
    // Random values over the full 16 bits: a passage through eight bits anywhere would lose their
    // low bytes and fail the byte comparison.
    for (auto &v : sixteen) v = uint16_t(random());
    std::vector<float> floats(size_t(w) * h * 4);
    // The negative values and those above 1 are there to catch clamping, which samples between 0
    // and 1 would not reveal.
    for (size_t i = 0; i < floats.size(); ++i) floats[i] = float(int(i % 37) - 9) / 8.0f;  // -1.125 .. 3.375, exact in half floats
    ASSERT_TRUE(writeWithOiio(folder / "deep.tif", w, h, 4, TypeDesc::UINT16, sixteen.data(), TypeDesc::UINT16,
                              [](ImageSpec &) {}));
    ASSERT_TRUE(writeWithOiio(folder / "deep.png", w, h, 4, TypeDesc::UINT16, sixteen.data(), TypeDesc::UINT16,
                              [](ImageSpec &) {}));
    ASSERT_TRUE(writeWithOiio(folder / "deep.exr", w, h, 4, TypeDesc::HALF, floats.data(), TypeDesc::FLOAT,
                              [](ImageSpec &) {}));
    struct Case {
        const char *file;
        // Bits per pixel of the bitmap: 64 is four 16-bit samples and 128 four floats. The
        // half-float file is therefore read into full floats.
        long depth;
        const void *samples;
        const char *copy;  // written back through the clip layer
    } cases[] = {{"deep.tif", 64, sixteen.data(), "copy.[####].tif"},
                 {"deep.png", 64, sixteen.data(), "copy.[####].png"},
                 {"deep.exr", 128, floats.data(), "copy.[####].exr"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ZTClip *clip = open(folder / c.file);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        ZTBitmap *frame = AllocBitmapZT(w, h, c.depth);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(GetFrameZT(clip, frame, nullptr, nullptr, TagDone), 1);
        // Comparing whole buffers demands the samples in the file's order, alpha last, with no row
        // padding and no change for alpha. That differs from the 32-bit frames, which have alpha
        // first.
        EXPECT_EQ(std::memcmp(frame->pixels, c.samples, frame->byteSize), 0);
        // A clip of a high-precision bitmap refuses what would change its values.
        clip->flags |= ZTCF_Averaged;
        // Averaging would blend values, so the read must return 0. The flag is taken off again
        // before the clip is closed.
        EXPECT_EQ(GetFrameZT(clip, frame, nullptr, nullptr, TagDone), 0);
        clip->flags &= ~uint32_t(ZTCF_Averaged);
        close(clip);
        // Written from the bitmap, read back by OpenImageIO: the same samples.
        ZTClip *out = NewClipZT();
        out->fileSpec = MakeFileSpecZT((folder / c.copy).c_str());
        out->format = nullptr;  // the name's extension chooses the module
        // The clip's depth stays 32 while the frame added is 64 or 128 bits deep; the comparison
        // at the end shows that the bitmap's precision still reaches the file.
        out->width = w, out->height = h, out->depth = 32, out->contents = 1, out->frameCount = 2;
        out->alphaMode = ZTAlphaStored;
        // Set to what the format stores, premultiplied for EXR and straight for TIFF and PNG, so
        // that writing has no reason to multiply or divide the colours.
        out->alphaPremultiplied = std::string(c.file).ends_with(".exr") ? 1 : 0;
        ASSERT_TRUE(CreateClipZT(out, 0) && BeginClipIOZT(out, TagDone));
        // Time 1 at the clip's own rate is frame 1, and written files are numbered from 0, hence
        // the 0001 put into the name below. Frame 0 is never written.
        ZTTimeValue t1{1, out->frameRate};
        EXPECT_EQ(AddFrameZT(out, frame, &t1, nullptr, TagDone), 1);
        close(out);
        std::string written = folder / c.copy;
        written.replace(written.find("[####]"), 6, "0001");
        ImageSpec config;
        config.attribute("oiio:UnassociatedAlpha", 1);
        auto in = ImageInput::open(written, &config);
        ASSERT_TRUE(in);
        std::vector<uint8_t> back(frame->byteSize);
        // The type asked for has to match the bitmap's sample size, because the buffer has exactly
        // the frame's byte size and is compared byte for byte.
        ASSERT_TRUE(in->read_image(0, 0, 0, 4, c.depth == 64 ? TypeDesc::UINT16 : TypeDesc::FLOAT, back.data()));
        EXPECT_EQ(std::memcmp(back.data(), c.samples, back.size()), 0);
        FreeBitmapZT(frame);
    }
}

// A render: colour with alpha and the passes of every G-buffer channel the
// module fills, in their usual names.
class RenderPasses : public ImageFiles {
protected:
    static constexpr int W = 12, H = 8;
    // Thirteen of the fourteen channel names; SetUp appends N.Z. Their order is that of s[0] to
    // s[13], and the index passed to at() counts the same way.
    const char *names[13] = {"R", "G", "B", "A", "Z", "objectId", "materialId", "velocity.X", "velocity.Y",
                             "uv.U", "uv.V", "N.X", "N.Y"};
    std::vector<float> samples;
    std::string path;
    void SetUp() override {
        ImageFiles::SetUp();
        path = folder / "render.0001.exr";
        samples.resize(size_t(W) * H * 14);
        for (int i = 0; i < W * H; ++i) {
            float *s = samples.data() + size_t(i) * 14;
            s[0] = 0.25f, s[1] = 0.5f, s[2] = 0.75f, s[3] = 1.0f;
            s[4] = -3.5f - float(i);   // depth as written, negative values kept
            // With 96 pixels the ids run up to 285, and from pixel 86 on (258) they no longer fit
            // in a byte. A reader that cut them to eight bits would be caught.
            s[5] = float(i * 3 % 700);  // object id
            s[6] = float(i % 200);      // material id
            s[7] = 0.125f * float(i), s[8] = -0.5f;
            s[9] = float(i) / 100.0f, s[10] = 1.0f - float(i) / 100.0f;
            s[11] = 0.0f, s[12] = 1.0f, s[13] = 0.0f;
        }
        ImageSpec spec(W, H, 14, TypeDesc::FLOAT);
        // The spec starts with default channel names, which have to go before the passes' names
        // are added: there must be one for each of the 14 channels.
        spec.channelnames.clear();
        for (const char *n : names) spec.channelnames.push_back(n);
        spec.channelnames.push_back("N.Z");
        spec.alpha_channel = 3;
        spec.z_channel = 4;
        auto out = ImageOutput::create(path);
        ASSERT_TRUE(out && out->open(path, spec) && out->write_image(TypeDesc::FLOAT, samples.data()) && out->close());
    }
    // The written sample of channel c at a pixel, which the tests use as the expected value. Rows
    // are packed, 14 samples to a pixel.
    float at(int x, int y, int c) const { return samples[(size_t(y) * W + size_t(x)) * 14 + size_t(c)]; }
};

TEST_F(RenderPasses, PassesArriveAsTheChannelsWritten) {
    ZTClip *clip = open(path);
    ASSERT_NE(clip, nullptr);
    const unsigned long all = GBM_Depth | GBM_Id8 | GBM_Id16 | GBM_Value8A | GBM_Value4 | GBM_Value8B;
    EXPECT_EQ(clip->gbufferChannels, all);
    // Starts with null channel pointers, so the first call has to provide every buffer itself.
    ZTGBufferArray gb{};
    ASSERT_EQ(GetGBuffersZT(clip, GBM_All, &gb, nullptr, nullptr, TagDone), 1);
    // GBM_All also asks for the layer index, which this render has no pass for. The call still
    // succeeds and leaves that channel null.
    EXPECT_EQ(gb.channels[GBC_LayerIndex], nullptr);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            float depth, uv[2], velocity[2];
            // The buffers are plain bytes, so wider values are copied out rather than read through
            // a cast pointer. The offset is the pixel index times the channel's bytes per pixel: 4
            // for depth, 2 for the 16-bit id, 8 for a pair of floats.
            std::memcpy(&depth, gb.channels[GBC_Depth]->data + i * 4, 4);
            EXPECT_EQ(depth, at(x, y, 4));
            EXPECT_EQ(gb.channels[GBC_Id8]->data[i], uint8_t(at(x, y, 6)));
            uint16_t object;
            std::memcpy(&object, gb.channels[GBC_Id16]->data + i * 2, 2);
            EXPECT_EQ(object, uint16_t(at(x, y, 5)));
            std::memcpy(velocity, gb.channels[GBC_Value8B]->data + i * 8, 8);
            EXPECT_EQ(velocity[0], at(x, y, 7));
            EXPECT_EQ(velocity[1], at(x, y, 8));
            std::memcpy(uv, gb.channels[GBC_Value8A]->data + i * 8, 8);
            EXPECT_EQ(uv[0], at(x, y, 9));
            EXPECT_EQ(uv[1], at(x, y, 10));
            uint32_t normal;
            std::memcpy(&normal, gb.channels[GBC_Value4]->data + i * 4, 4);
            // The normal (0, 1, 0) is packed at 10 bits an axis, with -1 to 1 mapped onto 0 to
            // 1023. Zero falls on 511.5 and is rounded to 512, one gives 1023; x is lowest, y
            // starts at bit 10 and z at bit 20.
            EXPECT_EQ(normal, 512u | 1023u << 10 | 512u << 20);
        }
    // The colour picture is R, G, B, A, not a pass.
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    // 0.25, 0.5 and 0.75 times 255 round to 0x40, 0x80 and 0xBF, with alpha 1 on top as 0xFF.
    EXPECT_EQ(pixel(readFrame(clip, 0), 3, 3), 0xFF4080BFu);
    EndClipIOZT(clip, TagDone);
    // The same array again: channels of the right size are reused.
    ZTGBuffer *depth = gb.channels[GBC_Depth];
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &gb, nullptr, nullptr, TagDone), 1);
    EXPECT_EQ(gb.channels[GBC_Depth], depth);
    FreeGBufferArrayZT(&gb);
    close(clip);
}

TEST_F(RenderPasses, ScaledAndCroppedLikeTheColourFrame) {
    ZTClip *clip = open(path);
    ASSERT_NE(clip, nullptr);
    // Twice the size, cut at (-2, 1): two columns of background, then every
    // source pixel twice.
    ZTRectT<long> rect{-2, 1, 10, 6};
    ZTGBufferArray gb{};
    // The passes are read without BeginClipIOZT; only colour frames are read inside the bracket in
    // these tests.
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth | GBM_Id16, &gb, nullptr, nullptr, ZTGB_Width, 24ul, ZTGB_Height, 16ul,
                            ZTGB_Rect, (unsigned long)&rect, TagDone),
              1);
    ZTGBuffer *depth = gb.channels[GBC_Depth];
    ASSERT_NE(depth, nullptr);
    // The buffers have the rectangle's size, not that of the 24 x 16 scaled image.
    EXPECT_EQ(depth->width, 10);
    EXPECT_EQ(depth->height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            float v;
            std::memcpy(&v, depth->data + (size_t(y) * 10 + size_t(x)) * 4, 4);
            // Columns 0 and 1 lie left of the image and hold the depth background, -1.0e30. After
            // that x = 2 and 3 both show source column 0. The cut starts at scaled row 1, so y = 0
            // shows source row 0 once, and y = 1 and 2 both show row 1.
            if (x < 2)
                EXPECT_EQ(v, -1.0e30f);
            else
                EXPECT_EQ(v, at((x - 2) / 2, (y + 1) / 2, 4)) << x << "," << y;
        }
    FreeGBufferArrayZT(&gb);
    // Refusals: nothing asked, a rectangle beyond the image, a frame beyond the clip.
    EXPECT_EQ(GetGBuffersZT(clip, 0, &gb, nullptr, nullptr, TagDone), 0);
    // No scaling is asked for here, so the image is 12 wide and its last column is 11. A left edge
    // at 12 shares no pixel with it.
    ZTRectT<long> outside{12, 0, 4, 4};
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &gb, nullptr, nullptr, ZTGB_Rect, (unsigned long)&outside, TagDone), 0);
    ZTTimeValue later{1, clip->frameRate};
    // A single file is a clip of one frame, so frame 1 is past its end.
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &gb, &later, nullptr, TagDone), 0);
    EXPECT_EQ(GetGBuffersZT(nullptr, GBM_Depth, &gb, nullptr, nullptr, TagDone), 0);
    close(clip);
}

TEST_F(RenderPasses, SequenceFramesReadTheirOwnFile) {
    // The fixture's render is moved to number 2, so the run begins there and frame 1 has to be
    // found by counting from the first file present.
    std::filesystem::copy_file(path, folder / "render.0002.exr");
    std::filesystem::remove(path);
    // Frame 1 of the run 2..3 is render.0003.exr, made with other depths.
    ImageSpec spec(W, H, 1, TypeDesc::FLOAT);
    spec.channelnames = {"Z"};
    // The fixture's depths are all negative, so 42 can only have come from the second file.
    std::vector<float> z(size_t(W) * H, 42.0f);
    auto out = ImageOutput::create(folder / "render.0003.exr");
    ASSERT_TRUE(out->open(folder / "render.0003.exr", spec) && out->write_image(TypeDesc::FLOAT, z.data()) &&
                out->close());
    ZTClip *clip = open(folder / "render.[####].exr");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->frameCount, 2);
    // A copy of the text, not the pointer: reading another frame's file must leave the clip's
    // specification as it was, whether the read succeeds or fails.
    const std::string spec0 = clip->fileSpec;
    ZTGBufferArray gb{};
    ZTTimeValue second{1, clip->frameRate};
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &gb, &second, nullptr, TagDone), 1);
    float v;
    std::memcpy(&v, gb.channels[GBC_Depth]->data, 4);
    EXPECT_EQ(v, 42.0f);
    EXPECT_EQ(spec0, clip->fileSpec);
    // The file goes after the clip was opened, so its frame count still includes it and the
    // failure must come from the read itself.
    std::filesystem::remove(folder / "render.0003.exr");
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &gb, &second, nullptr, TagDone), 0);
    EXPECT_EQ(spec0, clip->fileSpec);
    FreeGBufferArrayZT(&gb);
    close(clip);
}

TEST_F(RenderPasses, ZtclipInfoListsStreamsAndGBufferChannels) {
    const std::string tool = std::string(ZT_BUILD_DIR) + "ztclip";
    // The tool is a separate program, so a build without it skips this test and does not fail it.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztclip is not built here";
    const std::string pages = folder / "pages.tif";
    auto out = ImageOutput::create(pages);
    ImageSpec specs[2] = {ImageSpec(4, 3, 3, TypeDesc::UINT8), ImageSpec(6, 5, 3, TypeDesc::UINT8)};
    // Sized for the larger page, 90 bytes; the first page takes only the first 36 of them.
    std::vector<uint8_t> px(6 * 5 * 3, 9);
    ASSERT_TRUE(out->open(pages, 2, specs) && out->write_image(TypeDesc::UINT8, px.data()) &&
                out->open(pages, specs[1], ImageOutput::AppendSubimage) && out->write_image(TypeDesc::UINT8, px.data()) &&
                out->close());
    const std::string text = folder / "info.txt";
    // The tool gets the same waivers for OpenImageIO's threads as this program.
    const std::string waivers = folder.write("tsan.supp", __tsan_default_suppressions());
    // Error output goes into the same file as the listing, so the text printed when an expectation
    // fails includes the tool's own messages. The paths are quoted for the shell.
    ASSERT_EQ(std::system(("TSAN_OPTIONS=suppressions='" + waivers + "' " + tool + " info '" + path + "' '" + pages +
                           "' >'" + text + "' 2>&1")
                              .c_str()),
              0);
    const std::string info = zt::test::readAll(text);
    EXPECT_NE(info.find("G-buffers:   0 depth, 1 id (8-bit), 2 id (16-bit), 3 value (8 bytes), 4 value (4 bytes), "
                        "11 value (8 bytes, second)"),
              std::string::npos)
        << info;
    // The pages were written without names, so the tool prints a placeholder for each, and it
    // counts streams from 1 as ZTOC_Stream does.
    EXPECT_NE(info.find("streams:     2\n    1: (unnamed), 4 x 3, 24 bits\n    2: (unnamed), 6 x 5, 24 bits"),
              std::string::npos)
        << info;
}

}  // namespace
