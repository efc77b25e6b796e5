// The ztclip tool: conversions between the built-in formats and sequences of
// them lose nothing; failures say why and exit non-zero.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;
using zt::test::readAll;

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

}  // namespace
