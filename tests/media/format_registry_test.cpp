// The format module registry, clip records, clip options and scratch names.
#include <gtest/gtest.h>

#include <filesystem>

#include "media/clip_support.h"
#include "media/options_blocks.h"

namespace {

using zt::test::ClipTest;

int acceptEverything(ZTFormatDesc *, char *, unsigned long, unsigned long, unsigned long) { return 1; }
unsigned long defaultBits(ZTFormatDesc *) { return ZTFP_Default | ZTFP_Read; }
unsigned long sequenceBits(ZTFormatDesc *, ZTClip *) { return ZTFP_Read | ZTFP_Write; }

// A module added to the list the way a module library would be.
ZTFormatDesc *addModule(const char *name, uint32_t extensionWord) {
    auto *m = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
    AddName(&m->node, name);
    if (extensionWord) {
        m->extensions = static_cast<uint32_t *>(AllocMemoryZT(4, 0));
        m->extensions[0] = extensionWord;
        m->extCount = 1;
    }
    AddTail(&ZTEnv->formatModuleList, &m->node);
    return m;
}

using FormatRegistry = ClipTest;

TEST_F(FormatRegistry, BuiltInModulesInOrderOnce) {
    InitAllFormatModulesZT(nullptr);  // a second call adds nothing
    ASSERT_EQ(List_Entries(&ZTEnv->formatModuleList), 3);
    auto *film = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 0));
    auto *frames = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 1));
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
    // The image-file module comes last and takes the picture formats.
    auto *images = reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 2));
    EXPECT_EQ(GetImportPropertiesZT(images), unsigned(ZTFP_Alpha | ZTFP_Read | ZTFP_Write));
    for (const char *name : {"a.png", "a.jpg", "a.jpeg", "a.tif", "a.tiff", "a.exr", "a.dpx", "a.tga", "a.bmp"})
        EXPECT_EQ(GetFormatModuleZT(const_cast<char *>(name)), images) << name;
    EXPECT_EQ(GetImportPropertiesZT(nullptr), 0u);
    EXPECT_EQ(GetExportPropertiesZT(nullptr), 0u);
}

TEST_F(FormatRegistry, ModulesFoundByExtension) {
    struct Case {
        const char *path;
        int module;  // list position, -1 none
    } cases[] = {{"/x/take.flm", 0}, {"/x/take.FLM", 0}, {"take.ei", 1}, {"/a.b/take.eix", -1},
                 {"/x/take.tif", 2}, {"/x/take.qqq", -1}, {"/x.flm/take", -1}};
    for (const Case &c : cases) {
        ZTFormatDesc *found = GetFormatModuleZT(const_cast<char *>(c.path));
        if (c.module < 0) {
            EXPECT_EQ(found, nullptr) << c.path;
            EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat) << c.path;
        } else {
            EXPECT_EQ(found, reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, c.module)))
                << c.path;
            EXPECT_EQ(GetErrorZT(), 0u);
        }
    }
    EXPECT_EQ(ExtensionWordZT("a.vpb"), 0x76706200u);
    EXPECT_EQ(ExtensionWordZT("a.e"), 0x65000000u);
    EXPECT_EQ(ExtensionWordZT("noext"), 0u);
}

TEST_F(FormatRegistry, FirstRegisteredModuleWins) {
    ZTFormatDesc *later = addModule("Later", 0x666C6D00);
    later->probe = acceptEverything;
    EXPECT_EQ(GetFormatModuleZT(const_cast<char *>("a.flm")),
              reinterpret_cast<ZTFormatDesc *>(List_Entry(&ZTEnv->formatModuleList, 0)));
    // The accept-all probe only answers for files nobody before it wants.
    EXPECT_EQ(GetFormatModuleZT(const_cast<char *>("a.qqq")), later);
}

