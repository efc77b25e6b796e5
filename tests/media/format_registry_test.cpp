// The format module registry, clip records, clip options and scratch names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "media/clip_support.h"
#include "media/options_blocks.h"
#include "media/scratch_folder.h"

namespace {

using zt::test::ClipTest;

// A probe that claims any file, whatever its name and type words. It lets a test see whether the
// registry really stops at an earlier module, since this one never turns a file down.
int acceptEverything(ZTFormatDesc *, const char *, unsigned long, unsigned long, unsigned long) { return 1; }
// Import bits that make a module a candidate for new clips. NewClipsTakeTheLastDefaultModule gives
// them to two added modules at once.
unsigned long defaultBits(ZTFormatDesc *) { return ZTFP_Default | ZTFP_Read; }
unsigned long sequenceBits(ZTFormatDesc *, ZTClip *) { return ZTFP_Read | ZTFP_Write; }

// A module added to the list the way a module library would be.
ZTFormatDesc *addModule(const char *name, uint32_t extensionWord) {
    // The cleared block leaves the callbacks null and the counts at zero, so each test sets just
    // the members it needs.
    auto *m = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
    AddName(&m->node, name);
    // A word of 0 leaves the module with no extension list and a count of 0, for tests that assign
    // the module to a clip directly or look for defaults.
    if (extensionWord) {
        m->extensions = static_cast<uint32_t *>(AllocMemoryZT(4, 0));
        m->extensions[0] = extensionWord;
        m->extCount = 1;
    }
    // Appending matters: the seven built-in modules stay in front, so an added one sits at
    // position 7 or later and comes after them in a search in list order.
    AddTail(&ZTEnv->formatModuleList, &m->node);
    return m;
}

using FormatRegistry = ClipTest;

TEST_F(FormatRegistry, BuiltInModulesInOrderOnce) {
    InitAllFormatModulesZT(nullptr);  // a second call adds nothing
    // The movie modules come first: AVI, then QuickTime (the movie layer started).
    ASSERT_EQ(List_Entries(&ZTEnv->formatModuleList), 7);
    // The list hands back nodes. The cast works because the node sits at the very start of the
    // descriptor, so both share one address.
    auto *avi = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 0));
    auto *quickTime = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 1));
    auto *film = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 2));
    auto *frames = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 3));
    EXPECT_EQ(avi->fileType, ZTFourCC("VfW "));
    EXPECT_EQ(GetImportPropertiesZT(avi), 1870u);
    EXPECT_EQ(avi->extensions[0], 0x61766900u);
    EXPECT_EQ(quickTime->fileType, ZTFourCC("MooV"));
    EXPECT_EQ(quickTime->fileCreator, ZTFourCC("TVOD"));
    EXPECT_EQ(GetImportPropertiesZT(quickTime), 799u);
    for (ZTFormatDesc *m : {avi, quickTime}) {
        EXPECT_STRNE(m->node.name, "");
        EXPECT_EQ(m->maxWidth, 32767);
        EXPECT_EQ(m->typeCount, 1);
        // The type array holds one entry more than typeCount says: a code of four spaces follows
        // the last real type, so reading index 1 with a count of 1 stays in bounds.
        EXPECT_EQ(m->types[1], ZTFourCC("    "));
    }
    EXPECT_EQ(film->fileType, ZTFourCC("Film"));
    EXPECT_EQ(frames->fileType, ZTFourCC("EIDI"));
    EXPECT_EQ(frames->fileCreator, ZTFourCC("EIAD"));
    for (ZTFormatDesc *m : {film, frames}) {
        EXPECT_STRNE(m->node.name, "");
        EXPECT_EQ(m->maxWidth, 32767);
        EXPECT_EQ(m->maxHeight, 32767);
        EXPECT_EQ(GetImportPropertiesZT(m), 15u);
        EXPECT_EQ(m->typeCount, 1);
        EXPECT_EQ(m->types[1], ZTFourCC("    "));
    }
    EXPECT_EQ(film->extensions[0], 0x666C6D00u);
    EXPECT_EQ(frames->extensions[0], 0x65690000u);

    // The picture and memory modules close the list.
    auto *picture = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 4));
    auto *memory = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 5));
    EXPECT_EQ(picture->fileType, ZTFourCC("VPB "));
    EXPECT_EQ(picture->fileCreator, ZTFourCC("    "));
    ASSERT_EQ(picture->typeCount, 1);
    EXPECT_EQ(picture->types[0], ZTFourCC("VPB "));
    EXPECT_EQ(picture->types[1], ZTFourCC("    "));
    ASSERT_EQ(picture->extCount, 1);
    EXPECT_EQ(picture->extensions[0], 0x76706200u);
    EXPECT_EQ(GetImportPropertiesZT(picture), 12u);
    EXPECT_STREQ(memory->node.name, "Ram");
    EXPECT_EQ(memory->typeCount, 0);
    EXPECT_EQ(memory->extCount, 0);
    EXPECT_EQ(GetImportPropertiesZT(memory), 142u);
    // The memory module turns down even a file that carries the picture module's own type and
    // extension.
    EXPECT_EQ(memory->probe(memory, "x.vpb", 0, ZTFourCC("VPB "), 0x76706200), 0);
    for (ZTFormatDesc *m : {picture, memory}) {
        EXPECT_EQ(m->maxWidth, 32767);
        EXPECT_EQ(m->maxHeight, 32767);
        // The export callback is called here with a null clip, so these two modules must answer
        // without looking at the clip.
        EXPECT_EQ(m->exportProperties(m, nullptr), GetImportPropertiesZT(m));
    }
    // The image-file module comes last and takes the picture formats.
    auto *images = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 6));
    EXPECT_EQ(GetImportPropertiesZT(images), unsigned(ZTFP_Alpha | ZTFP_Read | ZTFP_Write));
    for (const char *name : {"a.png", "a.jpg", "a.jpeg", "a.tif", "a.tiff", "a.exr", "a.dpx", "a.tga", "a.bmp"})
        EXPECT_EQ(GetFormatModuleZT(name), images) << name;
    // A null module has no properties at all, so callers may pass on a failed lookup and read 0.
    EXPECT_EQ(GetImportPropertiesZT(nullptr), 0u);
    EXPECT_EQ(GetExportPropertiesZT(nullptr), 0u);
}

