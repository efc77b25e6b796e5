// The ztclip tool: conversions between the built-in formats and sequences of
// them lose nothing; failures say why and exit non-zero.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;
using zt::test::readAll;
using Bytes = std::string;

class ZtclipTool : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        // The path is joined without a separator, so ZT_BUILD_DIR has to end in a slash.
        tool = std::string(ZT_BUILD_DIR) + "ztclip";
        // A skip in SetUp keeps the test body from running, so a build without the tool reports
        // skipped tests, not failed ones.
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztclip is not built here";
    }
    // Runs the tool; returns its exit status, with standard error in `errors`.
    int run(const std::string &arguments, std::string *errors = nullptr, std::string *output = nullptr) {
        // Both files lie in the test's own folder and are overwritten by each run. A test that
        // lists the folder has to expect them.
        std::string err = folder / "stderr.txt", out = folder / "stdout.txt";
        // The arguments reach the shell as they are, so callers quote paths with q() and may add
        // shell syntax of their own. The redirections written here apply to the last command on
        // the line. Input comes from /dev/null, so nothing can wait for a keyboard.
        int status = std::system((tool + " " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
        if (errors) *errors = readAll(err);
        if (output) *output = readAll(out);
        // A shell that did not exit normally gives -1, which matches none of the statuses the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<ZTBitmap *> readAllFrames(const std::string &path) {
        std::vector<ZTBitmap *> frames;
        ZTClip *clip = openStored(path);
        // A clip that does not open gives an empty list, so callers check the size before they
        // index the frames.
        if (!clip) return frames;
        BeginClipIOZT(clip, TagDone);
        for (int i = 0; i < clip->frameCount; ++i) frames.push_back(readFrame(clip, i));
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
        return frames;
    }
    // Inside single quotes the shell leaves the brackets and # signs of a template alone. The path
    // itself must not contain a single quote.
    std::string q(const std::string &path) { return "'" + path + "'"; }
    std::string tool;
};

TEST_F(ZtclipTool, ConvertsBetweenFormatsAndSequencesWithoutLoss) {
    std::vector<ZTBitmap *> frames;
    // Each frame has its own seed, so frames that are swapped or repeated on the way show up in
    // the comparison as well as changed pixels.
    for (int i = 0; i < 4; ++i) frames.push_back(randomPicture(33, 17, uint32_t(i)));
    std::string film = folder / "in.flm";
    ASSERT_TRUE(writeClip(film, frames, [](ZTClip *c) {
        c->alphaMode = 2;
        c->alphaPremultiplied = 0;
        c->fileRate = 24;
    }));
    std::string errors;
    // Each conversion reads what the one before it wrote: film, one .ei, an .ei per frame, a film
    // per frame, one film. Comparing the last result with the original pictures therefore covers
    // every step, and the error text says which step failed.
    ASSERT_EQ(run("convert " + q(film) + " " + q(folder / "a.ei"), &errors), 0) << errors;
    EXPECT_EQ(errors, "");  // no progress bar when standard error is not a terminal
    ASSERT_EQ(run("convert " + q(folder / "a.ei") + " " + q(folder / "shot[####].ei"), &errors), 0) << errors;
    // Output files are numbered from 0, so four frames end at 0003.
    EXPECT_TRUE(std::filesystem::exists(folder / "shot0003.ei"));
    ASSERT_EQ(run("convert " + q(folder / "shot[####].ei") + " " + q(folder / "seq[###].flm"), &errors), 0) << errors;
    ASSERT_EQ(run("convert " + q(folder / "seq[###].flm") + " " + q(folder / "out.flm"), &errors), 0) << errors;
    auto back = readAllFrames(folder / "out.flm");
    ASSERT_EQ(back.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(samePixels(back[i], frames[i])) << "frame " << i;

    // A range of frames, and the alpha dropped on the way.
    ASSERT_EQ(run("convert " + q(film) + " " + q(folder / "part.ei") + " --frames 1-2 --alpha opaque", &errors), 0)
        << errors;
    auto part = readAllFrames(folder / "part.ei");
    ASSERT_EQ(part.size(), 2u);
    // The range counts from 0 and includes both ends, so 1-2 gives two frames and the first is
    // frames[1]. Opaque output has alpha 255, hence the 0xFF in the top byte of the expected
    // pixel.
    EXPECT_EQ(pixel(part[0], 5, 5), pixel(frames[1], 5, 5) | 0xFF000000u);

    std::string output;
    // One run reports on both inputs, and the checks look for text anywhere in the output. The
    // line "4 in 4 files" can only belong to the sequence, as part.ei holds two frames.
    ASSERT_EQ(run("info " + q(folder / "part.ei") + " " + q(folder / "shot[####].ei"), &errors, &output), 0);
    EXPECT_NE(output.find("Frame File"), std::string::npos) << output;
    EXPECT_NE(output.find("33 x 17"), std::string::npos) << output;
    EXPECT_NE(output.find("24 bits"), std::string::npos) << output;
    EXPECT_NE(output.find("4 in 4 files"), std::string::npos) << output;
    EXPECT_NE(output.find("files 0 to 3"), std::string::npos) << output;
}

TEST_F(ZtclipTool, FailuresSayWhyAndExitNonZero) {
    std::string errors;
    // Status 1 stands for work that failed and 2 for a command line that is wrong, as the last
    // cases of this test show.
    EXPECT_EQ(run("info " + q(folder / "missing.ei"), &errors), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no such file"), std::string::npos) << errors;
    std::string text = folder.write("notes.txt", "hello");
    EXPECT_EQ(run("info " + q(text), &errors), 1);
    EXPECT_NE(errors.find("no format module reads this kind of file"), std::string::npos) << errors;
    // The suffix is one the tool reads but the contents are not, so the message must speak of
    // damage and not of an unknown kind of file.
    std::string damaged = folder.write("bad.ei", std::string(40, '\x01'));
    EXPECT_EQ(run("convert " + q(damaged) + " " + q(folder / "x.flm"), &errors), 1);
    EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
    // A good input, so the failures that follow can only come from the output name or the range.
    ASSERT_TRUE(writeClip(folder / "ok.ei", {solid(4, 4, 0xFF406080)}));
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "x.qqq"), &errors), 1);
    EXPECT_NE(errors.find("no format module"), std::string::npos) << errors;
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "x.flm") + " --frames 3-1", &errors), 2);
    EXPECT_EQ(run("frobnicate", &errors), 2);
    EXPECT_NE(errors.find("usage"), std::string::npos);
}

