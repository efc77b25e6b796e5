// File specs: taking paths apart, extensions, folders, stored specs and validation.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

using zt::test::readAll;
using zt::test::TempFolder;

// Each test gets its own TempFolder, and the strings built from dir must stay in named variables
// while a call holds their data() pointers.
class FileSpecs : public zt::test::LibraryTest {
protected:
    TempFolder dir;
};

// GetFileNameZT is not told the buffer size, so specs passed here have to fit in 512 bytes with
// their ending zero.
std::string nameOf(const char *spec) {
    char to[512];
    GetFileNameZT(spec, to);
    return to;
}

// The return value is checked with EXPECT rather than ASSERT, because ASSERT returns without a
// value and would not compile in a function that returns a string.
std::string pathOf(const char *spec) {
    char to[512];
    EXPECT_EQ(GetPathZT(spec, to), 1);
    return to;
}

// Takes an allocated spec, frees it and returns its text ("<null>" for null).
std::string take(char *spec) {
    // The text is copied before the spec is freed. A null spec also goes through FreeFileSpecZT,
    // which the tests expect to accept it.
    std::string text = spec ? spec : "<null>";
    FreeFileSpecZT(spec);
    return text;
}

TEST_F(FileSpecs, NameAndFolderParts) {
    // The folder part keeps its final "/", so "/a/b.tif" gives "b.tif" and "/a/". A spec without
    // any "/" comes back whole as both parts, so joining folder and name does not always rebuild
    // the spec.
    struct {
        const char *spec, *name, *folder;
    } rows[] = {
        {"/a/b.tif", "b.tif", "/a/"}, {"/a/", "", "/a/"}, {"b.tif", "b.tif", "b.tif"},
        {"/b.tif", "b.tif", "/"},     {"a/b/c", "c", "a/b/"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(nameOf(row.spec), row.name) << row.spec;
        EXPECT_EQ(pathOf(row.spec), row.folder) << row.spec;
    }
}

TEST_F(FileSpecs, MakingCopyingComparing) {
    char *spec = MakeFileSpecZT("/x/Y.tif");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(GetErrorZT(), 0u);
    char *copy = CopyFileSpecZT(spec);
    EXPECT_STREQ(copy, "/x/Y.tif");
    // The copy must be a separate allocation: it is shortened below while spec is still compared
    // with its full text, and both are freed.
    EXPECT_NE(copy, spec);
    // The result is 1 for a match, the reverse of strcmp, and letter case is ignored.
    EXPECT_EQ(FileSpecCompareZT(spec, "/X/y.TIF"), 1);
    EXPECT_EQ(FileSpecCompareZT(spec, "/X/y.TIFF"), 0);
    TruncateExtensionZT(copy);
    EXPECT_STREQ(copy, "/x/Y");
    // A second call finds no extension left and must change nothing.
    TruncateExtensionZT(copy);
    EXPECT_STREQ(copy, "/x/Y");
    char dos[64];
    FileSpecToDosZT(dos, spec);
    EXPECT_STREQ(dos, spec);
    // Both conversions work in place, and going there and back has to restore the text.
    ConvertDOStoPathZT(dos);
    ConvertPathtoDOSZT(dos);
    EXPECT_STREQ(dos, spec);
    FreeFileSpecZT(spec);
    FreeFileSpecZT(copy);
    FreeFileSpecZT(nullptr);
    EXPECT_EQ(MakeFileSpecZT(nullptr), nullptr);
}

TEST_F(FileSpecs, NewExtension) {
    // An existing extension is replaced only when its dot is near the end: "a.tiff" loses "tiff",
    // while "archive.backup" keeps its six letters and gains ".tif". With an empty new extension
    // the dot itself stays, giving "a.".
    struct {
        const char *spec, *extension, *result;
    } rows[] = {
        {"a.tiff", "tif", "a.tif"},
        {"archive.backup", "tif", "archive.backup.tif"},  // the dot is too far from the end
        {"shot", "tga", "shot.tga"},
        {"/x.y/ab", "tga", "/x.y/ab.tga"},  // a dot in a folder name is no extension
        {"a.b", "", "a."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(take(MakeNewFileSpecZT(row.spec, row.extension)),
                  row.result);
}

TEST_F(FileSpecs, ValidExtensionForAFileType) {
    ZTFileTypeDescriptor tif{"TIFF", "tif", ZTFourCC("TIFF")};
    // The check for an extension that is already right respects case, so "a.TIF" does not count as
    // "tif" and gets a second one. An empty spec becomes the bare ".tif".
    struct {
        const char *spec, *result;
    } rows[] = {{"a.tif", "a.tif"}, {"a.TIF", "a.TIF.tif"}, {"a", "a.tif"}, {"", ".tif"}};
    for (const auto &row : rows)
        EXPECT_EQ(take(MakeValidExtensionZT(row.spec, 0, &tif, 0, 0)), row.result);
    // Without a type descriptor there is no extension to enforce, so the text comes back
    // unchanged; a null spec gives null.
    EXPECT_EQ(take(MakeValidExtensionZT("a.x", 0, nullptr, 0, 0)), "a.x");
    EXPECT_EQ(MakeValidExtensionZT(nullptr, 0, &tif, 0, 0), nullptr);
}

TEST_F(FileSpecs, CreateAndDeleteFolders) {
    std::string a = dir / "a";
    EXPECT_TRUE(CreateDirZT(a.data()));
    EXPECT_TRUE(CreateDirZT(a.data()));  // already there
    // A null path counts as success here, and for DeleteDirZT below so do both null and the empty
    // string.
    EXPECT_EQ(CreateDirZT(nullptr), 1);
    std::string deep = dir / "missing/child";
    EXPECT_FALSE(CreateDirZT(deep.data()));  // parents are not made
    dir.write("file", "x");
    std::string file = dir / "file";
    EXPECT_FALSE(CreateDirZT(file.data()));  // a file is not a folder

    // Files at three depths and an empty folder make sure that deletion works through the whole
    // tree, since a folder can only be removed once it is empty.
    dir.write("a/1.txt", "1");
    dir.write("a/b/2.txt", "2");
    dir.write("a/b/c/3.txt", "3");
    dir.folder("a/b/c/empty");
    // A link inside the tree is removed, its target left alone.
    dir.write("outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "a/b/link");
    EXPECT_TRUE(DeleteDirZT(a.data()));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(readAll(dir / "outside/keep.txt"), "keep");

    // A link to a folder is not walked into.
    std::filesystem::create_directory_symlink(dir / "outside", dir / "alias");
    // The final "/" matters: with it, the system resolves the path to the link's target, so a
    // plain check of the path would see an ordinary folder and the files in "outside" would be at
    // risk.
    std::string alias = dir / "alias/";
    EXPECT_FALSE(DeleteDirZT(alias.data()));
    EXPECT_EQ(readAll(dir / "outside/keep.txt"), "keep");
    EXPECT_EQ(DeleteDirZT(nullptr), 1);
    EXPECT_EQ(DeleteDirZT(""), 1);
}

// The stored form: N big-endian, the text, a zero and a pad zero to an even N.
TEST_F(FileSpecs, StoredFormLayout) {
    // N counts the text, its zero and any pad. "C:/a.b" is 6 + 1 = 7, padded to 8, so 4 + 8 = 12
    // bytes are written; "C:/a.bc" is 7 + 1 = 8 and needs no pad; the empty path gives N = 2. The
    // literals are split after \x08 because the "C" would otherwise be read as another hex digit,
    // and the explicit lengths keep the embedded zeros.
    struct {
        const char *path;
        std::string bytes;
    } rows[] = {
        {"C:/a.b", std::string("\0\0\0\x08" "C:/a.b\0\0", 12)},
        {"C:/a.bc", std::string("\0\0\0\x08" "C:/a.bc\0", 12)},
        {"", std::string("\0\0\0\x02\0\0", 6)},
    };
    for (const auto &row : rows) {
        unsigned char block[64] = {};
        ZTFileInfo *f = OpenFileinMemoryZT(block, sizeof block, ZTFileWrite);
        ASSERT_TRUE(WriteFileSpecZT(f, row.path));
        // Seeking by 0 from the current position returns that position, here the number of bytes
        // written.
        EXPECT_EQ(SeekFileZT(f, 0, 1), row.bytes.size());
        CloseFileZT(f);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(block), row.bytes.size()), row.bytes) << row.path;
    }
}

TEST_F(FileSpecs, StoredSpecIsAlwaysSkippedAsAWhole) {
    std::string present = dir.write("here.txt", "x");
    std::string absent = dir / "gone.txt";
    std::string file = dir / "specs.bin";
    // The number after each spec is a marker: it reads back correctly only if the reader has moved
    // past exactly the whole stored spec, whether or not it returned one.
    ZTFileInfo *f = CreateFileZT(file.data(), ZTFileWrite, 0, 0);
    ASSERT_TRUE(WriteFileSpecZT(f, absent.data()));
    PutLongZT(f, 12345);
    ASSERT_TRUE(WriteFileSpecZT(f, present.data()));
    PutLongZT(f, 678);
    ASSERT_TRUE(WriteFileSpecZT(f, absent.data()));
    PutLongZT(f, 9);
    CloseFileZT(f);

    f = OpenFileZT(file.data(), ZTFileRead);
    long value = 0;
    EXPECT_EQ(ReadFileSpecZT(f, TagDone), nullptr);  // missing, no tags
    ASSERT_TRUE(GetLongZT(f, &value));
    EXPECT_EQ(value, 12345);
    // A null in place of the tags is accepted like an empty list, and the existing file is
    // returned.
    EXPECT_EQ(take(ReadFileSpecZT(f, nullptr)), present);
    ASSERT_TRUE(GetLongZT(f, &value));
    EXPECT_EQ(value, 678);
    char stored[ZTMaxStoredPath + 1] = "junk";
    // ZTFS_NoCheck returns the path though the file is absent. Each tag before TagDone is followed
    // by a value, even an unused one, and it is written as 0UL because a plain 0 would be passed
    // as an int.
    EXPECT_EQ(take(ReadFileSpecZT(f, ZTFS_NoCheck, 0UL, ZTFS_StoredPath, reinterpret_cast<unsigned long>(stored),
                                  TagDone)),
              absent);
    EXPECT_EQ(stored, absent);
    ASSERT_TRUE(GetLongZT(f, &value));
    EXPECT_EQ(value, 9);
    CloseFileZT(f);
}

TEST_F(FileSpecs, CorruptStoredSpecsFailCleanly) {
    // The lengths are big-endian and signed: FF FF FF F0 is -16. The second row promises 16 bytes
    // but holds 4, and the last supplies all 1024 promised bytes without a zero to end the text.
    struct {
        const char *what;
        std::string bytes;
    } rows[] = {
        {"negative length", std::string("\xFF\xFF\xFF\xF0" "abc", 7)},
        {"truncated text", std::string("\0\0\0\x10" "/tmp", 8)},
        {"huge length", std::string("\x7F\xFF\xFF\xFF" "/tmp", 8)},
        {"truncated length", std::string("\0\0", 2)},
        {"no zero inside", std::string("\0\0\x04\x00", 4) + std::string(1024, 'a')},
    };
    for (const auto &row : rows) {
        std::string bytes = row.bytes;
        // The file reads straight from this buffer, so bytes has to outlive it; the copy is needed
        // because row is const.
        ZTFileInfo *f = OpenFileinMemoryZT(reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size()),
                                           ZTFileRead);
        char stored[ZTMaxStoredPath + 1];
        char *spec = ReadFileSpecZT(f, ZTFS_StoredPath, reinterpret_cast<unsigned long>(stored), TagDone);
        EXPECT_EQ(spec, nullptr) << row.what;
        FreeFileSpecZT(spec);
        // Even after a failed read the position may not lie beyond the end of the data.
        EXPECT_LE(SeekFileZT(f, 0, 1), bytes.size());
        CloseFileZT(f);
    }
}

TEST_F(FileSpecs, LongStoredPathsAreCut) {
    // The path has 601 characters, so N is 602 and the spec takes 606 bytes; with the two-byte
    // marker that fits in the 700-byte block. The test relies on ZTMaxStoredPath being less than
    // 601.
    std::string longPath = "/" + std::string(600, 'p');
    unsigned char block[700] = {};
    ZTFileInfo *f = OpenFileinMemoryZT(block, sizeof block, ZTFileReadWrite);
    ASSERT_TRUE(WriteFileSpecZT(f, longPath.data()));
    PutShortZT(f, 77);
    SeekFileZT(f, 0, 0);
    char stored[ZTMaxStoredPath + 1];
    char *spec = ReadFileSpecZT(f, ZTFS_NoCheck, 0UL, ZTFS_StoredPath, reinterpret_cast<unsigned long>(stored),
                                TagDone);
    EXPECT_EQ(std::strlen(stored), size_t(ZTMaxStoredPath));
    EXPECT_EQ(take(spec), longPath.substr(0, ZTMaxStoredPath));
    short after = 0;
    // The marker shows that the characters cut from the result were still skipped in the file.
    ASSERT_TRUE(GetShortZT(f, &after));
    EXPECT_EQ(after, 77);
    CloseFileZT(f);
}

TEST_F(FileSpecs, ValidationSearchesTheFolders) {
    dir.write("two/clip.mov", "m");
    dir.write("three/deep/er/clip.mov", "m");
    std::string one = dir.folder("one"), two = dir / "two", three = dir.folder("three");
    // The list ends with a null pointer and only points into the strings, which must therefore
    // outlive the call.
    char *folders[] = {one.data(), two.data(), nullptr};  // "two" without its final "/"
    // The value 7 is neither of the expected answers, so a result that was never written would
    // show up.
    int isSequence = 7, located = 7;
    char *spec = MakeFileSpecValidateZT("/old/place/clip.mov", ZTFS_SearchFolders,
                                        reinterpret_cast<unsigned long>(folders), ZTFS_IsSequence,
                                        reinterpret_cast<unsigned long>(&isSequence), ZTFS_Located,
                                        reinterpret_cast<unsigned long>(&located), TagDone);
    EXPECT_EQ(take(spec), dir / "two/clip.mov");
    EXPECT_EQ(isSequence, 0);
    EXPECT_EQ(located, 0);

    // Stored paths from another system: the name part follows the last "\".
    char *deep[] = {three.data(), nullptr};
    spec = MakeFileSpecValidateZT("C:\\Media\\CLIP.MOV", ZTFS_SearchFolders, reinterpret_cast<unsigned long>(deep),
                                  TagDone);
    EXPECT_EQ(spec, nullptr);  // not directly in the folder
    spec = MakeFileSpecValidateZT("C:\\Media\\CLIP.MOV", ZTFS_SearchFolders, reinterpret_cast<unsigned long>(deep),
                                  ZTFS_SearchSubfolders, 0UL, TagDone);
    EXPECT_EQ(take(spec), dir / "three/deep/er/clip.mov");  // names compare ignoring case

    // Where it was: found at once.
    std::string here = dir / "two/clip.mov";
    EXPECT_EQ(take(MakeFileSpecValidateZT(here.c_str(), nullptr)), here);
    // Asking the user is answered "no" by the error mode (the file dialog included).
    unsigned long mode = SetErrorModeZT(2);
    EXPECT_EQ(MakeFileSpecValidateZT("/nowhere/x.mov", ZTFS_AskUser, 0UL, ZTFS_Located,
                                     reinterpret_cast<unsigned long>(&located), TagDone),
              nullptr);
    SetErrorModeZT(mode);
    EXPECT_EQ(located, 0);
}

TEST_F(FileSpecs, ValidationOfSequences) {
    // The files are f0003.tga to f0006.tga; "[####]" in the stored spec stands for the frame
    // number padded with zeros to four digits.
    for (int i = 3; i <= 6; ++i) dir.write("seq/f" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".tga", "f");
    std::string stored = dir / "seq/f[####].tga";
    int isSequence = 0, framesValid = 7;

    // Without a frame list: the first existing frame.
    char *spec = MakeFileSpecValidateZT(stored.c_str(), ZTFS_IsSequence, reinterpret_cast<unsigned long>(&isSequence),
                                        ZTFS_FramesValid, reinterpret_cast<unsigned long>(&framesValid), TagDone);
    EXPECT_EQ(take(spec), dir / "seq/f0003.tga");
    EXPECT_EQ(isSequence, 1);
    // With no list there is nothing to confirm, so the flag is 0 even though a frame was found.
    EXPECT_EQ(framesValid, 0);

    // With frames to check: from the first listed frame upward.
    long frames[] = {4, 5, 6};
    spec = MakeFileSpecValidateZT(stored.c_str(), ZTFS_Frames, reinterpret_cast<unsigned long>(frames),
                                  ZTFS_FrameCount, 3UL, ZTFS_FramesValid, reinterpret_cast<unsigned long>(&framesValid),
                                  TagDone);
    EXPECT_EQ(take(spec), dir / "seq/f0004.tga");
    EXPECT_EQ(framesValid, 1);
    // Frame 5 exists and frame 9 does not: the spec of the first one is still returned, and only
    // framesValid reports the gap. A caller that needs every frame must check the flag.
    long missing[] = {5, 9};
    spec = MakeFileSpecValidateZT(stored.c_str(), ZTFS_Frames, reinterpret_cast<unsigned long>(missing),
                                  ZTFS_FrameCount, 2UL, ZTFS_FramesValid, reinterpret_cast<unsigned long>(&framesValid),
                                  TagDone);
    EXPECT_EQ(take(spec), dir / "seq/f0005.tga");
    EXPECT_EQ(framesValid, 0);
    // When none of the listed frames exists the result is null, although other frames of the
    // sequence are present.
    long none[] = {40, 41};
    EXPECT_EQ(MakeFileSpecValidateZT(stored.c_str(), ZTFS_Frames, reinterpret_cast<unsigned long>(none),
                                     ZTFS_FrameCount, 2UL, TagDone),
              nullptr);

    // Moved: found in a search folder by its last frame.
    std::string moved = "/old/f[####].tga", seq = dir.folder("seq"), other = dir.folder("other");
    // The empty folder comes first, so the search has to go on to the second. The result names the
    // first listed frame, 4, and not the frame that located the sequence.
    char *folders[] = {other.data(), seq.data(), nullptr};
    spec = MakeFileSpecValidateZT(moved.c_str(), ZTFS_Frames, reinterpret_cast<unsigned long>(frames), ZTFS_FrameCount,
                                  3UL, ZTFS_SearchFolders, reinterpret_cast<unsigned long>(folders), TagDone);
    EXPECT_EQ(take(spec), dir / "seq/f0004.tga");
    // The root holds "seq" only as a subfolder, so this search depends on ZTFS_SearchSubfolders.
    char *root[] = {const_cast<char *>(dir.path().c_str()), nullptr};
    spec = MakeFileSpecValidateZT(moved.c_str(), ZTFS_Frames, reinterpret_cast<unsigned long>(frames), ZTFS_FrameCount,
                                  3UL, ZTFS_SearchFolders, reinterpret_cast<unsigned long>(root), ZTFS_SearchSubfolders,
                                  0UL, TagDone);
    EXPECT_EQ(take(spec), dir / "seq/f0004.tga");

    // A template with many digits and no frames answers at once.
    std::string wide = dir / "seq/g[#########].tga";
    EXPECT_EQ(MakeFileSpecValidateZT(wide.c_str(), nullptr), nullptr);
}

}  // namespace