TEST_F(FormatRegistry, ModulesFoundByExtension) {
    // The paths cover the matching rules. Letter case is ignored (FLM), the whole extension must
    // match (eix is not ei), and a dot in a folder name does not count: "/x.flm/take" has no
    // extension and finds nothing.
    struct Case {
        const char *path;
        int module;  // list position, -1 none
    } cases[] = {{"/x/take.flm", 2}, {"/x/take.FLM", 2}, {"take.ei", 3}, {"/a.b/take.eix", -1},
                 {"/x/take.tif", 6}, {"/x/take.qqq", -1}, {"/x.flm/take", -1}, {"m.avi", 0}, {"m.MOV", 1},
                 {"m.mp4", 1}, {"m.m4v", 1}};
    for (const Case &c : cases) {
        ZTFormatDesc *found = GetFormatModuleZT(c.path);
        if (c.module < 0) {
            EXPECT_EQ(found, nullptr) << c.path;
            EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat) << c.path;
        } else {
            EXPECT_EQ(found, reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, c.module)))
                << c.path;
            // A hit must leave no error showing, even right after a miss: "take.eix" fails with
            // ZTERR_BadFormat and the next case, "take.tif", has to read 0.
            EXPECT_EQ(GetErrorZT(), 0u);
        }
    }
    // The extension is packed from the top byte down and padded with zeros: v, p and b are 0x76,
    // 0x70 and 0x62, which gives 0x76706200. A single e fills just the top byte, 0x65000000.
    EXPECT_EQ(ExtensionWordZT("a.vpb"), 0x76706200u);
    EXPECT_EQ(ExtensionWordZT("a.e"), 0x65000000u);
    EXPECT_EQ(ExtensionWordZT("noext"), 0u);
}

TEST_F(FormatRegistry, FirstRegisteredModuleWins) {
    // This module lists the same extension word as the film module and its probe accepts
    // everything, so for "a.flm" only the list order separates the two: position 2 comes before
    // position 7.
    ZTFormatDesc *later = addModule("Later", 0x666C6D00);
    later->probe = acceptEverything;
    EXPECT_EQ(GetFormatModuleZT("a.flm"),
              reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 2)));
    // The accept-all probe only answers for files nobody before it wants.
    EXPECT_EQ(GetFormatModuleZT("a.qqq"), later);
}