TEST_F(ZtclipTool, AFailedConversionLeavesNoOutputAndLosesNothing) {
    std::vector<ZTBitmap *> frames = {randomPicture(20, 10, 1), randomPicture(20, 10, 2), randomPicture(20, 10, 3)};
    ASSERT_TRUE(writeClip(folder / "three.ei", frames));
    Bytes whole = readAll(folder / "three.ei");
    // Cut in the last frame's data: two frames convert, then a read fails.
    std::string cut = folder.write("cut.ei", whole.substr(0, whole.size() - 8));
    // The output name is already taken. A conversion that fails halfway must leave the old
    // contents as they were, so the file cannot be overwritten before the conversion has
    // succeeded.
    std::string earlier = folder.write("out.flm", "an earlier file");
    std::string errors;
    EXPECT_EQ(run("convert " + q(cut) + " " + q(earlier), &errors), 1);
    // Frames count from 0, so the third picture, whose data is cut short, is frame 2.
    EXPECT_NE(errors.find("cannot read frame 2"), std::string::npos) << errors;
    EXPECT_EQ(readAll(earlier), "an earlier file");
    EXPECT_EQ(run("convert " + q(cut) + " " + q(folder / "seq[##].ei"), &errors), 1);
    // Frame 0 converts before the read fails, yet its file must not remain: a sequence appears as
    // a whole or not at all.
    EXPECT_FALSE(std::filesystem::exists(folder / "seq00.ei"));
    // Nothing half-written is left under any name.
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    // An exact list, so a temporary file left behind under whatever name fails the test. The two
    // text files come from run().
    EXPECT_EQ(names, (std::set<std::string>{"three.ei", "cut.ei", "out.flm", "stderr.txt", "stdout.txt"}));

    // Output and input the same file, also through another name or as a sequence.
    std::filesystem::create_hard_link(folder / "three.ei", folder / "alias.ei");
    // The same path, a hard link and a path with "./" in it all lead to one file. Comparing the
    // names as text would catch only the first.
    for (const std::string &out : {folder / "three.ei", folder / "alias.ei", folder / "./three.ei"}) {
        EXPECT_EQ(run("convert " + q(folder / "three.ei") + " " + q(out), &errors), 1) << out;
        EXPECT_NE(errors.find("is also an input"), std::string::npos) << errors;
    }
    EXPECT_EQ(readAll(folder / "three.ei"), whole);
    // Three frames are numbered 0 to 2, so a single digit is enough.
    ASSERT_EQ(run("convert " + q(folder / "three.ei") + " " + q(folder / "s[#].ei"), &errors), 0) << errors;
    // Taken before the sequence is converted onto itself, to show afterwards that the refusal came
    // before any writing.
    Bytes second = readAll(folder / "s1.ei");
    EXPECT_EQ(run("convert " + q(folder / "s[#].ei") + " " + q(folder / "s[#].ei"), &errors), 1);
    EXPECT_NE(errors.find("is also an input"), std::string::npos) << errors;
    EXPECT_EQ(readAll(folder / "s1.ei"), second);
}

