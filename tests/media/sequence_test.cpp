// Image sequence naming: templates, numbers, existence checks and discovery.
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

using zt::test::TempFolder;

// A name buffer with room to grow.
struct Name {
    // The library calls rewrite a name in place, so the buffer must hold the longer result as well
    // as the input: "frame" grows to "frame00012". Keep any name passed in below 300 characters.
    // The 280 x's plus "[##]" used further down take 284 and a terminator.
    char text[300];
    explicit Name(const std::string &s) {
        std::memset(text, 0, sizeof text);
        std::strcpy(text, s.c_str());
    }
    // Lets a Name go straight to functions that take a char pointer and edit it, so a later check
    // on the same Name sees the edited text.
    operator char *() { return text; }
};

TEST(SequenceNames, TemplateGroups) {
    struct {
        const char *name;
        int isSequence, digits;
    } rows[] = {
        {"a[##]b", 1, 2},  {"a[]b", 1, 0},        {"a[#b", 0, 0},   {"a#]b", 0, 0},
        {"a[x]b", 0, 0},   {"a[[###]", 1, 3},     {"x[#y[####].tga", 1, 4}, {"[", 0, 0},
        {"plain.tga", 0, 0},
    };
    // The two answers are checked separately because a digit count of 0 does not mean "no
    // sequence": "a[]b" is a template with no digits. A bracket that opens no valid group does not
    // end the search, so "x[#y[####].tga" still gives 4.
    for (const auto &row : rows) {
        Name n(row.name);
        EXPECT_EQ(IsSequenceZT(n), row.isSequence) << row.name;
        EXPECT_EQ(SequenceDigitsZT(n), row.digits) << row.name;
    }
    Name n("shot[####]_v2.tga");
    // The whole group goes, brackets included, and the result tells whether there was one. That is
    // why the second call on the same buffer returns 0.
    EXPECT_EQ(RemoveSequenceNumberingZT(n), 1);
    EXPECT_STREQ(n, "shot_v2.tga");
    EXPECT_EQ(RemoveSequenceNumberingZT(n), 0);
    EXPECT_EQ(IsSequenceZT(nullptr), 0);
}

TEST(SequenceNames, FileNamesBecomeTemplates) {
    struct {
        const char *name, *sequence;
        long number;
    } rows[] = {
        {"take2_0001.tif", "take2_[####].tif", 1},
        {"a1b2.tif", "a[#]b2.tif", 1},
        {"shot12_v2_0041.rgb", "shot12_v2_[####].rgb", 41},
        {"00000", "[#####]", 0},
        {"frame123", "frame[###]", 123},
    };
    for (const auto &row : rows) {
        Name n(row.name);
        // The number has to be read first, because the next call replaces its digits with a group.
        // The rows fit a choice of the longest digit run, and the first one on a tie:
        // "shot12_v2_0041.rgb" gives 41, while "a1b2.tif" gives 1 and keeps its 2.
        EXPECT_EQ(NameToSequenceNumberZT(n), row.number) << row.name;
        EXPECT_EQ(FileNameToSequenceNameZT(n), 1) << row.name;
        EXPECT_STREQ(n, row.sequence);
    }
    Name none("nodigits.tga");
    // Without digits the call reports 0 and must leave the name as it was.
    EXPECT_EQ(FileNameToSequenceNameZT(none), 0);
    EXPECT_STREQ(none, "nodigits.tga");
    // A name without digits gives 0, the same as "00000", so the number alone cannot tell whether
    // a name is numbered.
    EXPECT_EQ(NameToSequenceNumberZT("nodigits"), 0);
}

