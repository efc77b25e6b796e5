// Clips of one file per frame and clips with several streams, through a small
// module that keeps one colour word per file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;
using zt::test::readAll;

int rawOpen(ZTClip *clip, TagItem *) {
    std::string bytes = readAll(clip->fileSpec);
    // A file must hold exactly one colour word. Anything else, including an empty result for a
    // missing file, makes the open fail.
    if (bytes.size() != 4) return 0;
    clip->width = 6, clip->height = 4, clip->depth = 32, clip->sourceFrames = 1, clip->contents = 1;
    // The clip's own address serves as a non-null mark of an open module. Nothing is allocated for
    // it, so rawClose only has to clear the pointer.
    clip->moduleData = clip;
    // The list is filled only when empty, so opening the same clip again does not add the streams
    // twice. Stream 1 is 6 x 4 and stream 2 is 12 x 8.
    if (List_Empty(&clip->streams)) {
        for (int i = 1; i <= 2; ++i) {
            auto *s = static_cast<ZTStreamNode *>(AllocMemoryZT(sizeof(ZTStreamNode), ZTMEM_Clear));
            s->width = 6 * i, s->height = 4 * i, s->depth = 24;
            AddTail(&clip->streams, &s->node);
        }
    }
    return 1;
}
void rawClose(ZTClip *clip) { clip->moduleData = nullptr; }
int rawCreate(ZTClip *clip, unsigned long) {
    clip->moduleData = clip;
    return 1;
}
int rawRead(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *, long, long, long) {
    std::string bytes = readAll(clip->fileSpec);
    // Each file holds one frame, so only index 0 exists here. For a sequence the clip layer puts
    // the frame's own file name in fileSpec before the call.
    if (index != 0 || bytes.size() != 4) return 0;
    // The bytes are joined high byte first, matching both the frame helper and rawWrite, which
    // stores the first pixel as it lies in memory: alpha, red, green, blue.
    uint32_t word = (uint32_t(uint8_t(bytes[0])) << 24) | (uint32_t(uint8_t(bytes[1])) << 16) |
                    (uint32_t(uint8_t(bytes[2])) << 8) | uint8_t(bytes[3]);
    FillBitmapZT(bitmap, word);
    return 1;
}
int rawWrite(ZTClip *clip, ZTBitmap *bitmap, long index, ZTRectT<long> *) {
    if (index != 0) return 0;
    std::ofstream(clip->fileSpec, std::ios::binary).write(reinterpret_cast<char *>(bitmap->pixels), 4);
    return 1;
}
// The value must equal the extension word that SetUp registers for this module.
int rawProbe(ZTFormatDesc *, const char *, unsigned long, unsigned long, unsigned long ext) { return ext == 0x72617700; }
unsigned long rawBits(ZTFormatDesc *) { return ZTFP_Read | ZTFP_Write | ZTFP_Alpha; }
unsigned long rawExportBits(ZTFormatDesc *, ZTClip *) { return ZTFP_Read | ZTFP_Write | ZTFP_Alpha; }

// Colours in these tests stay clear of 0xFF000001 to 0xFF000011, which name style pens.
class SequenceClips : public ClipTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the lines after it use ZTEnv and its module list.
        ClipTest::SetUp();
        // Cleared memory leaves the operations that are not set below at null.
        // FrameDataAndRefusedTransfers counts on that for readFrameData and beginIO and fills them
        // in later.
        auto *m = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
        AddName(&m->node, "Raw");
        m->extensions = static_cast<uint32_t *>(AllocMemoryZT(4, 0));
        m->extensions[0] = 0x72617700;
        m->extCount = 1;
        m->open = rawOpen, m->close = rawClose, m->create = rawCreate;
        m->readFrame = rawRead, m->writeFrame = rawWrite, m->probe = rawProbe;
        m->importProperties = rawBits, m->exportProperties = rawExportBits;
        // Ahead of the built-in modules: the image-file module reads camera raw files too.
        AddHead(&ZTEnv->formatModuleList, &m->node);
        module = m;
    }
    void frame(const std::string &name, uint32_t word) {
        std::string bytes = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
        folder.write(name, bytes);
    }
    ZTFormatDesc *module = nullptr;
};