TEST_F(FormatRegistry, NewClipsTakeTheLastDefaultModule) {
    ZTClip *plain = NewClipZT();
    ASSERT_NE(plain, nullptr);
    // The AVI module is the one built-in default.
    ASSERT_NE(plain->format, nullptr);
    EXPECT_EQ(plain->format->fileType, ZTFourCC("VfW "));
    EXPECT_EQ(plain->seqStep, 1);
    EXPECT_EQ(plain->alphaPremultiplied, 1);
    EXPECT_EQ(plain->fillColour, 0xFF000000u);
    EXPECT_EQ(plain->lastFrame, -1);
    EXPECT_TRUE(List_Empty(&plain->streams));
    ZTFormatDesc *a = addModule("A", 0);
    ZTFormatDesc *b = addModule("B", 0);
    // The default bit is read when a clip is made, not when a module is added: the first clip got
    // the AVI module, and the next one gets B, the last of three modules that now carry the bit.
    a->importProperties = b->importProperties = defaultBits;
    ZTClip *clip = NewClipZT();
    EXPECT_EQ(clip->format, b);
    // Both clips are still alive here, and their ids must differ because scratch file names are
    // built from the id.
    EXPECT_NE(clip->clipId, plain->clipId);
    FreeClipZT(plain);
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, CreateChoosesTheModuleByExtension) {
    ZTClip *clip = NewClipZT();
    clip->format = nullptr;  // the extension chooses the module
    clip->fileSpec = MakeFileSpecZT((folder / "made.flm").c_str());
    clip->contents = 1;
    ASSERT_EQ(CreateClipZT(clip, 7), 1);
    EXPECT_EQ(clip->format->fileType, ZTFourCC("Film"));
    // The create flags are recorded on the clip just as they were passed in.
    EXPECT_EQ(clip->createFlags, 7u);
    // Masking with the two bits keeps the check independent of other flags that may be set on the
    // clip.
    EXPECT_EQ(clip->flags & (ZTCF_Created | ZTCF_Open), ZTCF_Created | ZTCF_Open);
    CloseClipZT(clip);
    FreeClipZT(clip);

    // Without an extension the default module (AVI) takes the clip.
    ZTClip *unknown = NewClipZT();
    // NewClipZT has already assigned a default module. It is cleared so that CreateClipZT has to
    // find one itself.
    unknown->format = nullptr;
    unknown->fileSpec = MakeFileSpecZT((folder / "noext").c_str());
    EXPECT_EQ(CreateClipZT(unknown, 0), 1);
    ASSERT_NE(unknown->format, nullptr);
    EXPECT_EQ(unknown->format->fileType, ZTFourCC("VfW "));
    CloseClipZT(unknown);
    FreeClipZT(unknown);
    EXPECT_EQ(CreateClipZT(nullptr, 0), 0);
}

