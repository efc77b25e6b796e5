// The sequence check dialog as a modal palette, driven headless by input
// injected through SDL's queue once it is on screen: trimming, the count
// rule, the single-frame choice, rates from the footage presets, the keys,
// and the answers given without anyone to ask.
#include <gtest/gtest.h>

#include <functional>

#include "gui/dialogs/sequence_check_dialog.h"
#include "real_gui_fixture.h"
#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_media.h"

namespace {

using namespace zt::gui;

// The dialog's hook is a plain function pointer and cannot carry captures, so each test stores its
// script here and shownTrampoline forwards to it.
std::function<void(ZTPalette *)> &onShown() {
    static std::function<void(ZTPalette *)> f;
    return f;
}
// An empty script is allowed: the dialog is then shown and nothing drives it.
void shownTrampoline(ZTPalette *p) {
    if (onShown()) onShown()(p);
}

// A test sets onShown and then calls check, which returns only when the dialog has been answered.
// The script runs in between, while the palette exists. What it does through commit takes effect
// at once; clicks and keys are only queued, and the dialog reads them after the script returns, in
// the order they were pushed.
class SequenceDialog : public RealGui {
protected:
    void SetUp() override {
        // The library's texts, for the titles and the rate choices.
        TagItem tags[] = {{ZTI_NoFrame, 0},
                          {ZTI_WindowFlagA, 0},
                          {ZTI_HomeFolder, reinterpret_cast<unsigned long>(ZT_BUILD_DIR)},
                          {TagDone, 0}};
        // Called directly instead of through RealGui::SetUp, which passes no home folder.
        start(tags);
        setSequenceDialogShownHook(shownTrampoline);
        // Frames 0 to 99 without a hole, which is where the first, last and count values of 0, 99
        // and 100 in the tests come from. The files hold a single byte; the picture size and the
        // rate come from the clip fields that check fills in.
        for (int i = 0; i < 100; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.vpb", i);
            folder.write(name, "x");
        }
    }
    // The hook goes first, and the clip is freed while the library is still running, before the
    // base class shuts it down.
    void TearDown() override {
        setSequenceDialogShownHook(nullptr);
        onShown() = nullptr;
        FreeClipZT(clip);
        RealGui::TearDown();
    }

    // A clip opened from one frame file and run through the discovery and the dialog.
    int check(const char *opened, int width = 64, int height = 48, double rate = 30.0) {
        // Lets one test call check several times. The latest clip stays alive afterwards, so that
        // the test can inspect what the dialog wrote into it.
        FreeClipZT(clip);
        clip = NewClipZT();
        clip->fileSpec = MakeFileSpecZT((folder / opened).c_str());
        clip->width = width, clip->height = height;
        clip->fileRate = rate;
        // Reset so that a pointer from an earlier dialog cannot pass for this one.
        shown = nullptr;
        return SequenceCheckZT(clip, nullptr);
    }

    // An entry committed in a text box, as the box reports it.
    static void commit(ZTPalette *p, uint16_t id, double value) {
        // Setting the state does not tell the dialog anything, so the event is built by hand and
        // given to the palette's callback. The callback runs before commit returns, and the
        // dependent boxes can be read right away.
        ZTItem *box = FindItem2ZT(p, id);
        SetGadgetStateZT(box, value);
        ZTEvent e{};
        e.kind = ZTEV_Gadget;
        e.data = reinterpret_cast<unsigned long>(box);
        e.qualifiers = ZTQ_FieldCommitted;
        e.palette = p;
        p->callback(&e);
    }
    // The item is not checked for null, so the id must exist in the palette.
    static double value(ZTPalette *p, uint16_t id) { return FindItem2ZT(p, id)->realValue; }
    // The confirm button serves only to find the native window that receives the key; it is not
    // pressed itself.
    static void key(ZTPalette *p, SDL_Keycode sym) {
        zt::platform::Window *w = nativeOfItem(FindItem2ZT(p, SeqConfirm));
        zt::test::pushKey(w, sym, 0, true);
        zt::test::pushKey(w, sym, 0, false);
    }

