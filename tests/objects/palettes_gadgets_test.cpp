// Palette, dialog and gadget objects on the running user interface (headless),
// with input injected at their windows: the answers of the dialogs, the
// routing of palette and custom gadget events, and the handler order.
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer_headless.h"
#include "gui/real_gui_fixture.h"
#include "zt_objects.h"

namespace {

zt::platform::Window *windowOf(ZTPalette *p) {
    long x = 0, y = 0;
    // Unlike a tolerant lookup this reads the palette's window directly, so callers test p and
    // p->window first.
    return zt::gui::nativeOf(zt::gui::nativeHost(p->window, &x, &y));
}

void pressKey(ZTPalette *p, SDL_Keycode sym) {
    zt::test::pushKey(windowOf(p), sym, 0, true);
    zt::test::pushKey(windowOf(p), sym, 0, false);
}

void clickItem(ZTItem *item) {
    ZTRectT<long> r = zt::gui::itemArea(item);
    zt::test::pushClick(windowOf(item->group->palette), r.x + r.width / 2, r.y + r.height / 2);
}

// A dialog that runs a script of input once it is opened.
class ScriptedDialog : public ztcDialog {
public:
    ScriptedDialog(ZTEnvironment *env, std::function<void(ZTPalette *)> script)
        : ztcDialog(env, "Scripted"), script_(std::move(script)) {}
    int Handler(ZTEvent *event) override {
        // Noted before anything else happens, so the last entry is the last event the dialog
        // received.
        kinds.push_back(event->kind);
        // The script runs once the palette's window exists.
        if (script_ && !scripted_ && event->palette && event->palette->window && windowOf(event->palette)) {
            // Set before the script runs, because the script can cause further events that come
            // back into this method.
            scripted_ = true;
            script_(event->palette);
        }
        return ztcDialog::Handler(event);
    }
    void hideCancel() { SetButtonState(ZTC_CancelButton, 0); }
    std::vector<uint16_t> kinds;

private:
    std::function<void(ZTPalette *)> script_;
    bool scripted_ = false;
};

class ObjectPalettes : public RealGui {
protected:
    void SetUp() override {
        RealGui::SetUp();
        // Set after the base fixture, which brings the user interface up.
        zt::headless::setMaxModalTicks(50);  // a dialog nothing answers fails instead of waiting
    }
};

TEST_F(ObjectPalettes, PaletteIdsCountUp) {
    ScriptedDialog a(env, nullptr), b(env, nullptr);
    // Both ids come from one running counter. Only the step between them is fixed, as earlier
    // tests may have moved it on from its start.
    EXPECT_EQ(b.id(), a.id() + 1);
    EXPECT_GE(a.id(), 10000UL);
}

TEST_F(ObjectPalettes, DialogAnswersByKeyAndButton) {
    struct Case {
        const char *what;
        std::function<void(ZTPalette *)> input;
        int expected;
    };
    // Each row gives one input and the answer it should lead to, 1 for accepting and 0 for
    // cancelling; the letters o and c act as shortcuts for the two buttons.
    const Case cases[] = {
        {"Return", [](ZTPalette *p) { pressKey(p, SDLK_RETURN); }, 1},
        {"Escape", [](ZTPalette *p) { pressKey(p, SDLK_ESCAPE); }, 0},
        {"o", [](ZTPalette *p) { pressKey(p, SDLK_o); }, 1},
        {"c without a focused field", [](ZTPalette *p) { pressKey(p, SDLK_c); }, 0},
        {"OK button", [](ZTPalette *p) { clickItem(FindItem2ZT(p, ZTC_OkButton)); }, 1},
        {"Cancel button", [](ZTPalette *p) { clickItem(FindItem2ZT(p, ZTC_CancelButton)); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The shared result is preset to the opposite of what is expected, so an answer left over
        // from the previous row cannot pass.
        ztcPalette::dialogResult(c.expected ? 0 : 1);
        ScriptedDialog dialog(env, c.input);
        EXPECT_EQ(dialog.DoModal(0), c.expected);
        EXPECT_EQ(dialog.palette(), nullptr) << "closed, and the object kept no link";
        ASSERT_FALSE(dialog.kinds.empty());
        EXPECT_EQ(dialog.kinds.back(), ZTEV_Closed);
    }
}

TEST_F(ObjectPalettes, HiddenCancelButton) {
    // The script needs the dialog's own methods. The pointer is filled after construction, which
    // is early enough because the script runs only inside DoModal.
    ScriptedDialog *self = nullptr;
    ScriptedDialog dialog(env, [&](ZTPalette *p) {
        ZTItem *cancel = FindItem2ZT(p, ZTC_CancelButton);
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(cancel->flags & ZTIF_Hidden);
        self->hideCancel();
        // The item's flag follows the button state only once the dialog is refreshed.
        self->Refresh();
        EXPECT_TRUE(cancel->flags & ZTIF_Hidden);
        // With Cancel hidden, Return must still accept.
        pressKey(p, SDLK_RETURN);
    });
    self = &dialog;
    EXPECT_EQ(dialog.DoModal(0), 1);
}

TEST_F(ObjectPalettes, AskStringValueKeepsTheTyping) {
    ztcAskStringValue ask(env, 500000, 500001, 20, "abc");
    std::string shown;
    // The dialog is scripted from the application's view: its events go to the object.
    reaction() = nullptr;
    ztcPalette *object = &ask;
    (void)object;
    class Probe : public ztcAskStringValue {
    public:
        Probe(ZTEnvironment *env, std::string *shown) : ztcAskStringValue(env, 500000, 500001, 20, "abc"), shown_(shown) {}
        int Handler(ZTEvent *event) override {
            if (!done_ && event->palette && event->palette->window && windowOf(event->palette)) {
                // Done once, at the first event for which the window exists.
                done_ = true;
                ZTItem *field = FindItem2ZT(event->palette, 1);
                // Copied before the text is replaced below, so shown holds the value the dialog
                // was opened with.
                if (field && field->textBuffer) *shown_ = field->textBuffer;
                SetCurrentPaletteZT(event->palette);
                SetTextGadgetStateZT(1UL, "typed");
                // c with the entry focused types, it does not cancel.
                field->flags |= ZTIF_Focus;
                ZTEvent key{};
                key.kind = ZTEV_Key;
                key.code = 'c';
                key.palette = event->palette;
                // Called directly and on the base class: the answer can be read from key.result
                // straight away, and this override is not entered again.
                ztcAskStringValue::Handler(&key);
                cAnswered = key.result;
                // Taken back before Return is pressed, so the rest of the dialog runs as if the
                // mark had not been there.
                field->flags &= ~ZTIF_Focus;
                pressKey(event->palette, SDLK_RETURN);
            }
            return ztcAskStringValue::Handler(event);
        }
        int cAnswered = -1;
        bool done_ = false;

    private:
        std::string *shown_;
    } probe(env, &shown);
    EXPECT_EQ(probe.DoModal(0), 1);
    EXPECT_EQ(shown, "abc");
    // 0 means the key did not close the dialog; the starting value of -1 would show that the
    // script had not run.
    EXPECT_EQ(probe.cAnswered, 0);
    EXPECT_STREQ(probe.theValue(), "typed");
}

// A job that counts its steps.
class CountingJob : public ztcJob {
public:
    int JobRoutine(ZTJob *) override {
        ++steps;
        // The job asks to go on each time, so its count grows for as long as it is being stepped.
        return 1;
    }
    long steps = 0;
};

// A dialog that the user answers with Return once a few ticks have passed,
// noting how far both jobs have come by then.
class TickedDialog : public ztcDialog {
public:
    TickedDialog(ZTEnvironment *env, CountingJob *stepped, CountingJob *plain)
        : ztcDialog(env, "Ticked"), stepped_(stepped), plain_(plain) {}
    int Handler(ZTEvent *event) override {
        // The counter moves only for ticks that come with a palette, and the test for exactly 3
        // lets the block run a single time.
        if (event->kind == ZTEV_Tick && event->palette && ++ticks == 3) {
            steppedWhileOpen = stepped_->steps;
            plainWhileOpen = plain_->steps;
            // Reads through the job's record, so both jobs must have been started before the
            // dialog opens.
            heldWhileOpen = stepped_->job()->hold;
            pressKey(event->palette, SDLK_RETURN);
        }
        return ztcDialog::Handler(event);
    }
    int ticks = 0;
    // Starting at -1 keeps "not noted" apart from a true count of 0 steps.
    long steppedWhileOpen = -1, plainWhileOpen = -1;
    uint32_t heldWhileOpen = 0;

private:
    CountingJob *stepped_, *plain_;
};

// While a dialog runs modal every job is held; with jobs allowed the modal
// loop steps those marked to run while held, and none without.
TEST_F(ObjectPalettes, ModalDialogStepsOnlyJobsThatRunWhileHeld) {
    struct Case {
        const char *what;
        int allowJobs;
        bool steps;
    };
    const Case cases[] = {{"jobs allowed", 1, true}, {"jobs not allowed", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CountingJob stepped, plain;
        stepped.StartJob(0);
        plain.StartJob(0);
        ASSERT_EQ(stepped.JobIsRunning(), 1);
        // The mark sits on the library's record, so it is set after StartJob, when that record is
        // sure to exist.
        stepped.job()->flags |= ZTJF_StepWhenHeld;
        TickedDialog dialog(env, &stepped, &plain);
        EXPECT_EQ(dialog.DoModal(c.allowJobs), 1) << "answered by the injected Return";
        ASSERT_EQ(dialog.ticks >= 3, true);
        // One open modal dialog puts one hold on the job, and the hold is back at 0 once the
        // dialog has gone.
        EXPECT_EQ(dialog.heldWhileOpen, 1u);
        EXPECT_EQ(dialog.plainWhileOpen, 0) << "a held job is not stepped";
        if (c.steps)
            EXPECT_GT(dialog.steppedWhileOpen, 10) << "the modal loop stepped the job while the dialog ran";
        else
            EXPECT_EQ(dialog.steppedWhileOpen, 0);
        EXPECT_EQ(stepped.job()->hold, 0u);
        EXPECT_EQ(plain.job()->hold, 0u) << "the hold ends with the dialog";
    }
}

// A dialog with jobs allowed opened from a message that AdvanceGUIZT delivers
// still steps its jobs; the pump is back in force once the dialog is gone.
TEST_F(ObjectPalettes, ModalDialogWithJobsLiftsANestedPump) {
    CountingJob stepped, plain;
    stepped.StartJob(0);
    plain.StartJob(0);
    stepped.job()->flags |= ZTJF_StepWhenHeld;
    TickedDialog dialog(env, &stepped, &plain);
    // A floater that opens the dialog at its first tick.
    class Opener : public ztcDialog {
    public:
        // Its answer tells three stages apart: -1 before the dialog is opened, 0 while it is open,
        // and then whatever DoModal returned.
        Opener(ZTEnvironment *env, TickedDialog *dialog) : ztcDialog(env, "Opener"), dialog_(dialog) {}
        int Handler(ZTEvent *event) override {
            if (event->kind == ZTEV_Tick && answer < 0) {
                // Changed before the call, because ticks that arrive while the dialog runs would
                // otherwise open it again from within itself.
                answer = 0;
                answer = dialog_->DoModal(1);
            }
            return ztcDialog::Handler(event);
        }
        int answer = -1;

    private:
        TickedDialog *dialog_;
    } opener(env, &dialog);
    int &answer = opener.answer;
    ASSERT_EQ(opener.DoFloater(0), 1);
    // Goes on until the dialog has been accepted, with 400 passes of 5 ms as the limit, about two
    // seconds.
    for (int i = 0; i < 400 && answer <= 0; ++i) {
        AdvanceGUIZT(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(answer, 1);
    EXPECT_GT(dialog.steppedWhileOpen, 10);
    EXPECT_EQ(dialog.plainWhileOpen, 0);
    // Taken after the dialog has closed: the job is running and no longer held, yet five more
    // passes must not step it.
    long before = stepped.steps;
    for (int i = 0; i < 5; ++i) AdvanceGUIZT(1);
    EXPECT_EQ(stepped.steps, before) << "AdvanceGUIZT itself steps no jobs";
    opener.Close();
}

TEST_F(ObjectPalettes, DeletingTheObjectClosesItsPalette) {
    ScriptedDialog *dialog = new ScriptedDialog(env, nullptr);
    ASSERT_EQ(dialog->DoFloater(0), 1);
    ZTPalette *p = dialog->palette();
    ASSERT_NE(p, nullptr);
    // Copied out now, because the palette behind p is gone once the dialog has been deleted.
    unsigned short id = uint16_t(p->node.id);
    delete dialog;
    EXPECT_EQ(FindPaletteZT(id), nullptr) << "no palette routes to a deleted object";
    // Lets events still waiting for the closed window be handled while its object no longer
    // exists.
    pump(20);
}

// --- Gadgets

struct Recorder : ztcGadget {
    // Writes the kind of each event it is given into a list owned by the test, which therefore
    // outlives the gadget.
    Recorder(ztcPalette *p, std::vector<int> *log) : ztcGadget(p, 0), log_(log) {}
    int OnSetup(ZTCustomEvent *e) override { log_->push_back(e->kind); return 1; }
    int OnCleanUp(ZTCustomEvent *e) override { log_->push_back(e->kind); return 1; }
    int OnCreate(const ZTCustomEvent *e) override { log_->push_back(e->kind); return 1; }
    // Receives no event to take a number from, so it writes one of its own.
    int OnDestroy(void) override { log_->push_back(102); return 1; }
    int OnRedraw(int entire, int disabled) const override {
        // Three cases share this method: 104 for a whole drawing, -106 for a whole one when
        // disabled, and 105 for a partial one, whatever the disabled argument says.
        log_->push_back(entire ? (disabled ? -106 : 104) : 105);
        return 1;
    }
    int OnMouseDown(ZTCustomEvent *e) override { log_->push_back(e->kind); return 0; }
    int OnMouseUp(ZTCustomEvent *e) override { log_->push_back(e->kind); return 0; }
    // The unusual answer 7 makes it visible that the handler's result is passed back unchanged.
    int OnUser(ZTCustomEvent *e) override { log_->push_back(e->kind); return 7; }
    std::vector<int> *log_;
};

class GadgetPalette : public ztcPalette {
public:
    GadgetPalette(ZTEnvironment *env, std::vector<int> *log) : ztcPalette(env, "Gadgets"), log_(log) {}
    ~GadgetPalette() override { delete gadget; }
    void Initialize(unsigned short, short) override {
        InitGroupZT();
        // Initialize may be called again for the same palette, so the gadget from an earlier call
        // is released first.
        delete gadget;
        gadget = new Recorder(this, log_);
        gadget->AddGadget(0, 0, ZTGA_Width, 60UL, ZTGA_Height, 30UL, TagDone);
        EndGroupZT(1, 0, 0, static_cast<const char *>(nullptr), static_cast<TagItem *>(nullptr));
    }
    int Handler(ZTEvent *event) override {
        events.push_back(event->kind);
        // A nonzero answer asks for the default handling, and the Escape checks below depend on
        // that.
        return 1;
    }
    Recorder *gadget = nullptr;
    std::vector<uint16_t> events;

private:
    std::vector<int> *log_;
};

TEST_F(ObjectPalettes, GadgetEventsReachTheirHandlers) {
    std::vector<int> log;
    GadgetPalette palette(env, &log);
    ASSERT_EQ(palette.DoFloater(0), 1);
    // Creation and the first drawing need a few passes of the event loop before they appear in the
    // log.
    pump(40);
    ASSERT_NE(palette.gadget->item(), nullptr);
    // The item points back to its object, which is how the shared callback finds the gadget an
    // event belongs to.
    EXPECT_EQ(palette.gadget->item()->customData, palette.gadget);
    EXPECT_EQ(palette.gadget->width(), 60);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), 100) << "added first";
    EXPECT_NE(std::find(log.begin(), log.end(), 104), log.end()) << "drawn whole";

    log.clear();
    click(palette.gadget->item(), 5, 5);
    pump(40);
    // Keeps only the two mouse entries, because a click may also cause redraws whose number is not
    // fixed.
    std::vector<int> order;
    for (int k : log)
        if (k == 107 || k == 108) order.push_back(k);
    EXPECT_EQ(order, (std::vector<int>{108, 107}));

    // Disabled drawing goes to OnRedraw when OnDrawDisabled declines.
    log.clear();
    ZTCustomEvent e{};
    e.kind = ZTCE_DrawDisabled;
    e.item = palette.gadget->item();
    // The event is made by hand and given straight to the callback. Recorder has no OnDrawDisabled
    // of its own, so the default declines and OnRedraw is called for a whole, disabled drawing.
    EXPECT_EQ(ztcGadget::RoutineCallback(&e), 1);
    EXPECT_EQ(log, std::vector<int>{-106});
    e.kind = 116;
    EXPECT_EQ(ztcGadget::RoutineCallback(&e), 7) << "a kind only the application sends";

    // Events go to Handler, whose nonzero answer gives the default handling:
    // a repeated Escape does nothing, a plain one closes.
    ZTEvent key{};
    key.kind = ZTEV_Key;
    key.code = ZTKEY_Escape;
    key.qualifiers = ZTQ_Repeat;
    key.palette = palette.palette();
    // Preset to 1, so the 0 found at the end must have been written by the closing Escape.
    ztcPalette::dialogResult(1);
    ztcPalette::RoutineCallback(&key);
    EXPECT_NE(palette.palette(), nullptr);
    // The repeated key is answered with 0 and leaves the palette open; clearing the qualifier
    // below is the only change before the second try.
    EXPECT_EQ(key.result, 0);
    key.qualifiers = 0;
    ztcPalette::RoutineCallback(&key);
    EXPECT_EQ(key.result, 1);
    EXPECT_EQ(palette.palette(), nullptr);
    EXPECT_EQ(palette.events.back(), ZTEV_Closed);
    EXPECT_EQ(ztcPalette::dialogResult(), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), 103), log.end()) << "cleaned up with the palette";
    // The object outlives its item and must not keep a pointer to it after the palette has closed.
    EXPECT_EQ(palette.gadget->item(), nullptr) << "the gadget forgot the freed item";
}

TEST_F(ObjectPalettes, GadgetIdsCountUp) {
    std::vector<int> log;
    GadgetPalette palette(env, &log);
    // None of these is added to a group, so their ids come from construction alone and need no
    // item.
    Recorder a(&palette, &log), b(&palette, &log), c(&palette, &log);
    EXPECT_EQ(b.id(), a.id() + 1);
    EXPECT_EQ(c.id(), b.id() + 1);
    Recorder given(&palette, &log);
    given.id(5);
    EXPECT_EQ(given.id(), 5);
}

// --- Views

struct CanvasView : ztcView {
    CanvasView(ztcPalette *p, std::vector<int> *log) : ztcView(p), log_(log) {}
    // A nonzero answer claims the event and ends its handling, while 0 lets it go on to the
    // matching On method. Only kind 104 can be claimed.
    long Handler(ZTCustomEvent *e) override { return e->kind == 104 && claimDraw ? 1 : 0; }
    int OnNativeCreated(ZTCustomEvent *) override { log_->push_back(101); return 1; }
    int OnNativeKept(ZTCustomEvent *) override { log_->push_back(102); return 1; }
    int OnDrawEntire(ZTCustomEvent *) override { log_->push_back(104); return 1; }
    int OnDrawUpdate(ZTCustomEvent *e) override { log_->push_back(e->kind); return 1; }
    bool claimDraw = false;
    std::vector<int> *log_;
};

TEST_F(ObjectPalettes, ViewProcedureServesTheCurrentView) {
    std::vector<int> log;
    GadgetPalette palette(env, &log);
    CanvasView view(&palette, &log);
    ZTCustomEvent e{};
    e.kind = 104;
    // The current view is shared by all views although it is set through one of them; the static
    // procedure has no other way to find its object.
    view.currentView(nullptr);
    EXPECT_EQ(ztcView::ViewCallbackProc(&e), 0) << "no current view";
    view.currentView(&view);
    EXPECT_EQ(ztcView::ViewCallbackProc(&e), 1);
    // Handler answered 0, so the event went on to OnDrawEntire, which logged it.
    EXPECT_EQ(log, std::vector<int>{104});
    view.claimDraw = true;
    log.clear();
    EXPECT_EQ(ztcView::ViewCallbackProc(&e), 1);
    EXPECT_TRUE(log.empty()) << "the Handler's answer ends the handling";
    // claimDraw is still set, but Handler claims only 104, so this kind reaches OnDrawUpdate and
    // is logged.
    e.kind = 106;
    EXPECT_EQ(ztcView::ViewCallbackProc(&e), 1);
    EXPECT_EQ(log, std::vector<int>{106});
}

}  // namespace
