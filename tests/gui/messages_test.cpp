// Message palettes: their layout, answers by click and by key, nesting, the
// answer without anyone to give it, and formats from a hostile translation.
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/messages/message_palettes.h"
#include "gui/windows/window_layer_headless.h"
#include "real_gui_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace msg = zt::messages;

// What the test does once a message palette is shown.
std::function<void(ZTPalette *)> &onShown() {
    // Function-local, so it is built on first use. The tests store lambdas here that refer to
    // their own locals, so it has to be emptied before those locals are gone.
    static std::function<void(ZTPalette *)> f;
    return f;
}

// Reads onShown() at each call, so a test can change its handler without installing the hook
// again. An empty handler leaves the message without an answer.
void shownHook(ZTPalette *p) {
    if (onShown()) onShown()(p);
}

zt::platform::Window *windowOf(ZTPalette *p) {
    long x = 0, y = 0;
    return zt::gui::nativeOf(zt::gui::nativeHost(p->window, &x, &y));
}

void pressKey(ZTPalette *p, SDL_Keycode sym) {
    zt::test::pushKey(windowOf(p), sym, 0, true);
    zt::test::pushKey(windowOf(p), sym, 0, false);
}

// The buttons are in the second group (the text lines in the first share their ids).
ZTItem *button(ZTPalette *p, unsigned short id) {
    // A list ends in a marker node whose succ is null. With one group, head->succ is that marker;
    // with none it is null. Both give a null button.
    Node *second = p->groups.head->succ;
    if (!second || !second->succ) return nullptr;
    for (Node *n = reinterpret_cast<ZTGroup *>(second)->items.head; n->succ; n = n->succ)
        if (n->id == id) return reinterpret_cast<ZTItem *>(n);
    return nullptr;
}

// Ids from 1000 up are looked up in the whole palette. Smaller ones go through button(), since
// FindItem2ZT gives the text line with the same id.
void clickItem(ZTPalette *p, unsigned short id) {
    ZTItem *item = id >= 1000 ? FindItem2ZT(p, id) : button(p, id);
    ASSERT_NE(item, nullptr);
    ZTRectT<long> r = zt::gui::itemArea(item);
    zt::test::pushClick(windowOf(p), r.x + r.width / 2, r.y + r.height / 2);
}

class Messages : public RealGui {
protected:
    void SetUp() override {
        RealGui::SetUp();
        msg::setShownHook(shownHook);
        zt::headless::setMaxModalTicks(50);  // a message nothing answers fails instead of waiting
    }
    // The hook and the handler go before the base class takes the GUI down: the handler's captured
    // locals ended with the test body.
    void TearDown() override {
        msg::setShownHook(nullptr);
        onShown() = nullptr;
        RealGui::TearDown();
    }
};

TEST_F(Messages, QuestionsAreAnsweredByClickAndByKey) {
    struct Case {
        const char *what;
        std::function<void(ZTPalette *)> answer;
        int expected;
    } cases[] = {
        {"Return", [](ZTPalette *p) { pressKey(p, SDLK_RETURN); }, 1},
        {"keypad Enter", [](ZTPalette *p) { pressKey(p, SDLK_KP_ENTER); }, 1},
        {"o", [](ZTPalette *p) { pressKey(p, SDLK_o); }, 1},
        {"Escape", [](ZTPalette *p) { pressKey(p, SDLK_ESCAPE); }, 0},
        {"c", [](ZTPalette *p) { pressKey(p, SDLK_c); }, 0},
        {"first button", [](ZTPalette *p) { clickItem(p, msg::FirstButtonId); }, 1},
        {"second button", [](ZTPalette *p) { clickItem(p, msg::SecondButtonId); }, 0},
    };
    for (const Case &c : cases) {
        std::string title1, title2;
        onShown() = [&](ZTPalette *p) {
            EXPECT_EQ(p->node.id, 32600u);
            EXPECT_EQ(p->mode, ZTModeModal);
            EXPECT_TRUE(p->flags & ZTPF_NoTitle);
            title1 = button(p, msg::FirstButtonId)->text;
            title2 = button(p, msg::SecondButtonId)->text;
            c.answer(p);
        };
        EXPECT_EQ(AskUser2ZT("Replace", nullptr, "Replace %s?", "a.tif"), c.expected) << c.what;
        EXPECT_EQ(title1, "Replace");
        // A null title falls back to string 500001. The first character decides: if that text is
        // empty, "Cancel" is expected.
        EXPECT_EQ(title2, *GetStringZT(500001) ? GetStringZT(500001) : "Cancel");
        EXPECT_EQ(FindPaletteZT(uint16_t(32600)), nullptr) << "the message palette is closed";
    }
    // A message with one button closes on Return as on Escape.
    int shown = 0;
    onShown() = [&](ZTPalette *p) {
        ++shown;
        EXPECT_EQ(button(p, msg::SecondButtonId), nullptr);
        pressKey(p, SDLK_ESCAPE);
    };
    UserMessageZT("Done: %d files", 3);
    StopAlertZT("Failed: %s", "disk");
    EXPECT_EQ(shown, 2);
}