// The files are created out of order and start at 2, so the test shows that clip frames follow the
// numbers in the names: frame 0 is f0002 and frame 2 is f0004.
TEST_F(SequenceClips, DiscoveredSequencesReadFrameFiles) {
    frame("f0002.raw", 0xFF0A0B02);
    frame("f0004.raw", 0xFF0A0B04);
    frame("f0003.raw", 0xFF0A0B03);
    std::string opened = folder / "f0003.raw";
    ZTClip *clip = OpenClipZT(opened.c_str(), ZTOC_NoSequenceDialog, 1ul, TagDone);
    ASSERT_NE(clip, nullptr) << GetErrorZT();
    EXPECT_EQ(clip->format, module);
    EXPECT_EQ(clip->sourceFrames, 3);
    EXPECT_EQ(clip->frameCount, 3);
    EXPECT_EQ(std::string(clip->fileSpec), folder / "f[####].raw");
    ASSERT_NE(clip->seqNumbers, nullptr);
    EXPECT_EQ(clip->seqNumbers[0], 2);
    EXPECT_EQ(clip->seqNumbers[2], 4);
    EXPECT_EQ(clip->frameRate, 30.0);
    EXPECT_EQ(clip->pixelAspect, 1.0);
    BeginClipIOZT(clip, TagDone);
    EXPECT_EQ(pixel(readFrame(clip, 1), 0, 0), 0xFF0A0B03u);
    // Column 5 of row 3 is the last pixel of the 6 x 4 frame, so the whole bitmap must have been
    // filled.
    EXPECT_EQ(pixel(readFrame(clip, 2), 5, 3), 0xFF0A0B04u);
    EXPECT_STREQ(clip->fileSpec, (folder / "f[####].raw").c_str());  // restored after each read
    // A missing frame file fails and fills.
    std::filesystem::remove(folder / "f0004.raw");
    // The result starts at 1 so that the 0 expected below must have been written by the failed
    // read.
    int result = 1;
    EXPECT_EQ(pixel(readFrame(clip, 2, &result), 0, 0), 0xFF000000u);
    EXPECT_EQ(result, 0);
    EndClipIOZT(clip, TagDone);

    // Reopening keeps the settings and the template.
    CloseClipZT(clip);
    // The setting is changed while the clip is closed; opening the same clip again must not put it
    // back to a default.
    clip->alphaMode = 1;
    ASSERT_EQ(OpenClipZT(clip, TagDone), 1);
    EXPECT_EQ(clip->alphaMode, 1);
    EXPECT_EQ(std::string(clip->fileSpec), folder / "f[####].raw");
    EXPECT_EQ(clip->sourceFrames, 3);
    EXPECT_EQ(OpenClipZT(clip, TagDone), 1);  // already open
    CloseClipZT(clip);
    FreeClipZT(clip);
}

TEST_F(SequenceClips, TheSequenceDialogCanCancel) {
    frame("g01.raw", 1);
    frame("g02.raw", 2);
    std::string opened = folder / "g01.raw";
    // Without ZTOC_NoSequenceDialog, finding g02 beside g01 brings up the question, which ends
    // here as cancelled. ZTOC_SingleFrame avoids it and ignores the second file.
    EXPECT_EQ(OpenClipZT(opened.c_str(), TagDone), nullptr);
    EXPECT_EQ(GetErrorZT(), ZTERR_Cancelled);
    ZTClip *single = OpenClipZT(opened.c_str(), ZTOC_SingleFrame, 1ul, TagDone);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->sourceFrames, 1);
    FreeClipZT(single);
}