    zt::test::TempFolder folder;
    ZTClip *clip = nullptr;
    ZTPalette *shown = nullptr;
};

TEST_F(SequenceDialog, OpensAsAModalPaletteWithItsGadgets) {
    struct Expect {
        uint16_t id;
        ZTGadgetType type;
    };
    onShown() = [this](ZTPalette *p) {
        shown = p;
        EXPECT_EQ(p->mode, ZTModeModal);
        EXPECT_EQ(ZTEnv->modalPalette, p);
        EXPECT_STREQ(p->title, GetStringZT(505000));
        EXPECT_STRNE(p->title, "");
        // Item 8, the rate choice, is left out of this table and checked below together with its
        // number of entries.
        for (Expect e : {Expect{1, ZTGadgetRadio}, {2, ZTGadgetRadio}, {3, ZTGadgetLabel}, {4, ZTGadgetTextBox},
                         {5, ZTGadgetTextBox}, {6, ZTGadgetTextBox}, {7, ZTGadgetLabel}, {9, ZTGadgetTextBox},
                         {10, ZTGadgetButton}, {11, ZTGadgetButton}}) {
            ZTItem *i = FindItem2ZT(p, e.id);
            // A failed assertion here leaves only the script, not the test. The cancel click is
            // then never queued, and the dialog ends by its own headless cancelling.
            ASSERT_NE(i, nullptr) << e.id;
            EXPECT_EQ(i->type, e.type) << e.id;
            EXPECT_FALSE(i->flags & ZTIF_Disabled) << e.id;
        }
        ASSERT_NE(FindItem2ZT(p, 8), nullptr);
        EXPECT_EQ(List_Entries(&FindItem2ZT(p, 8)->choices), 8);
        EXPECT_EQ(FindItem2ZT(p, 1)->state, 1);
        EXPECT_EQ(FindItem2ZT(p, 2)->state, 0);
        EXPECT_EQ(value(p, SeqFirst), 0);
        EXPECT_EQ(value(p, SeqLast), 99);
        EXPECT_EQ(value(p, SeqCount), 100);
        EXPECT_EQ(FindItem2ZT(p, SeqFirst)->realMaximum, 99);
        EXPECT_EQ(FindItem2ZT(p, SeqCount)->realMaximum, 100);
        // Group 1 stands above the range, the buttons at the bottom.
        EXPECT_LT(FindItem2ZT(p, SeqWhole)->group->rect.y, FindItem2ZT(p, SeqFirst)->group->rect.y);
        EXPECT_LT(FindItem2ZT(p, SeqRate)->group->rect.y, FindItem2ZT(p, SeqConfirm)->group->rect.y);
        click(FindItem2ZT(p, SeqCancel));
    };
    EXPECT_EQ(check("f0003.vpb"), 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetErrorZT(), ZTERR_Cancelled);
    // The pointer is stale by now and is used only as a key for the lookup, never read through.
    EXPECT_EQ(FindPaletteZT(shown), nullptr);
    EXPECT_EQ(ZTEnv->modalPalette, nullptr);
}

TEST_F(SequenceDialog, ARangeTrimsTheSequence) {
    onShown() = [](ZTPalette *p) {
        commit(p, SeqFirst, 10);
        // Both ends count: 99 - 10 + 1.
        EXPECT_EQ(value(p, SeqCount), 90);
        // The fraction is cut off, giving 19 and a count of 19 - 10 + 1 = 10; rounding up to 20
        // would give 11.
        commit(p, SeqLast, 19.7);  // whole numbers
        EXPECT_EQ(value(p, SeqCount), 10);
        click(FindItem2ZT(p, SeqConfirm));
    };
    ASSERT_EQ(check("f0042.vpb"), 1);
    EXPECT_EQ(clip->sourceFrames, 10);
    ASSERT_NE(clip->seqNumbers, nullptr);
    // The list holds the frames' own numbers, 10 to 19, not positions from 0. The opened frame 42
    // lies outside the range and has no influence on it.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(clip->seqNumbers[k], 10 + k);
    EXPECT_EQ(clip->fileRate, 30.0);
}

TEST_F(SequenceDialog, TheCountIsClampedAndMovesTheLastFrame) {
    onShown() = [](ZTPalette *p) {
        commit(p, SeqFirst, 95);
        commit(p, SeqCount, 500);
        // Frames 95 to 99 are all that remain from the first one, so 500 becomes 5 and the last
        // frame stays 99.
        EXPECT_EQ(value(p, SeqCount), 5);
        EXPECT_EQ(value(p, SeqLast), 99);
        commit(p, SeqCount, -3);
        // The count never falls below one frame, which puts the last frame on the first, 95.
        EXPECT_EQ(value(p, SeqCount), 1);
        EXPECT_EQ(value(p, SeqLast), 95);
        // The lower end of the range is held at 0 and the upper end at 99, which restores the full
        // count of 100.
        commit(p, SeqFirst, -4);
        EXPECT_EQ(value(p, SeqFirst), 0);
        commit(p, SeqLast, 1000);
        EXPECT_EQ(value(p, SeqLast), 99);
        EXPECT_EQ(value(p, SeqCount), 100);
        key(p, SDLK_ESCAPE);
    };
    EXPECT_EQ(check("f0001.vpb"), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_Cancelled);
}

TEST_F(SequenceDialog, OneSelectedFrameBecomesItsFile) {
    onShown() = [](ZTPalette *p) {
        commit(p, SeqFirst, 7);
        commit(p, SeqLast, 7);
        key(p, SDLK_RETURN);
    };
    ASSERT_EQ(check("f0050.vpb"), 1);
    EXPECT_EQ(clip->sourceFrames, 1);
    // A single frame is not kept as a sequence of one: there is no number list, and the file name
    // moves from the opened frame 50 to the selected frame 7.
    EXPECT_EQ(clip->seqNumbers, nullptr);
    EXPECT_EQ(std::string(clip->fileSpec), folder / "f0007.vpb");
}

TEST_F(SequenceDialog, TheSingleFrameChoiceKeepsTheOpenedFileAndIsRemembered) {
    onShown() = [](ZTPalette *p) {
        // The click has to be queued before the key, because the o key confirms whatever choice is
        // set when it arrives.
        click(FindItem2ZT(p, SeqSingle));
        key(p, SDLK_o);
    };
    ASSERT_EQ(check("f0063.vpb"), 1);
    EXPECT_EQ(clip->sourceFrames, 1);
    EXPECT_EQ(clip->seqNumbers, nullptr);
    EXPECT_EQ(std::string(clip->fileSpec), folder / "f0063.vpb");

    // The next dialog starts there, with the range disabled; switching back
    // to the whole sequence gives the whole sequence.
    onShown() = [](ZTPalette *p) {
        EXPECT_EQ(FindItem2ZT(p, SeqSingle)->state, 1);
        EXPECT_EQ(FindItem2ZT(p, SeqWhole)->state, 0);
        for (uint16_t id : {SeqFirst, SeqLast, SeqCount, SeqRateChoice, SeqRate})
            EXPECT_TRUE(FindItem2ZT(p, id)->flags & ZTIF_Disabled) << id;
        click(FindItem2ZT(p, SeqWhole));
        key(p, SDLK_KP_ENTER);
    };
    // The same library session as the first dialog, which is how the remembered choice reaches
    // this one.
    ASSERT_EQ(check("f0010.vpb"), 1);
    EXPECT_EQ(clip->sourceFrames, 100);
    // A whole sequence is named by a pattern, with one # for each digit of the frame number.
    EXPECT_EQ(std::string(clip->fileSpec), folder / "f[####].vpb");
}

TEST_F(SequenceDialog, TheRateStartsFromTheFootagePresets) {
    struct Case {
        int w, h;
        double fileRate, shown;
        // Position in the rate list, counted from 1: 3 is 24, 4 is 25, 5 is 29.97, 6 is 30 and 7
        // is 60. The last, 8, stands for a rate that matches none of these, such as 12.5.
        long choice;
    };
    const Case cases[] = {
        {720, 486, 30.0, 29.97, 5},  // the default rate gives way to the preset's
        {720, 486, 24.0, 24.0, 3},
        {64, 48, 30.0, 30.0, 6},
        {720, 576, 12.5, 12.5, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " at " + std::to_string(c.fileRate));
        // Capturing c by reference works because check runs the script before the iteration ends;
        // the script is replaced before the next dialog after the loop.
        onShown() = [&c](ZTPalette *p) {
            EXPECT_EQ(value(p, SeqRate), c.shown);
            EXPECT_EQ(FindItem2ZT(p, SeqRateChoice)->state, c.choice);
            key(p, SDLK_c);
        };
        EXPECT_EQ(check("f0000.vpb", c.w, c.h, c.fileRate), 0);
    }
    // A chosen rate goes into the value and is the clip's on confirming.
    onShown() = [](ZTPalette *p) {
        ZTItem *choice = FindItem2ZT(p, SeqRateChoice);
        // As in commit, the state alone changes nothing else; the event makes the dialog copy the
        // rate into the value box.
        SetGadgetStateZT(choice, 7.0);
        ZTEvent e{};
        e.kind = ZTEV_Gadget;
        e.data = reinterpret_cast<unsigned long>(choice);
        e.palette = p;
        p->callback(&e);
        EXPECT_EQ(value(p, SeqRate), 60.0);
        commit(p, SeqRate, 25.0);
        // The link works the other way too: a typed 25 selects its entry, and 23.5, which has
        // none, selects 8.
        EXPECT_EQ(choice->state, 4);
        commit(p, SeqRate, 23.5);
        EXPECT_EQ(choice->state, 8);
        click(FindItem2ZT(p, SeqConfirm));
    };
    ASSERT_EQ(check("f0000.vpb"), 1);
    // The value box decides the clip's rate, so the last typed number wins over the earlier choice
    // of 60.
    EXPECT_EQ(clip->fileRate, 23.5);
}

TEST_F(SequenceDialog, AnswersWithoutAnyoneToAsk) {
    // Headless and no input: cancelled after a few ticks, never waiting for ever.
    int shownCount = 0;
    onShown() = [&shownCount](ZTPalette *) { ++shownCount; };
    EXPECT_EQ(check("f0020.vpb"), 0);
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(GetErrorZT(), ZTERR_Cancelled);

    // The answer mode answers unseen: 2 cancels, 1 confirms the whole sequence.
    SetErrorModeZT(2);
    EXPECT_EQ(check("f0020.vpb"), 0);
    SetErrorModeZT(1);
    ASSERT_EQ(check("f0020.vpb", 720, 486), 1);
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(clip->sourceFrames, 100);
    // The preset still replaces the default rate of 30 for 720 x 486, although no dialog was
    // shown.
    EXPECT_EQ(clip->fileRate, 29.97);
    SetErrorModeZT(0);
}

}  // namespace