TEST_F(ZtclipTool, FifosFrameRangesAndOutputErrorsAreRefusedClearly) {
    ASSERT_TRUE(writeClip(folder / "ok.ei", {solid(4, 4, 0xFF406080), solid(4, 4, 0xFF102030)}));
    std::string fifo = folder / "pipe.ei";
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here ever does.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string errors;
    // Bounded by timeout(1): a FIFO must be refused, not waited on.
    tool = "timeout 20 " + tool;
    // If the time limit ran out, timeout would exit with 124, so a status of 1 also proves that
    // the tool returned by itself.
    EXPECT_EQ(run("info " + q(fifo), &errors), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(fifo), &errors), 1);
    EXPECT_NE(errors.find("not a plain file"), std::string::npos) << errors;

    // Each range breaks a number parser in its own way: too large for 64 bits, one past the
    // largest 32-bit int, and a negative start. Cut to 32 bits, 4294967296-4294967297 would turn
    // into 0-1, a valid range for this clip of two frames, and pass unnoticed.
    for (const char *range : {"0-99999999999999999999", "0-2147483648", "4294967296-4294967297", "-1-1"}) {
        EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "x.flm") + " --frames " + range, &errors), 2)
            << range;
        EXPECT_NE(errors.find("--frames wants"), std::string::npos) << errors;
    }
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "no/such/folder/x.flm"), &errors), 1);
    EXPECT_NE(errors.find("no such folder"), std::string::npos) << errors;
    // The input is sound, so the message must be about the output folder and not blame the file
    // that was read.
    EXPECT_EQ(errors.find("damaged"), std::string::npos) << errors;
}

TEST_F(ZtclipTool, AFrameCountBeyondTheFileIsNotBelieved) {
    ASSERT_TRUE(writeClip(folder / "three.ei", {solid(8, 4, 0xFF010101), solid(8, 4, 0xFF020202),
                                                 solid(8, 4, 0xFF030303)}));
    Bytes bytes = readAll(folder / "three.ei");
    // Overwrites four bytes near the start with the same number of bytes, so the file keeps its
    // length and the picture data stays in place. The report must still say 3, the frames that are
    // really there.
    bytes.replace(2, 4, "\xFF\xFF\xFF\xFF");
    std::string claims = folder.write("claims.ei", bytes);
    std::string errors, output;
    ASSERT_EQ(run("info " + q(claims), &errors, &output), 0) << errors;
    EXPECT_NE(output.find("frames:      3\n"), std::string::npos) << output;
}

}  // namespace