TEST(SequenceNames, NumbersIntoTemplates) {
    struct {
        const char *name;
        long number, drop;
        int result;
        const char *out;
    } rows[] = {
        {"frame[####].tga", 7, 0, 1, "frame0007.tga"},
        {"frame[####].tga", 7, 1, 1, "frame007.tga"},
        {"frame[####].tga", 7, 3, 1, "frame7.tga"},
        {"frame[####].tga", 0, 0, 1, "frame0000.tga"},
        {"frame[####].tga", 9999, 0, 1, "frame9999.tga"},
        {"frame[##].tga", 123, 0, 0, nullptr},
        {"frame[####].tga", 123, 2, 0, nullptr},
        {"f[].tga", 0, 0, 1, "f.tga"},
        {"frame.tga", 12, 0, 1, "frame00012.tga"},
        {"frame", 12, 0, 1, "frame00012"},
        {"frame.tga", 1234567, 0, 1, "frame34567.tga"},
        {"a.b/frame", 3, 0, 1, "a.b/frame00003"},
    };
    for (const auto &row : rows) {
        Name n(row.name);
        // The drop value narrows the padding: 7 in four digits with a drop of 1 gives "007". A
        // number wider than what is left fails, as 123 does in four digits less two. A name with
        // no group gets five digits before its extension, and only the last five of a longer
        // number: 1234567 becomes 34567. The dot in "a.b/frame" belongs to the folder, so the
        // digits go at the end.
        EXPECT_EQ(SequenceNumberToNameZT(n, row.number, row.drop), row.result) << row.name << " " << row.number;
        // Rows that expect failure carry no output text, so what the buffer holds after a failed
        // call is not checked here.
        if (row.out) {
            EXPECT_STREQ(n, row.out);
        }
    }
}

TEST(SequenceNames, Comparison) {
    // Letter case and the width of the group do not count, only the text around it.
    EXPECT_EQ(SequenceCmpZT("Frame[##].TGA", "frame[####].tga"), 0);
    EXPECT_NE(SequenceCmpZT("frame[##].tga", "frame[##].tif"), 0);
    EXPECT_NE(SequenceCmpZT("frame[##].tga", "frame[##]x.tga"), 0);
    // The sign gives an order as strcmp does, with a prefix before the longer name.
    EXPECT_LT(SequenceCmpZT("a", "b"), 0);
    EXPECT_GT(SequenceCmpZT("ab", "a"), 0);
    EXPECT_NE(SequenceCmpZT("f##.tga", "f#.tga"), 0);  // "#" runs are skipped only after "["
}

TEST(SequenceNames, CadencePositions) {
    ZTClip clip{};
    struct {
        int pulldown;
        long frame;
        int first;
        long phase, number;
    } rows[] = {
        {0, 5, 0, 3, 5}, {1, 0, 1, 2, 0}, {1, 1, 0, 3, 1},  {1, 0, 0, 2, -1}, {2, 4, 0, 3, 5},
        {3, 3, 0, 3, 4}, {4, 2, 0, 2, 1}, {4, 9, 0, 1, 10}, {5, 6, 0, 3, 7},
    };
    for (const auto &row : rows) {
        clip.pulldown = row.pulldown;
        // No row expects -9, so an output that the call fails to set shows up as a mismatch.
        long phase = -9, number = -9;
        // The result is 1 even where the number comes out as -1. Compare the rows for pulldown 1
        // at frame 0: with first set the number is 0, without it -1.
        EXPECT_EQ(FrameNumberToSequenceNumberZT(&phase, &number, row.frame, row.first, &clip), 1);
        EXPECT_EQ(phase, row.phase) << row.pulldown << " " << row.frame;
        EXPECT_EQ(number, row.number) << row.pulldown << " " << row.frame;
    }
}

class Sequences : public zt::test::LibraryTest {
protected:
    TempFolder dir;

    // The numbers are strings so that each test controls the padding: "7" and "0008" make names of
    // different widths.
    void frames(const std::string &prefix, std::initializer_list<const char *> numbers, const char *suffix) {
        for (const char *n : numbers) dir.write(prefix + n + suffix, "frame");
    }
    // A clip opened from one file.
    ZTClip clipOf(const std::string &file) {
        ZTClip clip{};
        clip.seqStep = 1;
        // The clip owns this specification, and discovery may put another in its place, so tests
        // read clip.fileSpec afresh and end with release().
        clip.fileSpec = MakeFileSpecZT(file.c_str());
        return clip;
    }
    static void release(ZTClip &clip) {
        FreeFileSpecZT(clip.fileSpec);
        FreeMemoryZT(clip.seqNumbers);
        // Clearing the clip drops the freed pointers, so the same variable can take a new clip.
        clip = ZTClip{};
    }
};

