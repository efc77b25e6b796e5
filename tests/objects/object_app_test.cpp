// A small application written only with the classes of the object layer: a
// palette holding every ready-made gadget and buttons, a job that fills the
// progress bar, and a dialog asking for a name. Run headless with injected
// input, and under a private Xvfb server with its window compared pixel for
// pixel to the reference picture tests/data/object_app_palette.png (made
// again only on purpose: ZT_UPDATE_REFERENCE_PICTURES=1 writes it and passes).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer_headless.h"
#include "support/sdl_inject.h"
#include "tasks/job_scheduler.h"
#include "zt_objects.h"

#if ZT_TEST_HAVE_X11 && __has_include(<png.h>)
// The picture test needs both an X11 build and the PNG header; with either absent it is left out
// of the build and the headless test remains.
#define ZT_OBJECT_APP_PICTURE 1
#include "support/png_picture.h"
#include "support/reference_picture.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"
#endif

// SDL's X11 start opens a D-Bus connection whose read buffer libdbus never frees.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    // The leak checker's runtime finds this function by its name, which is why it needs C linkage
    // and must stay visible.
    return "leak:libdbus-1.so\n";
}

namespace {

constexpr unsigned short RunId = 2, NameId = 3;

zt::platform::Window *windowOf(ZTPalette *p) {
    long x = 0, y = 0;
    // Gives null while the palette has no window, which NameDialog uses as its sign that it is not
    // yet on screen.
    return p && p->window ? zt::gui::nativeOf(zt::gui::nativeHost(p->window, &x, &y)) : nullptr;
}

void clickItem(ZTItem *item) {
    ZTRectT<long> r = zt::gui::itemArea(item);
    // Aims at the middle of the item: an area starting at 10 and 80 wide is clicked at 50.
    zt::test::pushClick(windowOf(item->group->palette), r.x + r.width / 2, r.y + r.height / 2);
}

// Asks for a name; the test types it and presses Return once the dialog shows.
class NameDialog : public ztcAskStringValue {
public:
    NameDialog(ZTEnvironment *env, const char *typed)
        : ztcAskStringValue(env, 500000, 500000, 30, "nobody"), typed_(typed) {}
    int Handler(ZTEvent *event) override {
        if (!done_ && windowOf(event->palette)) {
            // Set before the input is given, so that events raised by the calls below do not start
            // the typing a second time.
            done_ = true;
            // The text call names only a gadget, not a palette, and works on the current one, so
            // that has to be chosen first.
            SetCurrentPaletteZT(event->palette);
            SetTextGadgetStateZT(1UL, typed_);
            zt::test::pushKey(windowOf(event->palette), SDLK_RETURN, 0, true);
            zt::test::pushKey(windowOf(event->palette), SDLK_RETURN, 0, false);
        }
        return ztcAskStringValue::Handler(event);
    }

private:
    const char *typed_;
    bool done_ = false;
};

class AppPalette;

class FillJob : public ztcJob {
public:
    explicit FillJob(AppPalette *palette) : palette_(palette) {}
    // Defined after AppPalette, because it uses that class's members and only the name is known
    // here.
    int JobRoutine(ZTJob *) override;

private:
    AppPalette *palette_;
};

class AppPalette : public ztcPalette {
public:
    // The job receives this before the palette is complete, which works because its constructor
    // only stores the pointer.
    explicit AppPalette(ztcApplication *app) : ztcPalette(app, "Objects"), job(this) {}
    ~AppPalette() override {
        // The order matters: the job goes first so that no step touches a dying gadget, then the
        // palette is closed, and only then are the gadget objects behind its items deleted.
        job.RemoveJob();
        Close();
        delete status;
        delete progress;
        delete tabs;
        delete info;
    }
    void Initialize(unsigned short, short) override {
        InitGroupZT();
        status = new ztcDisplayText(this, 0, 1, 0, 64);
        // Tag values passed as plain variable arguments are not converted, so they are written as
        // unsigned long; TagDone ends the list.
        status->AddGadget(0, 0, ZTGA_Width, 200UL, ZTGA_Height, 22UL, TagDone);
        progress = new ztcProgressBar(this, 0, 200, 12, 2);
        progress->Initialize(0x0204, -1);
        tabs = new ztcTab(this, 0, 200, 18, 2, 0);
        tabs->AddGadget(0x0204, -1, ZTGA_Width, 200UL, ZTGA_Height, 18UL, ZTGA_Choices,
                        reinterpret_cast<unsigned long>("One,Two,Three"), TagDone);
        info = new ztcTextBox(this, 0, 2, 0x0006, 200, 2, 0);
        info->Initialize(0x0204, -1);
        // The two buttons have no object of their own. Their fixed ids are what Handler compares
        // and what the script looks them up by.
        AddGadgetZT(RunId, 0x0204, -1, ZTGadgetButton, ZTSizeStandard, "Run", TagDone);
        AddGadgetZT(NameId, ZTPL_RightOf, -1, ZTGadgetButton, ZTSizeStandard, "Name...", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
    }
    void Update(void) override {
        // Without an open palette there are no lines to fill, and only the base class is updated.
        if (palette()) {
            SetCurrentPaletteZT(palette());
            info->SetInfoGadgetState(0, 0x2, "Steps");
            info->SetInfoGadgetState(1, 0x4, "%ld", progress->progressValue());
        }
        ztcPalette::Update();
    }
    int Handler(ZTEvent *event) override {
        // A 0 answers that the default handling is not wanted, whereas a nonzero answer would ask
        // for it.
        if (event->kind != ZTEV_Gadget) return 0;
        unsigned id = reinterpret_cast<ZTItem *>(event->data)->node.id;
        if (id == RunId) {
            progress->maxValue(10);
            // Back to 0 of 10 on each click, so a run takes ten steps.
            progress->progressValue(0);
            job.StartJob(0);
        } else if (id == NameId) {
            NameDialog ask(ztEnv(), typed);
            // DoModal returns only when the dialog has closed. A cancelled one answers 0 and
            // leaves the status text alone; the value is read while ask still exists.
            if (ask.DoModal(0)) status->SetTextAndTitle(ask.theValue(), "Name: ");
        }
        return 0;
    }
    ztcDisplayText *status = nullptr;
    ztcProgressBar *progress = nullptr;
    ztcTab *tabs = nullptr;
    ztcTextBox *info = nullptr;
    FillJob job;
    const char *typed = "Ada";
};

int FillJob::JobRoutine(ZTJob *) {
    ztcProgressBar *bar = palette_->progress;
    // Advances by one each call: from 0 the tenth call reaches 10, meets the maximum and ends the
    // run.
    bar->progressValue(bar->progressValue() + 1);
    bar->Refresh();
    palette_->Update();
    if (bar->progressValue() >= bar->maxValue()) {
        palette_->status->SetTextAndTitle("done", "Run: ");
        // Clears the running mark without sending an abort, and the script waits for exactly this.
        JobIsRunning(0);
    }
    return 1;
}

// The application: its PumpMessages runs the test's script on a bounded loop.
class ObjectApp : public ztcApplication {
public:
    // The tags come from a static function with a static array, since no member of this object
    // exists yet while the base class is being constructed.
    ObjectApp() : ztcApplication("ObjectApp", nullptr, nullptr, startTags()) {}
    int Initialize(void) override {
        if (!ztcApplication::Initialize()) return 0;
        palette = new AppPalette(this);
        if (!palette->DoFloater(0)) return 0;
        // DoFloater has called the palette's Initialize by now; before that status was still null.
        palette->status->SetTextAndTitle("ready", "Status: ");
        return 1;
    }
    void PumpMessages(void) override {
        if (script) script(this);
    }
    void CleanUp(void) override {
        // The palette goes here, while the library is still up, and not with the application
        // object.
        delete palette;
        palette = nullptr;
    }
    void pump(long ms, std::function<bool()> done = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            AdvanceGUIZT(1);
            zt::jobs::runSchedulerPass();  // the idle steps HandleGUIZT would give the jobs
            // Tested after each pass, so at least one pass is made. Running out of time is not
            // reported: callers have to check the state themselves.
            if (done && done()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        } while (std::chrono::steady_clock::now() < end);
    }
    std::function<void(ObjectApp *)> script;
    AppPalette *palette = nullptr;

private:
    static TagItem *startTags() {
        static TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        return tags;
    }
};

// Clicks Run and Name..., and waits for what they do.
void runScript(ObjectApp *app) {
    app->pump(100);
    AppPalette *p = app->palette;
    // A failed assertion leaves only this function, and the caller carries on after it.
    ASSERT_NE(p->palette(), nullptr);
    clickItem(FindItem2ZT(p->palette(), RunId));
    app->pump(3000, [&] { return p->progress->progressValue() >= 10 && !p->job.JobIsRunning(); });
    EXPECT_EQ(p->progress->progressValue(), 10);
    EXPECT_STREQ(p->status->text(), "done");
    EXPECT_STREQ(p->info->lineText(1), "10");
    clickItem(FindItem2ZT(p->palette(), NameId));
    // The click opens the dialog from inside a pump pass, which does not return until the dialog
    // is answered. The condition then reads the result.
    app->pump(3000, [&] { return std::strcmp(p->status->text(), "Ada") == 0; });
    EXPECT_STREQ(p->status->text(), "Ada");
    EXPECT_STREQ(p->status->titleText(), "Name: ");
    app->pump(200);
}

TEST(ObjectApplicationRun, HeadlessWithInjectedInput) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Limits how long a modal dialog may go unanswered, so a lost key press ends in a failure and
    // not in an endless wait.
    zt::headless::setMaxModalTicks(50);
    ObjectApp app;
    ASSERT_NE(app.ztEnv(), nullptr);
    bool ran = false;
    app.script = [&](ObjectApp *a) {
        // Run also answers 0 when Initialize fails, so this flag is the proof that the script was
        // reached.
        ran = true;
        runScript(a);
    };
    EXPECT_EQ(app.Run(0), 0);
    EXPECT_TRUE(ran);
}

#ifdef ZT_OBJECT_APP_PICTURE
TEST(ObjectApplicationRun, ScreenMatchesTheReferencePicture) {
    using zt::test::Picture;
    using zt::test::XvfbServer;
    if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.start(800, 600));
    // Must be in place before the application is constructed, since the library is started there.
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    {
        // Kept in an inner block so that the application has closed its windows before the server
        // they are on is stopped.
        ObjectApp app;
        ASSERT_NE(app.ztEnv(), nullptr);
        app.script = [&](ObjectApp *a) {
            runScript(a);
            // Lets the last redraws settle, because the picture is compared pixel for pixel.
            a->pump(400);
            ZTPalette *p = a->palette->palette();
            ASSERT_NE(p, nullptr);
            zt::test::expectWindowReferencePicture(server.display(), p->window, "object_app_palette.png");
        };
        app.Run(0);
    }
    server.stop();
    // The server is gone, so later tests in this process must not find its address.
    unsetenv("DISPLAY");
}
#endif

}  // namespace