namespace {

// Movies convert to the other formats and back to movies: opaque pictures
// through the uncompressed AVI and the QuickTime default keep every pixel.
TEST_F(ZtclipTool, ConvertsMovies) {
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(randomPicture(21, 11, uint32_t(40 + i)));
        // Sets the alpha of each picture to 255, so the pixels compared at the end do not depend
        // on a format keeping transparency.
        FillAlphaZT(frames.back(), 255);
    }
    std::string film = folder / "in.flm";
    ASSERT_TRUE(writeClip(film, frames, [](ZTClip *c) { c->fileRate = 25; }));
    std::string errors, output;
    // A chain again: the .mov is made from the .avi and the .ei from the .mov. A loss in the first
    // step also shows in the later files, so the first name reported is the step to look at.
    ASSERT_EQ(run("convert " + q(film) + " " + q(folder / "a.avi"), &errors), 0) << errors;
    ASSERT_EQ(run("convert " + q(folder / "a.avi") + " " + q(folder / "b.mov"), &errors), 0) << errors;
    ASSERT_EQ(run("convert " + q(folder / "b.mov") + " " + q(folder / "c.ei"), &errors), 0) << errors;
    for (const char *name : {"a.avi", "b.mov", "c.ei"}) {
        auto back = readAllFrames(folder / name);
        ASSERT_EQ(back.size(), frames.size()) << name;
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(samePixels(back[i], frames[i])) << name << " " << i;
    }
    ASSERT_EQ(run("info " + q(folder / "b.mov"), &errors, &output), 0) << errors;
    EXPECT_NE(output.find("QuickTime Movie"), std::string::npos) << output;
    EXPECT_NE(output.find("frames:      3"), std::string::npos) << output;
}