TEST_F(Sequences, ValidatedNamesFindUnpaddedFiles) {
    // One padded name, one without padding and one of three digits, all looked up through a
    // four-digit template. Number 7 has no frame0007.tga, so the call settles on frame7.tga.
    frames("s/frame", {"7", "0008", "123"}, ".tga");
    Name n(dir / "s/frame[####].tga");
    EXPECT_EQ(SequenceNumberToNameValidateZT(n, 7), 1);
    EXPECT_EQ(std::string(n), dir / "s/frame7.tga");
    Name m(dir / "s/frame[####].tga");
    EXPECT_EQ(SequenceNumberToNameValidateZT(m, 8), 1);
    EXPECT_EQ(std::string(m), dir / "s/frame0008.tga");
    Name k(dir / "s/frame[####].tga");
    EXPECT_EQ(SequenceNumberToNameValidateZT(k, 123), 1);
    EXPECT_EQ(std::string(k), dir / "s/frame123.tga");
    Name absent(dir / "s/frame[####].tga");
    EXPECT_EQ(SequenceNumberToNameValidateZT(absent, 9), 0);
    // A failed lookup leaves the template intact, so the caller can use it again.
    EXPECT_EQ(std::string(absent), dir / "s/frame[####].tga");
    Name tooBig(dir / "s/frame[##].tga");
    // Two digits cannot hold 123, and the call refuses even though frame123.tga is in the folder.
    EXPECT_EQ(SequenceNumberToNameValidateZT(tooBig, 123), 0);
    Name tooLong(std::string(280, 'x') + "[##]");
    EXPECT_EQ(SequenceNumberToNameValidateZT(tooLong, 1), 0);
}

TEST_F(Sequences, ExistenceChecks) {
    frames("v/shot_", {"0001", "0002", "0004"}, ".tif");
    dir.write("v/shot_0003.tga", "other sequence");
    // Number 5 in the list below exists only under this spelling, so the first check passes only
    // if names match regardless of case.
    dir.write("v/SHOT_0005.TIF", "same name ignoring case");
    Name name(dir / "v/shot_[####].tif");
    long all[] = {1, 2, 4, 5};
    long gap[] = {1, 2, 3};
    long none[] = {8, 9};
    EXPECT_EQ(IsSequenceDataValidZT(name, all, 4), 1);
    EXPECT_EQ(IsSequenceValidZT(name, all, 4), 1);
    // Number 3 exists only as a .tga, which must not count for a .tif sequence. This makes it the
    // gap that separates the strict check from the lenient one.
    EXPECT_EQ(IsSequenceDataValidZT(name, gap, 3), 0);
    EXPECT_EQ(IsSequenceValidZT(name, gap, 3), 1);  // some exist: a warning, and valid
    EXPECT_EQ(IsSequenceDataValidZT(name, none, 2), 0);
    EXPECT_EQ(IsSequenceValidZT(name, none, 2), 0);
    // With no table the numbers run from 0, so a count of 3 asks for 0, 1 and 2.
    EXPECT_EQ(IsSequenceDataValidZT(name, nullptr, 3), 0);  // 0 is missing
    Name frame(dir / "v/shot_0001.tif");  // a frame's own name stands for its sequence
    EXPECT_EQ(IsSequenceDataValidZT(frame, all, 4), 1);
    Name missingFolder(dir / "nowhere/shot_[####].tif");
    EXPECT_EQ(IsSequenceValidZT(missingFolder, all, 4), 0);
}

TEST_F(Sequences, FileOfAFrame) {
    ZTClip clip{};
    std::string spec = dir / "out/render[####].tga";
    // The specification is borrowed from the local string, so this clip must not go through
    // release().
    clip.fileSpec = spec.data();
    clip.seqFirst = 100;
    clip.seqStep = 2;
    char out[300];
    // The file number is seqFirst plus frame times seqStep: 100 + 5 * 2 = 110, padded to 0110.
    EXPECT_EQ(FrameNumberToNameZT(out, 5, &clip), 1);
    EXPECT_EQ(std::string(out), dir / "out/render0110.tga");
    clip.seqFirst = 9990;
    EXPECT_EQ(FrameNumberToNameZT(out, 10, &clip), 0);  // 10010 does not fit
}