TEST_F(FormatRegistry, NewClipsTakeTheLastDefaultModule) {
    ZTClip *plain = NewClipZT();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->format, nullptr);  // neither built-in module is a default
    EXPECT_EQ(plain->seqStep, 1);
    EXPECT_EQ(plain->alphaPremultiplied, 1);
    EXPECT_EQ(plain->fillColour, 0xFF000000u);
    EXPECT_EQ(plain->lastFrame, -1);
    EXPECT_TRUE(List_Empty(&plain->streams));
    ZTFormatDesc *a = addModule("A", 0);
    ZTFormatDesc *b = addModule("B", 0);
    a->importProperties = b->importProperties = defaultBits;
    ZTClip *clip = NewClipZT();
    EXPECT_EQ(clip->format, b);
    EXPECT_NE(clip->clipId, plain->clipId);
    FreeClipZT(plain);
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, CreateChoosesTheModuleByExtension) {
    ZTClip *clip = NewClipZT();
    clip->fileSpec = MakeFileSpecZT((folder / "made.flm").c_str());
    clip->contents = 1;
    ASSERT_EQ(CreateClipZT(clip, 7), 1);
    EXPECT_EQ(clip->format->fileType, ZTFourCC("Film"));
    EXPECT_EQ(clip->createFlags, 7u);
    EXPECT_EQ(clip->flags & (ZTCF_Created | ZTCF_Open), ZTCF_Created | ZTCF_Open);
    CloseClipZT(clip);
    FreeClipZT(clip);

    ZTClip *unknown = NewClipZT();
    unknown->fileSpec = MakeFileSpecZT((folder / "noext").c_str());
    EXPECT_EQ(CreateClipZT(unknown, 0), 0);
    EXPECT_EQ(unknown->format, nullptr);
    FreeClipZT(unknown);
    EXPECT_EQ(CreateClipZT(nullptr, 0), 0);
}

TEST_F(FormatRegistry, ProxySizesAndModuleTags) {
    struct Case {
        int32_t proxyMode, proxyWidth;
        long value;
        int32_t width, recorded;
    } cases[] = {
        {0, 0, 720, 720, 720}, {1, 0, 720, 360, 360}, {2, 0, 720, 240, 240}, {3, 0, -7, -1, -1},
        {4, 0, 720, 90, 90},   {4, 0, 7, 7, 7},       {5, 0, 720, 720, 720}, {5, 100, 720, 100, 100},
        {1, 50, 720, 360, 50},
    };
    for (const Case &c : cases) {
        ZTClip *clip = NewClipZT();
        clip->proxyMode = c.proxyMode;
        clip->proxyWidth = c.proxyWidth;
        SetClipOptionsZT(clip, ZTCO_Width, (unsigned long)c.value, TagDone);
        EXPECT_EQ(clip->width, c.width) << c.proxyMode << " " << c.value;
        EXPECT_EQ(clip->proxyWidth, c.recorded) << c.proxyMode << " " << c.value;
        FreeClipZT(clip);
    }
    ZTClip *clip = NewClipZT();
    clip->proxyMode = 1;
    SetClipOptionsZT(clip, ZTCO_Height, 486ul, TagDone);
    EXPECT_EQ(clip->height, 243);
    EXPECT_EQ(clip->proxyHeight, 243);

    double aspect = 0.9;
    ZTFloatRGB matte{0.5, 0.25, 1.0, 1.0};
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
            EXPECT_NEAR(clip->frameRate, 23.976, 1e-9);
            EXPECT_NEAR(clip->fileRate, 29.97, 1e-9);
        }
        SetClipOptionsZT(clip, ZTCO_PullDown, 0ul, TagDone);  // undone back to the open rate
        EXPECT_NEAR(clip->frameRate, 29.97, 1e-9);
        EXPECT_EQ(clip->frameCount, c.sourceFrames);
        // With the rate given, the stored rate follows it.
        double film = 24.0;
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
    source->seqNumbers = static_cast<int32_t *>(AllocMemoryZT(12, 0));
    source->seqNumbers[0] = 4, source->seqNumbers[1] = 5, source->seqNumbers[2] = 9;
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
    target->runs = static_cast<int32_t *>(AllocMemoryZT(8, 0));
    target->seqNumbers = static_cast<int32_t *>(AllocMemoryZT(8, 0));
    target->fileSpec = MakeFileSpecZT("old");
    uint32_t targetId = target->clipId;
    ASSERT_EQ(CloneClipZT(source, target), target);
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
    auto *copied = reinterpret_cast<ZTStreamNode *>(target->streams.head);
    EXPECT_NE(copied, stream);
    EXPECT_STREQ(copied->node.name, "left eye");
    EXPECT_EQ(copied->width, 64);

    ZTClip *fresh = CloneClipZT(source, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->clipId, source->clipId);
    EXPECT_EQ(CloneClipZT(source, source), nullptr);
    source->moduleData = nullptr;
    FreeClipZT(source);
    FreeClipZT(target);
    FreeClipZT(fresh);
    FreeClipZT(nullptr);
}