TEST_F(FormatRegistry, ProxySizesAndModuleTags) {
    // In each case a value is sent as the width and the result compared. Mode 1 halves it (720 to
    // 360), mode 2 takes a third (240) and mode 4 an eighth (90). A width of 7 in mode 4 would
    // come out as 0 and is kept at 7. Mode 5 uses proxyWidth itself, or the full value while that
    // is 0.
    struct Case {
        int32_t proxyMode, proxyWidth;
        long value;
        // The recorded column is proxyWidth after the call. A zero is filled in with the reduced
        // width, but a value already there stays: with 50 set, mode 1 gives a width of 360 and
        // leaves 50.
        int32_t width, recorded;
    } cases[] = {
        {0, 0, 720, 720, 720}, {1, 0, 720, 360, 360}, {2, 0, 720, 240, 240}, {3, 0, -7, -1, -1},
        {4, 0, 720, 90, 90},   {4, 0, 7, 7, 7},       {5, 0, 720, 720, 720}, {5, 100, 720, 100, 100},
        {1, 50, 720, 360, 50},
    };
    for (const Case &c : cases) {
        ZTClip *clip = NewClipZT();
        // The mode and the proxy width must be on the clip before the width tag is handled,
        // because the reduction happens while the tag is applied.
        clip->proxyMode = c.proxyMode;
        clip->proxyWidth = c.proxyWidth;
        SetClipOptionsZT(clip, ZTCO_Width, (unsigned long)c.value, TagDone);
        EXPECT_EQ(clip->width, c.width) << c.proxyMode << " " << c.value;
        EXPECT_EQ(clip->proxyWidth, c.recorded) << c.proxyMode << " " << c.value;
        FreeClipZT(clip);
    }
    ZTClip *clip = NewClipZT();
    clip->proxyMode = 1;
    // Heights follow the same rule as widths: 486 halved is 243, and the empty proxyHeight takes
    // that value too.
    SetClipOptionsZT(clip, ZTCO_Height, 486ul, TagDone);
    EXPECT_EQ(clip->height, 243);
    EXPECT_EQ(clip->proxyHeight, 243);

    // Tag values are passed as unsigned long, so the double and the colour go by address and must
    // stay alive until the call returns.
    double aspect = 0.9;
    ZTFloatRGB matte{0.5, 0.25, 1.0, 1.0};
    // The block is attached while the clip still has its default module. The "EI" extension in the
    // same call then moves the clip to another module, which is what makes the block invalid.
    clip->options = zt::media::makeOptionsBlock("abcd", 4);
    SetClipOptionsZT(clip, ZTCO_PixelAspect, (unsigned long)&aspect, ZTCO_MatteColour, (unsigned long)&matte,
                     ZTCO_AlphaMode, 2ul, ZTCO_Extension, (unsigned long)"EI", TagDone);
    EXPECT_EQ(clip->pixelAspect, 0.9);
    EXPECT_EQ(clip->matteColour.green, 0.25);
    EXPECT_EQ(clip->alphaMode, 2);
    ASSERT_NE(clip->format, nullptr);
    EXPECT_EQ(clip->format->fileType, ZTFourCC("EIDI"));
    EXPECT_EQ(clip->options, nullptr);  // options of another module are dropped
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, PulldownRatesAndCounts) {
    // Pulldown turns each five source frames into four, and the phase decides how many of an
    // incomplete last group survive. Nine frames are a group of 5 and a rest of 4: phase 1 gives 4
    // + 3 = 7, phase 4 gives 4 + 4 = 8. Phase 0 changes nothing.
    struct Case {
        int32_t phase, sourceFrames, frameCount;
    } cases[] = {{1, 10, 8}, {1, 9, 7}, {2, 8, 6}, {3, 7, 5}, {4, 9, 8}, {5, 4, 4}, {0, 9, 9}};
    for (const Case &c : cases) {
        ZTClip *clip = NewClipZT();
        clip->frameRate = clip->fileRate = clip->openRate = 29.97;
        clip->sourceFrames = clip->frameCount = c.sourceFrames;
        SetClipOptionsZT(clip, ZTCO_PullDown, (unsigned long)c.phase, TagDone);
        EXPECT_EQ(clip->frameCount, c.frameCount) << c.phase << " " << c.sourceFrames;
        if (c.phase) {
            // The played rate drops by the same four fifths, 29.97 * 0.8 = 23.976, while the rate
            // of the file stays as it was.
            EXPECT_NEAR(clip->frameRate, 23.976, 1e-9);
            EXPECT_NEAR(clip->fileRate, 29.97, 1e-9);
        }
        SetClipOptionsZT(clip, ZTCO_PullDown, 0ul, TagDone);  // undone back to the open rate
        EXPECT_NEAR(clip->frameRate, 29.97, 1e-9);
        // The count is worked out from sourceFrames and not from the reduced frameCount, so frames
        // lost to rounding come back when pulldown is switched off.
        EXPECT_EQ(clip->frameCount, c.sourceFrames);
        // With the rate given, the stored rate follows it.
        double film = 24.0;
        // A rate given in the same call is taken as the played rate, and the file rate is derived
        // from it the other way round: 24 * 5 / 4 = 30.
        SetClipOptionsZT(clip, ZTCO_FrameRate, (unsigned long)&film, ZTCO_PullDown, 1ul, TagDone);
        EXPECT_NEAR(clip->fileRate, 30.0, 1e-9);
        FreeClipZT(clip);
    }
}