// The command line as users try it: help and version on standard output, wrong
// use refused with status 2 before any file is touched.
TEST_F(ZtclipTool, HelpVersionAndWrongUse) {
    std::string errors, output;
    for (const char *help : {"--help", "-h", "info --help", "convert -h"}) {
        // Help wins with or without a command before it, and goes to standard output with nothing
        // on standard error.
        EXPECT_EQ(run(help, &errors, &output), 0) << help;
        EXPECT_NE(output.find("usage: ztclip info"), std::string::npos) << help;
        EXPECT_EQ(errors, "") << help;
    }
    EXPECT_EQ(run("--version", &errors, &output), 0);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the name. The version that follows is left open.
    EXPECT_EQ(output.rfind("ztclip (ZTLib) ", 0), 0u) << output;
    struct Case {
        const char *arguments;
        const char *says;
    } wrong[] = {{"--bogus", "unknown option --bogus"},
                 {"info --bogus x.ei", "unknown option --bogus"},
                 {"convert a.ei NEVER --frobs", "unknown option --frobs"},
                 {"convert a.ei", "one IN and one OUT"},
                 {"info --json", "needs a FILE"}};
    for (const Case &c : wrong) {
        // The output name would be created by any work done.
        std::string out = folder / "never.flm", arguments = c.arguments;
        // NEVER stands for a real path in the test folder, put in with its quotes. Cases without
        // the word run as written.
        if (size_t at = arguments.find("NEVER"); at != std::string::npos) arguments.replace(at, 5, q(out));
        // Status 2 rather than 1 shows that the command line is judged before the inputs are
        // opened, since files such as a.ei were never created.
        EXPECT_EQ(run(arguments, &errors), 2) << c.arguments;
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.arguments << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

// info --json is one JSON document (checked by Python's parser) with the fields
// of the text report; patterns typed as for other tools name sequences.
TEST_F(ZtclipTool, InfoAsJsonAndSequencePatterns) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(randomPicture(12, 10, uint32_t(i)));
    ASSERT_TRUE(writeClip(folder / "in.flm", frames, [](ZTClip *c) { c->fileRate = 24; }));
    std::string errors, output;
    ASSERT_EQ(run("convert " + q(folder / "in.flm") + " " + q(folder / "take[####].ei"), &errors), 0) << errors;
    ASSERT_TRUE(std::filesystem::exists(folder / "take0002.ei"));
    std::string check = folder / "check.py";
    {
        std::ofstream script(check);
        // The script takes one object or a list, checks that each has all the keys, then prints
        // the number of objects, the frames of each, and the width and file rate of the first. A
        // missing key ends Python with a non-zero status, which the test sees as the status of
        // run().
        script << "import json, sys\n"
                  "d = json.load(open(sys.argv[1]))\n"
                  "d = d if isinstance(d, list) else [d]\n"
                  "for o in d:\n"
                  "    for k in ('module', 'width', 'height', 'pixel_aspect', 'depth', 'frames', 'frame_rate',\n"
                  "              'file_rate', 'fields', 'pulldown', 'alpha', 'numbering', 'streams', 'gbuffer_channels'):\n"
                  "        assert k in o, k\n"
                  "print(len(d), ' '.join(str(o['frames']) for o in d), d[0]['width'], d[0]['file_rate'])\n";
    }
    // Three ways to write the same sequence: the library's own group, a printf pattern and a bare
    // # sign. The last needs files with a dot before the number, so copies such as take.0000.ei
    // are made when its turn comes. Its single # must match all four digits.
    for (const char *pattern : {"take[####].ei", "take%04d.ei", "take.#.ei"}) {
        const bool dotted = std::string(pattern) == "take.#.ei";
        if (dotted)
            for (int i = 0; i < 3; ++i)
                std::filesystem::copy_file(folder / ("take000" + std::to_string(i) + ".ei"),
                                           folder / ("take.000" + std::to_string(i) + ".ei"));
        std::string out = folder / "json.txt";
        // The argument is a small shell script. The tool's output goes to json.txt, and the
        // redirections that run() appends then apply to python3, so the status, output and errors
        // checked here are those of the script.
        ASSERT_EQ(run("info --json " + q(folder / pattern) + " " + q(folder / "in.flm") + " >'" + out + "'; python3 " +
                          q(check) + " '" + out + "'",
                      &errors, &output),
                  0)
            << pattern << ": " << errors;
        // Two objects, 3 frames in each, width 12, and None because the JSON holds null for the
        // file rate of the .ei sequence, which is the first object.
        EXPECT_EQ(output, "2 3 3 12 None\n") << pattern;  // frame files of 3 frames record no rate
    }
    ASSERT_EQ(run("info --json " + q(folder / "in.flm"), &errors, &output), 0);
    EXPECT_EQ(output.front(), '{') << output;  // one file: one object
    EXPECT_NE(output.find("\"file_rate\": 24"), std::string::npos) << output;
}

TEST_F(ZtclipTool, FramesPastTheClipAreWarnedAbout) {
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 2; ++i) frames.push_back(randomPicture(8, 8, uint32_t(i)));
    ASSERT_TRUE(writeClip(folder / "two.flm", frames, [](ZTClip *) {}));
    std::string errors;
    // A well-formed range that runs past the end is not an error: the frames that exist are
    // converted, the status is 0 and a warning names the rest. The clip holds frames 0 and 1, so 2
    // to 9 are reported.
    EXPECT_EQ(run("convert " + q(folder / "two.flm") + " " + q(folder / "out.flm") + " --frames 0-9", &errors), 0);
    EXPECT_NE(errors.find("warning: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("frames 2 to 9 are not there"), std::string::npos) << errors;
}

}  // namespace