void chooseOptions(ZTClip *clip) {
    zt::media::dropOptionsBlock(&clip->options);
    clip->options = zt::media::makeOptionsBlock("pick", 4);
}
void convertOptions(ZTClip *clip) { static_cast<char *>(clip->options->data)[0] = 'P'; }

TEST_F(FormatRegistry, OptionsDialogsAndByteOrder) {
    ZTFormatDesc *m = addModule("Dialogs", 0);
    m->optionsDialog = chooseOptions;
    ZTClip *clip = NewClipZT();
    clip->format = m;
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
    clip->options = zt::media::makeOptionsBlock("pick", 4);
    ClipConvertEndianOptionsZT(clip);
    EXPECT_EQ(static_cast<char *>(clip->options->data)[0], 'P');
    FreeClipZT(clip);
}

TEST_F(FormatRegistry, DefaultNamesAndFileTypeRows) {
    ZTFormatDesc *sequence = addModule("Pictures", 0x76706200);
    sequence->exportProperties = sequenceBits;
    ZTClip *clip = NewClipZT();
    char name[64] = "junk";
    MakeDefaultClipNameZT(clip, const_cast<char *>("shot"), name);
    EXPECT_STREQ(name, "");  // no module
    clip->format = sequence;
    MakeDefaultClipNameZT(clip, const_cast<char *>("shot"), name);
    EXPECT_STREQ(name, "shot[#####].vpb");
    SetClipOptionsZT(clip, ZTCO_Extension, (unsigned long)".ei", TagDone);
    MakeDefaultClipNameZT(clip, const_cast<char *>("shot"), name);
    EXPECT_STREQ(name, "shot.ei");
    MakeDefaultClipNameZT(clip, nullptr, name);
    EXPECT_STREQ(name, ".ei");
    FreeClipZT(clip);

    ZTFileTypeDescriptor table[] = {{"Tiff", "tif", ZTFourCC("TIFF")}, {"Frames", "ei", ZTFourCC("EIDI")},
                                    {nullptr, nullptr, 0}};
    EXPECT_EQ(FindFileTypeDescZT(table, const_cast<char *>("/a/b.EI")), &table[1]);
    EXPECT_EQ(FindFileTypeDescZT(table, const_cast<char *>("/a/b.png")), nullptr);
    EXPECT_EQ(FindFileTypeDescZT(table, const_cast<char *>("/a.tif/b")), nullptr);
}

TEST_F(FormatRegistry, ScratchNamesAndTheirFolder) {
    char *name = Make_TempName(12, -5, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), folder / "ZTScratch/00120000.05V");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "ZTScratch"));
    EXPECT_EQ(std::string(Make_TempName(123456, -987654, 1)), folder / "ZTScratch/34569876.54A");
    EXPECT_EQ(Make_TempName(1, 0, 0), nullptr);
    EXPECT_EQ(Make_TempName(1, 5, 0), nullptr);
    EXPECT_EQ(Make_TempName(1, -1000000, 0), nullptr);
    folder.write("ZTScratch/leftover", "x");
}

TEST(FormatRegistryLifecycle, CleanUpRemovesTheScratchFolder) {
    zt::test::TempFolder folder;
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    InitFormatModulesZT(nullptr);
    SetScratchDirZT(const_cast<char *>(folder.path().c_str()));
    ASSERT_NE(Make_TempName(1, -1, 0), nullptr);
    folder.write("ZTScratch/00010000.01V", "frame");
    CleanUpZT();
    EXPECT_FALSE(std::filesystem::exists(folder / "ZTScratch"));
    EXPECT_TRUE(std::filesystem::exists(folder.path()));
}

}  // namespace