TEST_F(FormatRegistry, ClonesAreDeepAndReplaceTheTargetsParts) {
    ZTClip *source = NewClipZT();
    source->fileSpec = MakeFileSpecZT("/a/b[####].ei");
    source->options = zt::media::makeOptionsBlock("xyz", 3);
    source->sourceFrames = source->frameCount = 3;
    // Twelve bytes are three 32-bit numbers, one for each source frame. The check of entry 2
    // further down shows that the copy reaches the last of them.
    source->seqNumbers = static_cast<int32_t *>(AllocMemoryZT(12, 0));
    source->seqNumbers[0] = 4, source->seqNumbers[1] = 5, source->seqNumbers[2] = 9;
    // Room for 32 runs of two 32-bit values each, of which one is used. The clone reports the same
    // capacity, so its own array has to be just as long.
    source->runs = static_cast<int32_t *>(AllocMemoryZT(8 * 32, ZTMEM_Clear));
    source->runs[0] = 0, source->runs[1] = 3;
    source->runCount = 1;
    source->runCapacity = 32;
    auto *stream = static_cast<ZTStreamNode *>(AllocMemoryZT(sizeof(ZTStreamNode), ZTMEM_Clear));
    stream->width = 64;
    AddName(&stream->node, "left eye");
    AddTail(&source->streams, &stream->node);
    source->moduleData = source;  // never copied

    ZTClip *target = NewClipZT();
    // The target starts with parts of its own, which the clone has to replace. They are smaller
    // than the source's, so copying into them in place would run past their end.
    target->runs = static_cast<int32_t *>(AllocMemoryZT(8, 0));
    target->seqNumbers = static_cast<int32_t *>(AllocMemoryZT(8, 0));
    target->fileSpec = MakeFileSpecZT("old");
    uint32_t targetId = target->clipId;
    ASSERT_EQ(CloneClipZT(source, target), target);
    // The target keeps its identity: the id is the one member checked here that does not come from
    // the source.
    EXPECT_EQ(target->clipId, targetId);
    EXPECT_EQ(target->moduleData, nullptr);
    EXPECT_STREQ(target->fileSpec, "/a/b[####].ei");
    EXPECT_NE(target->fileSpec, source->fileSpec);
    ASSERT_NE(target->options, source->options);
    EXPECT_EQ(0, std::memcmp(target->options->data, "xyz", 3));
    EXPECT_EQ(target->seqNumbers[2], 9);
    EXPECT_NE(target->runs, source->runs);
    EXPECT_EQ(target->runCapacity, 32);
    ASSERT_EQ(List_Entries(&target->streams), 1);
    // The stream list must hold new nodes. Shared nodes would be freed twice when both clips go.
    auto *copied = reinterpret_cast<ZTStreamNode *>(target->streams.head);
    EXPECT_NE(copied, stream);
    EXPECT_STREQ(copied->node.name, "left eye");
    EXPECT_EQ(copied->width, 64);

    // With no target the clone goes into a new clip, which gets an id of its own.
    ZTClip *fresh = CloneClipZT(source, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->clipId, source->clipId);
    // A clip cannot be cloned onto itself, since replacing the target's parts would destroy the
    // source while it is being read.
    EXPECT_EQ(CloneClipZT(source, source), nullptr);
    // The pointer was just a marker that must not be copied. It is cleared so that freeing the
    // clip does not meet it as real module data.
    source->moduleData = nullptr;
    FreeClipZT(source);
    FreeClipZT(target);
    FreeClipZT(fresh);
    FreeClipZT(nullptr);
}

// Stands in for a module's options dialog. The old block is dropped before the pointer is
// overwritten, or it would be lost.
void chooseOptions(ZTClip *clip) {
    zt::media::dropOptionsBlock(&clip->options);
    clip->options = zt::media::makeOptionsBlock("pick", 4);
}
// Changes the first byte in place, so a capital P shows that the conversion ran. It needs a block
// to be present.
void convertOptions(ZTClip *clip) { static_cast<char *>(clip->options->data)[0] = 'P'; }