TEST_F(SequenceClips, FramesAreWrittenToTheirOwnFiles) {
    ZTClip *clip = NewClipZT();
    clip->format = module;
    clip->fileSpec = MakeFileSpecZT((folder / "out[###].raw").c_str());
    clip->frameCount = 3;
    // Numbering starts at 10 and the template has three digits, so frames 0, 1 and 2 go to out010,
    // out011 and out012.
    clip->seqFirst = 10;
    ASSERT_EQ(CreateClipZT(clip, 0), 1);
    BeginClipIOZT(clip, TagDone);
    for (int i = 0; i < 3; ++i) {
        ZTTimeValue time{double(i), clip->frameRate};
        EXPECT_EQ(AddFrameZT(clip, solid(2, 2, 0xFF0A0000u | uint32_t(i)), &time, nullptr, TagDone), 1);
    }
    // The length of 4 is needed because the expected bytes include a zero. They are the first
    // pixel of frame 1.
    EXPECT_EQ(readAll(folder / "out011.raw"), std::string("\xFF\x0A\x00\x01", 4));
    // A nonzero user value keeps frame files that are already there.
    ZTTimeValue one{1.0, clip->frameRate};
    EXPECT_EQ(AddFrameZT(clip, solid(2, 2, 0xFF0000AA), &one, nullptr, ZTFR_UserValue, 1ul, TagDone), 1);
    EXPECT_EQ(readAll(folder / "out011.raw"), std::string("\xFF\x0A\x00\x01", 4));
    // Writing into a bitmap instead, or through the caller's writer.
    ZTBitmap *copy = bitmap(2, 2);
    EXPECT_EQ(AddFrameZT(clip, solid(2, 2, 0xFF123456), &one, nullptr, ZTFR_CopyTo, (unsigned long)copy, TagDone), 1);
    EXPECT_EQ(pixel(copy, 1, 1), 0xFF123456u);
    // The writer is a plain function pointer, so its lambda can capture nothing; a static variable
    // carries the result out.
    static long written = -1;
    ZTFrameWriter writer = [](ZTClip *, ZTBitmap *, long index, ZTRectT<long> *, unsigned long user) {
        written = index * 100 + long(user);
        return 1;
    };
    ZTTimeValue four{4.0, clip->frameRate};
    // Time 4 with a frame step of 2 gives index 2, and the user value is 7, so the writer records
    // 2 x 100 + 7 = 207.
    EXPECT_EQ(AddFrameZT(clip, copy, &four, nullptr, ZTFR_Writer, (unsigned long)writer, ZTFR_UserValue, 7ul,
                         ZTFR_FrameStep, 2ul, TagDone),
              1);
    EXPECT_EQ(written, 207);
    EndClipIOZT(clip, TagDone);
    EXPECT_EQ(AddFrameZT(clip, copy, &one, nullptr, TagDone), 0);  // outside the bracket
    CloseClipZT(clip);
    FreeClipZT(clip);
}

TEST_F(SequenceClips, StreamsOpenAsClipsOfTheirOwn) {
    frame("movie.raw", 0xFF00FF00);
    std::string path = folder / "movie.raw";
    ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_Stream, 2ul, TagDone);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->streamIndex, 2);
    // Size and depth come from the stream and not from the file: 12 is 6 x 2, and the depth is 24
    // where rawOpen gave the clip 32.
    EXPECT_EQ(clip->width, 12);
    EXPECT_EQ(clip->depth, 24);
    // The cast picks the overload that takes a path; a bare nullptr would fit the one taking a
    // clip as well. The source is then the clip passed with ZTOC_Clip.
    ZTClip *first = OpenClipZT(static_cast<char *>(nullptr), ZTOC_Clip, (unsigned long)clip, ZTOC_Stream, 1ul, TagDone);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 6);
    EXPECT_EQ(first->streamIndex, 1);
    EXPECT_NE(first->moduleData, nullptr);  // state of its own
    // rawOpen lists two streams, so 3 is the first number that does not exist.
    EXPECT_EQ(OpenClipZT(static_cast<char *>(nullptr), ZTOC_Clip, (unsigned long)clip, ZTOC_Stream, 3ul, TagDone), nullptr);
    CloseClipZT(first);
    FreeClipZT(first);
    CloseClipZT(clip);
    FreeClipZT(clip);
}

}  // namespace

