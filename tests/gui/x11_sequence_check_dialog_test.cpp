// The sequence check dialog in a real X11 window under a private Xvfb server,
// answered by real pointer and key input (xdotool) while its modal loop runs.
#include <gtest/gtest.h>

#include <atomic>

#if ZT_TEST_HAVE_X11

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/dialogs/sequence_check_dialog.h"
#include "gui/windows/window_layer_headless.h"
#include "platform/window_system.h"
#include "support/temp_folder.h"
#include "support/xvfb_server.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_media.h"

// The leak suppression for SDL's D-Bus connection comes with x11_palette_test.cpp.

namespace {

using namespace zt::gui;
using zt::test::XvfbServer;

std::function<void(ZTPalette *)> &onShown() {
    static std::function<void(ZTPalette *)> f;
    return f;
}
void shownTrampoline(ZTPalette *p) {
    if (onShown()) onShown()(p);
}

class RealSequenceDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        server_.useInThisProcess();
        TagItem tags[] = {{ZTI_NoFrame, 0},
                          {ZTI_WindowFlagA, 0},
                          {ZTI_HomeFolder, reinterpret_cast<unsigned long>(ZT_BUILD_DIR)},
                          {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
        ASSERT_FALSE(zt::platform::windowSystemHeadless());
        // A dialog the input never reaches gives up instead of holding the test.
        zt::headless::setMaxModalTicks(80);
        setSequenceDialogShownHook(shownTrampoline);
        for (int i = 0; i < 12; ++i) folder.write("s" + std::to_string(100 + i) + ".vpb", "x");
    }
    void TearDown() override {
        if (input_.joinable()) input_.join();
        setSequenceDialogShownHook(nullptr);
        onShown() = nullptr;
        FreeClipZT(clip_);
        if (ZTEnv) CleanUpZT();
        server_.stop();
        server_.leaveThisProcess();
    }

    // Runs the discovery and the dialog; `actions` are xdotool argument lists
    // played once the dialog is on screen, aimed at points of its items.
    int check(const char *opened, std::function<std::vector<std::vector<std::string>>(ZTPalette *)> actions) {
        clip_ = NewClipZT();
        clip_->fileSpec = MakeFileSpecZT((folder / opened).c_str());
        onShown() = [this, actions](ZTPalette *p) {
            auto plays = actions(p);
            input_ = std::thread([this, plays] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));  // mapped and drawn
                // A busy machine may map the dialog late and lose the first input:
                // play it again, and in the end cancel, so the test fails rather than hangs.
                for (int round = 0; round < 3 && !answered_; ++round) {
                    for (const auto &args : round < 2 ? plays : std::vector<std::vector<std::string>>{{"key", "Escape"}}) {
                        std::vector<std::string> full = args;
                        full.insert(full.begin(), "xdotool");
                        server_.run(full);
                        std::this_thread::sleep_for(std::chrono::milliseconds(60));
                    }
                    for (int wait = 0; wait < 100 && !answered_; ++wait)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        };
        int result = SequenceCheckZT(clip_, nullptr);
        answered_ = true;
        return result;
    }
    static std::vector<std::string> clickOn(ZTPalette *p, uint16_t id) {
        long x = 0, y = 0;
        GetItemScreenPosZT(FindItem2ZT(p, id), &x, &y);
        return {"mousemove", std::to_string(x + 6), std::to_string(y + 6), "click", "1"};
    }

    XvfbServer server_;
    zt::test::TempFolder folder;
    ZTClip *clip_ = nullptr;
    std::thread input_;
    std::atomic<bool> answered_{false};
};

TEST_F(RealSequenceDialog, ARealClickAndReturnKeepTheOpenedFile) {
    ASSERT_EQ(check("s105.vpb", [](ZTPalette *p) {
                  return std::vector<std::vector<std::string>>{clickOn(p, SeqSingle), {"key", "Return"}};
              }),
              1);
    EXPECT_EQ(clip_->sourceFrames, 1);
    EXPECT_EQ(std::string(clip_->fileSpec), folder / "s105.vpb");
}

TEST_F(RealSequenceDialog, ARealClickOnCancelCancels) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(check("s101.vpb", [](ZTPalette *p) {
                  return std::vector<std::vector<std::string>>{clickOn(p, SeqCancel)};
              }),
              0);
    EXPECT_EQ(GetErrorZT(), ZTERR_Cancelled);
    // Closed by the button, well before the modal loop's limit of 80 ticks would have ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    ASSERT_NE(clip_, nullptr);
    EXPECT_EQ(clip_->sourceFrames, 12);  // as the discovery made it
}

TEST_F(RealSequenceDialog, ARealConfirmTakesTheWholeSequence) {
    ASSERT_EQ(check("s103.vpb", [](ZTPalette *p) {
                  return std::vector<std::vector<std::string>>{clickOn(p, SeqWhole), clickOn(p, SeqConfirm)};
              }),
              1);
    EXPECT_EQ(clip_->sourceFrames, 12);
    ASSERT_NE(clip_->seqNumbers, nullptr);
    EXPECT_EQ(clip_->seqNumbers[0], 100);
    EXPECT_EQ(clip_->seqNumbers[11], 111);
}

}  // namespace

#endif