TEST_F(Messages, LinesStackWithGapsOfTwo) {
    std::vector<std::string> lines;
    onShown() = [&](ZTPalette *p) {
        // Text lines have the ids 1, 2, 3 from the top. A line of height 12 at y 0 puts the next
        // at 0 + 12 + 2 = 14.
        for (unsigned short id = 1; id <= 3; ++id) {
            ZTItem *t = FindItem2ZT(p, id);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->kind, ZTItemText);
            lines.push_back(t->text);
            if (id > 1) {
                ZTItem *above = FindItem2ZT(p, id - 1);
                EXPECT_EQ(t->y, above->y + above->height + 2);
                EXPECT_EQ(t->x, above->x);
            }
        }
        pressKey(p, SDLK_ESCAPE);
    };
    EXPECT_EQ(AskUserZT("one\ntwo\r\nthree"), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

// A palette of the test's own that asks a question while its modal loop runs.
int innerAnswer = -1;
// Set before the question is asked: it runs a modal loop of its own, and another tick for the
// outer palette would ask a second time.
bool asked = false;
void askingPalette(ZTEvent *e) {
    if (e->kind != ZTEV_Tick || asked) return;
    asked = true;
    innerAnswer = AskUserZT("Inner?");
    EXPECT_EQ(ZTEnv->modalPalette, e->palette) << "back in the outer palette";
    ClosePaletteZT(e->palette);
}

TEST_F(Messages, AMessageFromAModalPaletteGoesOneLevelDeeper) {
    innerAnswer = -1;
    asked = false;
    unsigned long innerId = 0;
    onShown() = [&](ZTPalette *p) {
        innerId = p->node.id;
        pressKey(p, SDLK_RETURN);
    };
    InitPaletteZT();
    InitGroupZT();
    AddTextZT(1, 0, 0, "outer", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(7, "Outer", ZTPA_Callback, reinterpret_cast<unsigned long>(askingPalette), TagDone));
    SetCurrentPaletteZT(7);
    // Modal, so this returns only after askingPalette has closed the palette, and the checks below
    // see the finished result.
    DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, ZTPA_NoPrefs, 1UL, TagDone);
    EXPECT_EQ(innerAnswer, 1);
    // A message on its own has id 32600; one asked above a modal palette gets 32600 + 1, so the
    // two levels don't share an id.
    EXPECT_EQ(innerId, 32601u);
    EXPECT_EQ(ZTEnv->modalPalette, nullptr);
}

TEST_F(Messages, AScrollMessageShowsItsTextAndScrolls) {
    bool seenArea = false;
    onShown() = [&](ZTPalette *p) {
        ZTItem *area = FindItem2ZT(p, msg::TextAreaId);
        ZTItem *scroller = FindItem2ZT(p, msg::TextScrollerId);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(scroller, nullptr);
        EXPECT_GE(area->width, 500);
        EXPECT_EQ(area->height, 300);
        seenArea = true;
        clickItem(p, msg::FirstButtonId);
    };
    std::string text;
    // A hundred lines in an area of height 300 leave 3 for each, so the text cannot fit without
    // scrolling.
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    UserScrollMessageZT("Log of the run", text.c_str());
    EXPECT_TRUE(seenArea);
}