TEST_F(FormatRegistry, OptionsDialogsAndByteOrder) {
    ZTFormatDesc *m = addModule("Dialogs", 0);
    m->optionsDialog = chooseOptions;
    ZTClip *clip = NewClipZT();
    clip->format = m;
    // After the dialog returns, the chosen block also becomes the module's default. It has to be a
    // copy, because the clip's own block can be dropped while the module stays in the list.
    ClipOptionsZT(clip);
    ASSERT_NE(m->defaultOptions, nullptr);
    EXPECT_EQ(0, std::memcmp(m->defaultOptions->data, "pick", 4));
    EXPECT_NE(m->defaultOptions, clip->options);
    ClipAudioOptionsZT(clip);  // no audio dialog: nothing happens
    EXPECT_EQ(clip->audioOptions, nullptr);

    // Without a conversion, blocks of more than one byte are dropped.
    clip->audioOptions = zt::media::makeOptionsBlock("a", 1);
    ClipConvertEndianOptionsZT(clip);
    EXPECT_EQ(clip->options, nullptr);
    EXPECT_NE(clip->audioOptions, nullptr);
    m->convertOptions = convertOptions;
    // The earlier block was dropped by the call without a conversion, so a new one is needed
    // before the callback can be seen at work.
    clip->options = zt::media::makeOptionsBlock("pick", 4);
    ClipConvertEndianOptionsZT(clip);
    EXPECT_EQ(static_cast<char *>(clip->options->data)[0], 'P');
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, DefaultNamesAndFileTypeRows) {
    ZTFormatDesc *sequence = addModule("Pictures", 0x76706200);
    sequence->exportProperties = sequenceBits;
    ZTClip *clip = NewClipZT();
    clip->format = nullptr;
    // The buffer starts with text in it, so an empty result shows that the function clears it when
    // the clip has no module.
    char name[64] = "junk";
    MakeDefaultClipNameZT(clip, "shot", name);
    EXPECT_STREQ(name, "");  // no module
    clip->format = sequence;
    MakeDefaultClipNameZT(clip, "shot", name);
    // The extension letters come from the module's first extension word, and the bracketed marks
    // stand for the frame number of a numbered sequence.
    EXPECT_STREQ(name, "shot[#####].vpb");
    // The extension may be given with its dot. It also moves the clip to the frames module, whose
    // files are not numbered, so the next name has no brackets.
    SetClipOptionsZT(clip, ZTCO_Extension, (unsigned long)".ei", TagDone);
    MakeDefaultClipNameZT(clip, "shot", name);
    EXPECT_STREQ(name, "shot.ei");
    MakeDefaultClipNameZT(clip, nullptr, name);
    EXPECT_STREQ(name, ".ei");
    FreeClipZT(clip);

    // The row of nulls ends the table. A search that matches nothing must stop there and return
    // null.
    ZTFileTypeDescriptor table[] = {{"Tiff", "tif", ZTFourCC("TIFF")}, {"Frames", "ei", ZTFourCC("EIDI")},
                                    {nullptr, nullptr, 0}};
    // The result points at the row inside the caller's table, so it is valid only as long as that
    // table is.
    EXPECT_EQ(FindFileTypeDescZT(table, "/a/b.EI"), &table[1]);
    EXPECT_EQ(FindFileTypeDescZT(table, "/a/b.png"), nullptr);
    EXPECT_EQ(FindFileTypeDescZT(table, "/a.tif/b"), nullptr);
}