namespace {

int refuse(ZTClip *, int) { return 0; }
int frameData(ZTClip *, long index, unsigned long kind, void *buffer, long size) {
    if (size < 8) return 0;
    // Index and kind are packed into one number so that the test can see both: index 0 with kind 4
    // gives 4, while index 1 would give 14.
    long answer = index * 10 + long(kind);
    // The buffer has no type, so the value is copied as bytes. Eight is the size of long here, and
    // smaller buffers are refused above.
    std::memcpy(buffer, &answer, 8);
    return 1;
}

TEST_F(SequenceClips, FrameDataAndRefusedTransfers) {
    frame("d0001.raw", 0xFF0A0B01);
    frame("d0002.raw", 0xFF0A0B02);
    std::string path = folder / "d0001.raw";
    ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_NoSequenceDialog, 1ul, TagDone);
    ASSERT_NE(clip, nullptr);
    long answer = 0;
    ZTTimeValue second{1.0, clip->frameRate};
    EXPECT_EQ(GetFrameDataZT(clip, &second, 4, &answer, 8), 0);  // outside a transfer
    BeginClipIOZT(clip, TagDone);
    EXPECT_EQ(GetFrameDataZT(clip, &second, 4, &answer, 8), 0);  // no such kind, no operation
    // Both are needed: the clip must announce the kind and the module must have the operation.
    clip->frameDataKinds = 4;
    module->readFrameData = frameData;
    ASSERT_EQ(GetFrameDataZT(clip, &second, 4, &answer, 8), 1);
    EXPECT_EQ(answer, 4);  // a sequence's module is asked for index 0 of the frame's own file
    // Two files give frames 0 and 1, so 2 lies just past the end.
    ZTTimeValue late{2.0, clip->frameRate};
    EXPECT_EQ(GetFrameDataZT(clip, &late, 4, &answer, 8), 0);
    EndClipIOZT(clip, TagDone);

    module->beginIO = refuse;
    EXPECT_EQ(BeginClipIOZT(clip, TagDone), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_ModuleFailed);
    // A refused begin must leave the clip outside a transfer, so no end call follows it.
    EXPECT_EQ(clip->flags & ZTCF_InIO, 0u);
    module->beginIO = nullptr;
    FreeClipZT(clip);
}

// A pattern needs exactly one number field. A # stands for four digits, so ## gives eight, while a
// %04d or %3d gives as many as its width. Two fields, ###, a %d without width and a width of 12
// are refused.
TEST(SequencePatterns, TypedPatternsBecomeTemplates) {
    struct Case {
        const char *pattern, *templ;  // null: no pattern
    } cases[] = {{"take[####].ei", "take[####].ei"}, {"take%04d.ei", "take[####].ei"},
                 {"dir/f%3d.png", "dir/f[###].png"}, {"frame.#.png", "frame.[####].png"},
                 {"frame.##.png", "frame.[########].png"}, {"a%04d_%04d.ei", nullptr},
                 {"a#b#.png", nullptr}, {"frame.###.png", nullptr}, {"plain.png", nullptr},
                 {"f%d.png", nullptr}, {"f%12d.png", nullptr}};
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(SequencePatternToTemplateZT(c.pattern, out, sizeof out), c.templ ? 1 : 0) << c.pattern;
        if (c.templ) {
            EXPECT_STREQ(out, c.templ) << c.pattern;
        }
    }
    char tiny[8];
    // The template take[####].ei has 13 characters and needs 14 bytes with its terminator, so a
    // buffer of 8 must be refused.
    EXPECT_EQ(SequencePatternToTemplateZT("take%04d.ei", tiny, sizeof tiny), 0);  // does not fit
}

TEST(ErrorTexts, EveryCodeHasWords) {
    // 999 is passed as a bare number and not by a ZTERR name; it too must yield text longer than
    // three characters.
    for (unsigned long code : {(unsigned long)ZTERR_NotFound, (unsigned long)ZTERR_BadFormat, 999ul})
        EXPECT_GT(std::strlen(ErrorTextZT(code)), 3u) << code;
    EXPECT_STREQ(ErrorTextZT(ZTERR_NotFound), "no such file");
    EXPECT_STRNE(ErrorTextZT(ZTERR_NotFound), ErrorTextZT(ZTERR_BadFormat));
}

}  // namespace