// Nobody there: no display, no input and no test giving any.
TEST_F(Messages, WithNobodyToAnswerAQuestionIsCancelledAndLogged) {
    // Without the hook nothing can supply an answer, so the question must return as cancelled
    // rather than wait.
    msg::setShownHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskUserZT("Overwrite %s?", "frame.tif"), 0);
    UserMessageZT("All %d done", 4);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Overwrite frame.tif?"), std::string::npos) << err;
    EXPECT_NE(err.find("All 4 done"), std::string::npos) << err;
    EXPECT_EQ(FindPaletteZT(uint16_t(32600)), nullptr);
}

// A translated string file whose texts read other arguments than the originals.
TEST(HostileTranslation, FallsBackToTheOriginalTextAndSaysSoOnce) {
    // Not a Messages test: it needs a home folder of its own at InitZT, so it sets up and takes
    // down the library by itself.
    zt::test::forgetDisplay();
    zt::test::TempFolder home;
    std::string header;
    {
        std::ifstream in(std::string(ZT_TEST_DATA_DIR) + "../../Locale/ZTLibStr.h");
        header.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(header.empty());
    home.write("Locale/ZTLibStr.h", header);
    // Three kinds of translation: LocateFile reads two more arguments than the one passed, and %n
    // would write through a pointer; LocateSequence reads the same single string;
    // SequenceIncomplete reads the number before the string.
    home.write("Locale/ZTLibStr.txt",
               "#include \"Locale/ZTLibStr.h\"\n"
               "#define ZTS_ButtonOK \"Gut\"\n"
               "#define ZTS_ButtonCancel \"Nein\"\n"
               "#define ZTS_LocateFile \"%s%s%n\"\n"
               "#define ZTS_LocateSequence \"Die Sequenz '%s' fehlt. Suchen?\"\n"
               "#define ZTS_SequenceIncomplete \"%ld Bilder von '%s' fehlen.\"\n");
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, reinterpret_cast<unsigned long>(home.path().c_str()),
                     ZTI_NoFrame, 0UL, ZTI_WindowFlagA, 0UL, TagDone),
              nullptr);
    // The bad text is loaded unchanged. It is turned down only when a message is about to format
    // arguments with it.
    ASSERT_STREQ(GetStringZT(500003), "%s%s%n");
    std::vector<std::string> shownTexts;
    onShown() = [&](ZTPalette *p) {
        shownTexts.push_back(FindItem2ZT(p, 1)->text);
        pressKey(p, SDLK_RETURN);
    };
    msg::setShownHook(shownHook);
    testing::internal::CaptureStderr();
    // Asked twice with different names: the fallback must work each time, while the log line comes
    // once.
    EXPECT_EQ(AskUser2ZT(500006ul, 500007ul, 500003ul, "a.tif"), 1);
    EXPECT_EQ(AskUser2ZT(500006ul, 500007ul, 500003ul, "b.tif"), 1);
    EXPECT_EQ(AskUser2ZT(500006ul, 500007ul, 500002ul, "clip.[###].tif"), 1);  // a good translation
    // With ("clip", 3L) the translation would read the pointer as its %ld and 3 as the address for
    // its %s.
    UserMessageZT(503015ul, "clip", 3L);  // the arguments swapped: the original
    std::string err = testing::internal::GetCapturedStderr();
    // Everything is taken down before the ASSERT below, which could otherwise leave the hook and
    // the library in place for the next test.
    msg::setShownHook(nullptr);
    onShown() = nullptr;
    CleanUpZT();
    ASSERT_EQ(shownTexts.size(), 4u);
    EXPECT_EQ(shownTexts[0], "The file 'a.tif' cannot be found.");
    EXPECT_EQ(shownTexts[1], "The file 'b.tif' cannot be found.");
    EXPECT_EQ(shownTexts[2], "Die Sequenz 'clip.[###].tif' fehlt. Suchen?");
    EXPECT_EQ(shownTexts[3], "Some frames of the sequence 'clip' are missing (3).");
    size_t first = err.find("string 500003");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("string 500003", first + 1), std::string::npos) << "said once: " << err;
    EXPECT_NE(err.find("string 503015"), std::string::npos) << err;
}

}  // namespace