TEST_F(Sequences, DiscoveryCollectsTheNumbers) {
    frames("d/f", {"0002", "0004", "0003"}, ".tga");
    dir.write("d/f0005.tif", "another extension");
    dir.write("d/g0001.tga", "another name");
    ZTClip clip = clipOf(dir / "d/f0003.tga");
    ASSERT_EQ(SequenceCheckZT(&clip, ZTOC_NoSequenceDialog, 0UL, TagDone), 1);
    EXPECT_EQ(std::string(clip.fileSpec), dir / "d/f[####].tga");
    EXPECT_EQ(clip.sourceFrames, 3);
    ASSERT_NE(clip.seqNumbers, nullptr);
    // The table is in ascending order although the files were written as 2, 4, 3, and the two
    // decoy files add nothing to it.
    EXPECT_EQ(std::vector<int32_t>(clip.seqNumbers, clip.seqNumbers + 3), (std::vector<int32_t>{2, 3, 4}));
    // With a table present the first number stays 0 and the step 1, so the file numbers come from
    // the table alone.
    EXPECT_EQ(clip.seqFirst, 0);
    EXPECT_EQ(clip.seqStep, 1);
    release(clip);
}

TEST_F(Sequences, DiscoveryOfPlainNumbering) {
    frames("p/f", {"0000", "0001"}, ".tga");
    ZTClip clip = clipOf(dir / "p/f0001.tga");
    ASSERT_EQ(SequenceCheckZT(&clip, ZTOC_NoSequenceDialog, 0UL, TagDone), 1);
    EXPECT_EQ(clip.sourceFrames, 2);
    EXPECT_EQ(clip.seqNumbers, nullptr);  // 0, 1: no table needed
    EXPECT_EQ(std::string(clip.fileSpec), dir / "p/f[####].tga");
    release(clip);
}

TEST_F(Sequences, DiscoveryOfASingleFile) {
    dir.write("one/only0042.tga", "x");
    ZTClip clip = clipOf(dir / "one/only0042.tga");
    // A leftover first number, which discovery has to reset to 0 when it settles on a single file.
    clip.seqFirst = 5;
    ASSERT_EQ(SequenceCheckZT(&clip, ZTOC_NoSequenceDialog, 0UL, TagDone), 1);
    // Digits in a name do not make a sequence by themselves: with no second numbered file the
    // plain name is kept.
    EXPECT_EQ(std::string(clip.fileSpec), dir / "one/only0042.tga");
    EXPECT_EQ(clip.sourceFrames, 1);
    EXPECT_EQ(clip.seqFirst, 0);
    release(clip);

    dir.write("one/plain.tga", "x");
    clip = clipOf(dir / "one/plain.tga");
    ASSERT_EQ(SequenceCheckZT(&clip, nullptr), 1);  // no digits: a file, no dialog
    EXPECT_EQ(std::string(clip.fileSpec), dir / "one/plain.tga");
    release(clip);
}

TEST_F(Sequences, DiscoveryWidensTheTemplate) {
    frames("w/frame", {"98", "99", "0100"}, ".tga");
    // The search starts from a two-digit name, yet the template must end up with the four digits
    // of 0100, and the shorter names still count as frames.
    ZTClip clip = clipOf(dir / "w/frame99.tga");
    ASSERT_EQ(SequenceCheckZT(&clip, ZTOC_NoSequenceDialog, 0UL, TagDone), 1);
    EXPECT_EQ(std::string(clip.fileSpec), dir / "w/frame[####].tga");
    EXPECT_EQ(clip.sourceFrames, 3);
    ASSERT_NE(clip.seqNumbers, nullptr);
    EXPECT_EQ(clip.seqNumbers[2], 100);
    release(clip);
}

TEST_F(Sequences, SingleFrameTag) {
    frames("t/f", {"1", "2"}, ".tga");
    ZTClip clip = clipOf(dir / "t/f1.tga");
    // A table from an earlier use, taken from the library's allocator because the call has to
    // dispose of it. The tag must clear it and keep f1.tga as one file although f2.tga lies beside
    // it.
    clip.seqNumbers = static_cast<int32_t *>(AllocMemoryZT(8, ZTMEM_Clear));
    ASSERT_EQ(SequenceCheckZT(&clip, ZTOC_SingleFrame, 0UL, TagDone), 1);
    EXPECT_EQ(clip.seqNumbers, nullptr);
    EXPECT_EQ(clip.sourceFrames, 1);
    EXPECT_EQ(std::string(clip.fileSpec), dir / "t/f1.tga");
    release(clip);
    // A null clip is refused with 0.
    EXPECT_EQ(SequenceCheckZT(nullptr, nullptr), 0);
}

}  // namespace