TEST_F(FormatRegistry, ScratchNamesAndTheirFolder) {
    const std::string mine = "ZTScratch/" + std::to_string(getpid()) + "/";
    // The name is four digits of clip id, then six digits of the number without its sign, with a
    // dot before the last two: 12 and -5 give 0012, 0000 and 05. The last argument picks the final
    // letter, V for 0 and A for 1.
    char *name = Make_TempName(12, -5, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), folder / (mine + "00120000.05V"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / mine));
    // Longer ids keep just their last four digits: 123456 becomes 3456. Clips whose ids differ by
    // a multiple of 10000 therefore share names.
    EXPECT_EQ(std::string(Make_TempName(123456, -987654, 1)), folder / (mine + "34569876.54A"));
    // Numbers run from -1 to -999999. Zero and positive ones are refused, and so is -1000000,
    // which needs a seventh digit.
    EXPECT_EQ(Make_TempName(1, 0, 0), nullptr);
    EXPECT_EQ(Make_TempName(1, 5, 0), nullptr);
    EXPECT_EQ(Make_TempName(1, -1000000, 0), nullptr);
    // Nobody else may enter the folders.
    for (const std::string &made : {folder / "ZTScratch", folder / mine}) {
        struct stat st {};
        ASSERT_EQ(lstat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    folder.write(mine + "leftover", "x");
}

// The folders another process (or another user) could have left where the
// scratch folder goes; each must be refused, never used.
TEST_F(FormatRegistry, ScratchFoldersOthersCanReachAreRefused) {
    struct Case {
        const char *what;
        // Lambdas without captures convert to this plain function pointer. The top path arrives
        // with a slash at its end.
        void (*plant)(const std::string &top, const std::string &decoy);
    };
    const Case cases[] = {
        {"a folder everyone may write to",
         [](const std::string &top, const std::string &) {
             ASSERT_EQ(mkdir(top.c_str(), 0777), 0);
             // The mode given to mkdir is cut down by the process's umask, so chmod is needed to
             // really open the folder to everyone.
             ASSERT_EQ(chmod(top.c_str(), 0777), 0);
         }},
        {"a link to another folder",
         [](const std::string &top, const std::string &decoy) {
             ASSERT_EQ(mkdir(decoy.c_str(), 0700), 0);
             // The slash is removed because a link cannot be created under a name that ends in
             // one. The decoy itself is private, so only the link can be the reason for the
             // refusal.
             ASSERT_EQ(symlink(decoy.c_str(), top.substr(0, top.size() - 1).c_str()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own base folder, so nothing planted by one case is there for the
        // next.
        zt::test::TempFolder base;
        SetScratchDirZT(base.path().c_str());
        c.plant(base / "ZTScratch/", base / "decoy");
        EXPECT_EQ(Make_TempName(1, -1, 0), nullptr);
        EXPECT_EQ(ZTEnv->errorCode, unsigned(ZTERR_AccessDenied));
        // The first case makes no decoy. In the second it must still be empty, which shows that
        // nothing was created through the link.
        EXPECT_TRUE(!std::filesystem::exists(base / "decoy") || std::filesystem::is_empty(base / "decoy"));
    }
    // A folder of this process's id inside a private "ZTScratch/" was left by an
    // ended process that had the id: it is emptied and made private again.
    zt::test::TempFolder base;
    SetScratchDirZT(base.path().c_str());
    ASSERT_EQ(mkdir((base / "ZTScratch").c_str(), 0700), 0);
    const std::string mine = base / ("ZTScratch/" + std::to_string(getpid()));
    std::string old = base.write("ZTScratch/" + std::to_string(getpid()) + "/00010000.01V", "old");
    ASSERT_EQ(chmod(mine.c_str(), 0777), 0);
    ASSERT_NE(Make_TempName(1, -1, 0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(old));
    struct stat st {};
    ASSERT_EQ(lstat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The local base folder is deleted when this function returns, before the fixture is torn
    // down, so the library is pointed back at the fixture's folder.
    SetScratchDirZT(folder.path().c_str());
}

TEST_F(FormatRegistry, ScratchFramesAreNeverWrittenThroughALink) {
    ZTClip *clip = NewClipZT();
    ASSERT_NE(clip, nullptr);
    clip->width = 4;
    clip->height = 2;
    ZTBitmap *frame = solid(4, 2, 0xFF102030);
    // A link planted where the first scratch frame goes, aiming at a file that must survive.
    std::string victim = folder.write("victim", "precious");
    // This is the name writeScratchFrame will use for the same clip and number, which is why the
    // link can be planted in advance.
    std::string name = Make_TempName(clip->clipId, -1, 0);
    ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    EXPECT_FALSE(zt::media::writeScratchFrame(clip, -1, frame));
    EXPECT_EQ(zt::test::readAll(victim), "precious");
    // Once the name is free, the frame is written owner-only and rewritten in place of itself.
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_TRUE(zt::media::writeScratchFrame(clip, -1, frame));
    ASSERT_TRUE(zt::media::writeScratchFrame(clip, -1, frame));
    struct stat st {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file holds bare pixels, 4 * 2 * 4 = 32 bytes. The size also shows that the second write
    // replaced the first and was not appended, which would give 64.
    EXPECT_EQ(st.st_size, 32);
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, ALostScratchFrameIsReportedNotFilled) {
    ZTClip *clip = NewClipZT();
    ASSERT_NE(clip, nullptr);
    clip->width = 4;
    clip->height = 2;
    ZTBitmap *frame = solid(4, 2, 0xFF102030), *back = bitmap(4, 2);
    // Never written: shown in the fill colour, as a new frame is.
    EXPECT_EQ(zt::media::readScratchFrame(clip, -2, back), zt::media::ScratchRead::NotWritten);
    ASSERT_TRUE(zt::media::writeScratchFrame(clip, -1, frame));
    ASSERT_EQ(zt::media::readScratchFrame(clip, -1, back), zt::media::ScratchRead::Read);
    EXPECT_TRUE(samePixels(frame, back));
    std::string name = Make_TempName(clip->clipId, -1, 0);
    // Twenty of the 32 bytes remain. A partly readable frame must be reported as failed and not
    // shown with a gap.
    ASSERT_EQ(truncate(name.c_str(), 20), 0);
    EXPECT_EQ(zt::media::readScratchFrame(clip, -1, back), zt::media::ScratchRead::Failed);
    ASSERT_EQ(unlink(name.c_str()), 0);
    // The file is missing here just as for frame -2, yet the answer differs, because this frame
    // was written once and its pixels are lost.
    EXPECT_EQ(zt::media::readScratchFrame(clip, -1, back), zt::media::ScratchRead::Failed);
    FreeClipZT(clip);
}

TEST(FormatRegistryLifecycle, CleanUpRemovesTheScratchFolder) {
    zt::test::TempFolder folder;
    // These tests start and end the library themselves, so they do not use the fixture.
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    InitFormatModulesZT(nullptr);
    SetScratchDirZT(folder.path().c_str());
    std::string name = Make_TempName(1, -1, 0);
    ASSERT_FALSE(name.empty());
    // The helper takes a path relative to the folder, so the folder's own path is cut off the
    // front of the full name.
    folder.write(name.substr(folder.path().size()), "frame");
    CleanUpZT();
    EXPECT_FALSE(std::filesystem::exists(folder / "ZTScratch"));
    EXPECT_TRUE(std::filesystem::exists(folder.path()));
}

// Two instances of a program share the scratch folder: each keeps its own frames
// and the first to end leaves the other's alone; leftovers of ended ones go.
TEST(FormatRegistryLifecycle, ProcessesKeepTheirOwnScratchFrames) {
    zt::test::TempFolder folder;
    // A process that ended without cleaning up: ids stop far below 999999999.
    std::string stale = folder.write("ZTScratch/999999999/00000000.01V", "old");
    // The helper made the parent folder with ordinary permissions. It must be private, or the
    // library would refuse it and the stale folder would never be looked at.
    chmod((folder / "ZTScratch").c_str(), 0700);
    // Two pipes keep the processes in step: the child reports on the first that its frame exists,
    // and waits on the second until the parent has cleaned up.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The fork comes before the library is started, so each process has its own library state and
    // its own process id in the path.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The exit status tells the parent what went wrong: 1 for a failed start or a wrong
        // folder, 2 for a broken pipe, 0 for success.
        int status = 1;
        if (InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) {
            SetScratchDirZT(folder.path().c_str());
            char *name = Make_TempName(0, -1, 0);
            if (name && std::filesystem::path(name).parent_path().filename() == std::to_string(getpid())) {
                std::ofstream(name) << "child";
                status = 0;
            }
            char byte = 0;
            if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) status = 2;
            CleanUpZT();
        }
        // Leaves at once, without running destructors. The child has a copy of the TempFolder
        // object, whose destructor must not delete the folder the parent is still using.
        _exit(status);
    }
    char byte = 0;
    // Blocks until the child has written its frame, so the checks below cannot run too early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const std::string childFrame = folder / ("ZTScratch/" + std::to_string(child) + "/00000000.01V");
    EXPECT_TRUE(std::filesystem::exists(childFrame));
    EXPECT_FALSE(std::filesystem::exists(stale));  // removed when the child started using the folder

    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    SetScratchDirZT(folder.path().c_str());
    std::string mine = Make_TempName(0, -1, 0);  // the same clip id and number as the child's
    std::ofstream(mine) << "parent";
    CleanUpZT();
    EXPECT_EQ(zt::test::readAll(childFrame), "child");  // our clean-up left the running child's frame
    // Only now may the child clean up. Had it been released earlier, its frame could be gone
    // before the check above.
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "ZTScratch"));  // the last to end removed it
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
