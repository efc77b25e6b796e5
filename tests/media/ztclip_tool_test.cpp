// The ztclip tool: conversions between the built-in formats and sequences of
// them lose nothing; failures say why and exit non-zero.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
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
        tool = std::string(ZT_BUILD_DIR) + "ztclip";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztclip is not built here";
    }
    // Runs the tool; returns its exit status, with standard error in `errors`.
    int run(const std::string &arguments, std::string *errors = nullptr, std::string *output = nullptr) {
        std::string err = folder / "stderr.txt", out = folder / "stdout.txt";
        int status = std::system((tool + " " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
        if (errors) *errors = readAll(err);
        if (output) *output = readAll(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<ZTBitmap *> readAllFrames(const std::string &path) {
        std::vector<ZTBitmap *> frames;
        ZTClip *clip = openStored(path);
        if (!clip) return frames;
        BeginClipIOZT(clip, TagDone);
        for (int i = 0; i < clip->frameCount; ++i) frames.push_back(readFrame(clip, i));
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
        return frames;
    }
    std::string q(const std::string &path) { return "'" + path + "'"; }
    std::string tool;
};

TEST_F(ZtclipTool, ConvertsBetweenFormatsAndSequencesWithoutLoss) {
    std::vector<ZTBitmap *> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(randomPicture(33, 17, uint32_t(i)));
    std::string film = folder / "in.flm";
    ASSERT_TRUE(writeClip(film, frames, [](ZTClip *c) {
        c->alphaMode = 2;
        c->alphaPremultiplied = 0;
        c->fileRate = 24;
    }));
    std::string errors;
    ASSERT_EQ(run("convert " + q(film) + " " + q(folder / "a.ei"), &errors), 0) << errors;
    EXPECT_EQ(errors, "");  // no progress bar when standard error is not a terminal
    ASSERT_EQ(run("convert " + q(folder / "a.ei") + " " + q(folder / "shot[####].ei"), &errors), 0) << errors;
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
    EXPECT_EQ(pixel(part[0], 5, 5), pixel(frames[1], 5, 5) | 0xFF000000u);

    std::string output;
    ASSERT_EQ(run("info " + q(folder / "part.ei") + " " + q(folder / "shot[####].ei"), &errors, &output), 0);
    EXPECT_NE(output.find("Frame File"), std::string::npos) << output;
    EXPECT_NE(output.find("33 x 17"), std::string::npos) << output;
    EXPECT_NE(output.find("24 bits"), std::string::npos) << output;
    EXPECT_NE(output.find("4 in 4 files"), std::string::npos) << output;
    EXPECT_NE(output.find("files 0 to 3"), std::string::npos) << output;
}

TEST_F(ZtclipTool, FailuresSayWhyAndExitNonZero) {
    std::string errors;
    EXPECT_EQ(run("info " + q(folder / "missing.ei"), &errors), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no such file"), std::string::npos) << errors;
    std::string text = folder.write("notes.txt", "hello");
    EXPECT_EQ(run("info " + q(text), &errors), 1);
    EXPECT_NE(errors.find("not a format"), std::string::npos) << errors;
    std::string damaged = folder.write("bad.ei", std::string(40, '\x01'));
    EXPECT_EQ(run("convert " + q(damaged) + " " + q(folder / "x.flm"), &errors), 1);
    EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;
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
    std::string earlier = folder.write("out.flm", "an earlier file");
    std::string errors;
    EXPECT_EQ(run("convert " + q(cut) + " " + q(earlier), &errors), 1);
    EXPECT_NE(errors.find("cannot read frame 2"), std::string::npos) << errors;
    EXPECT_EQ(readAll(earlier), "an earlier file");
    EXPECT_EQ(run("convert " + q(cut) + " " + q(folder / "seq[##].ei"), &errors), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "seq00.ei"));
    // Nothing half-written is left under any name.
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"three.ei", "cut.ei", "out.flm", "stderr.txt", "stdout.txt"}));

    // Output and input the same file, also through another name or as a sequence.
    std::filesystem::create_hard_link(folder / "three.ei", folder / "alias.ei");
    for (const std::string &out : {folder / "three.ei", folder / "alias.ei", folder / "./three.ei"}) {
        EXPECT_EQ(run("convert " + q(folder / "three.ei") + " " + q(out), &errors), 1) << out;
        EXPECT_NE(errors.find("is also an input"), std::string::npos) << errors;
    }
    EXPECT_EQ(readAll(folder / "three.ei"), whole);
    ASSERT_EQ(run("convert " + q(folder / "three.ei") + " " + q(folder / "s[#].ei"), &errors), 0) << errors;
    Bytes second = readAll(folder / "s1.ei");
    EXPECT_EQ(run("convert " + q(folder / "s[#].ei") + " " + q(folder / "s[#].ei"), &errors), 1);
    EXPECT_NE(errors.find("is also an input"), std::string::npos) << errors;
    EXPECT_EQ(readAll(folder / "s1.ei"), second);
}

TEST_F(ZtclipTool, FifosFrameRangesAndOutputErrorsAreRefusedClearly) {
    ASSERT_TRUE(writeClip(folder / "ok.ei", {solid(4, 4, 0xFF406080), solid(4, 4, 0xFF102030)}));
    std::string fifo = folder / "pipe.ei";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string errors;
    // Bounded by timeout(1): a FIFO must be refused, not waited on.
    tool = "timeout 20 " + tool;
    EXPECT_EQ(run("info " + q(fifo), &errors), 1);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(fifo), &errors), 1);
    EXPECT_NE(errors.find("not a plain file"), std::string::npos) << errors;

    for (const char *range : {"0-99999999999999999999", "0-2147483648", "4294967296-4294967297", "-1-1"}) {
        EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "x.flm") + " --frames " + range, &errors), 2)
            << range;
        EXPECT_NE(errors.find("--frames wants"), std::string::npos) << errors;
    }
    EXPECT_EQ(run("convert " + q(folder / "ok.ei") + " " + q(folder / "no/such/folder/x.flm"), &errors), 1);
    EXPECT_NE(errors.find("its folder does not exist"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("damaged"), std::string::npos) << errors;
}

TEST_F(ZtclipTool, AFrameCountBeyondTheFileIsNotBelieved) {
    ASSERT_TRUE(writeClip(folder / "three.ei", {solid(8, 4, 0xFF010101), solid(8, 4, 0xFF020202),
                                                 solid(8, 4, 0xFF030303)}));
    Bytes bytes = readAll(folder / "three.ei");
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
        FillAlphaZT(frames.back(), 255);
    }
    std::string film = folder / "in.flm";
    ASSERT_TRUE(writeClip(film, frames, [](ZTClip *c) { c->fileRate = 25; }));
    std::string errors, output;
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

}  // namespace
