// ztcApplication: start-up by each constructor, Run and its dispatch of the
// application's events, and settings kept in the registry store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "zt_objects.h"

namespace {

// Stands in for a real application: each override notes its call, and PumpMessages feeds fixed
// events to the installed dispatcher in place of a waiting loop. Run can then be checked by
// comparing calls and actions with expected lists.
class CountingApp : public ztcApplication {
public:
    using ztcApplication::ztcApplication;
    // With 0, Initialize fails without reaching the base class, which is how a refused start-up is
    // played.
    int initializeAnswer = 1;
    std::vector<std::string> calls;
    // Kept apart from calls, so the order of menu actions is checked among themselves but not
    // against the other handlers.
    std::vector<unsigned long> actions;
    int Initialize(void) override {
        calls.push_back("Initialize");
        return initializeAnswer ? ztcApplication::Initialize() : 0;
    }
    void PumpMessages(void) override {
        calls.push_back("PumpMessages");
        // The events the library would deliver, through the installed dispatcher.
        ZTEvent e{};
        e.kind = ZTEV_Menu;
        // A menu event carries its action in code, so this one should arrive in MenuHandler as 7.
        e.code = 7;
        ztEnv()->eventCallback(&e);
        // Clearing the event drops the fields of the one before; without it the 7 in code would
        // travel on into the key action.
        e = {};
        e.kind = ZTEV_KeyAction;
        // A key action carries its number in data instead, and lands in the same MenuHandler, as
        // 8.
        e.data = 8;
        ztEnv()->eventCallback(&e);
        e = {};
        e.kind = ZTEV_MenuInit;
        ztEnv()->eventCallback(&e);
        e = {};
        e.kind = ZTEV_Key;
        ztEnv()->eventCallback(&e);
        e = {};
        e.kind = ZTEV_Arguments;
        ztEnv()->eventCallback(&e);
        e = {};
        // The tick adds nothing to calls: the expected list goes from OpenDoc straight to CleanUp.
        e.kind = ZTEV_Tick;
        ztEnv()->eventCallback(&e);
    }
    void CleanUp(void) override { calls.push_back("CleanUp"); }
    void MenuHandler(unsigned long action) override { actions.push_back(action); }
    void KeyHandler(ZTEvent *) override { calls.push_back("Key"); }
    void OpenDocHandler(ZTEvent *) override { calls.push_back("OpenDoc"); }
};

class ObjectApplication : public ::testing::Test {
protected:
    void SetUp() override {
        // With neither display variable set the library comes up without a screen, so the tests
        // behave alike on a desktop and on a build machine.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Moves the registry store into this test's own folder. It has to be set before an
        // application opens a key, and root is a member so that the folder outlasts the test body.
        setenv("ZTLIB_REGISTRY_ROOT", root.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZTLIB_REGISTRY_ROOT");
        // Applications local to a test body are destroyed before this runs, so the library has
        // normally been stopped already.
        CleanUpZT();
    }
    zt::test::TempFolder root;
};

TEST_F(ObjectApplication, ConstructorsStartTheLibrary) {
    {
        // The cast selects the constructor; a bare nullptr would fit a pointer parameter of
        // another type as well.
        CountingApp app(static_cast<HINSTANCE>(nullptr));
        ASSERT_NE(app.ztEnv(), nullptr);
        EXPECT_EQ(ZTEnv, app.ztEnv());
        EXPECT_EQ(app.ztEnv()->multiDocument, 0);
        EXPECT_STREQ(app.name()->Get(), "ztcApplication");
        EXPECT_EQ(ztcApplication::ZtfcGetApplication(), &app);
    }
    // The closing brace above destroyed the application, and both globals must be null before the
    // next block starts the library afresh.
    EXPECT_EQ(ZTEnv, nullptr) << "the application that started the library stops it";
    EXPECT_EQ(ztcApplication::ZtfcGetApplication(), nullptr);
    {
        CountingApp app("Viewer", nullptr);
        EXPECT_STREQ(app.name()->Get(), "Viewer");
    }
    {
        // The class name travels as a pointer inside an unsigned long, which needs the two to be
        // equally wide. The name becomes "Tagged", taken from the tag, not "Tagged app" from the
        // title.
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_ClassName, reinterpret_cast<unsigned long>("Tagged")}, {TagDone, 0}};
        CountingApp app("Tagged app", nullptr, nullptr, tags);
        EXPECT_STREQ(app.name()->Get(), "Tagged");
    }
    {
        TagItem tags[] = {{ZTI_NoFrame, 0}, {TagDone, 0}};
        CountingApp app("Plain", nullptr, nullptr, tags);
        // With a tag list but no class name in it, the name falls back to the default and the
        // title "Plain" is not used, unlike in the two-argument constructor above.
        EXPECT_STREQ(app.name()->Get(), "ztcApplication");
    }
}

TEST_F(ObjectApplication, RunDispatchesInOrder) {
  {
    CountingApp app(static_cast<HINSTANCE>(nullptr));
    EXPECT_EQ(app.Run(0), 0);
    // PumpMessages notes itself before it sends its events, so Key and OpenDoc follow it. CleanUp
    // comes last because Run calls it after the pump has returned.
    std::vector<std::string> order = {"Initialize", "PumpMessages", "Key", "OpenDoc", "CleanUp"};
    EXPECT_EQ(app.calls, order);
    // 7 came from code and 8 from data; the events sent after them have both fields zero and add
    // the single 0.
    std::vector<unsigned long> actions = {7, 8, 0};
    EXPECT_EQ(app.actions, actions);
    // An assertion that ends the test, because the next line reads through the pointer.
    ASSERT_NE(FindMenuZT(ZTC_MenuExit), nullptr) << "the default menu bar";
    EXPECT_EQ(FindMenuZT(ZTC_MenuExit)->action, ZTC_ActionExit);
    EXPECT_STREQ(FindMenuZT(ZTC_MenuFile)->text, "File");

  }
    CountingApp failing(static_cast<HINSTANCE>(nullptr));
    failing.initializeAnswer = 0;
    // Run answers 0 here and after a complete run alike, so only the recorded calls tell the two
    // apart.
    EXPECT_EQ(failing.Run(0), 0);
    EXPECT_EQ(failing.calls, std::vector<std::string>{"Initialize"}) << "no pump after a failed Initialize";
}

// The default handler ends the event loop when "Exit" is chosen.
class ExitingApp : public ztcApplication {
public:
    ExitingApp() : ztcApplication(static_cast<HINSTANCE>(nullptr)) {}
    std::vector<unsigned long> seen;
    void PumpMessages(void) override {
        ZTEvent e{};
        e.kind = ZTEV_Menu;
        // The event names the chosen item twice, by its address in data and by its action in code.
        e.data = reinterpret_cast<unsigned long>(FindMenuZT(ZTC_MenuExit));
        e.code = FindMenuZT(ZTC_MenuExit)->action;
        ztEnv()->eventCallback(&e);
        ztcApplication::PumpMessages();  // returns at once: the quit waits
    }
    void MenuHandler(unsigned long action) override {
        seen.push_back(action);
        // Passing the action on is what asks for the quit; without this call the base loop started
        // above would have nothing to end it.
        ztcApplication::MenuHandler(action);
    }
};

TEST_F(ObjectApplication, DefaultExitEndsTheLoop) {
    ExitingApp app;
    app.Run(0);
    EXPECT_EQ(app.seen, std::vector<unsigned long>{ZTC_ActionExit});
}

TEST_F(ObjectApplication, IniRoundTrip) {
    {
        CountingApp app("Settings", nullptr);
        ASSERT_NE(app.IniOpen(nullptr, 1, 0), nullptr);
        // A line break and an equals sign are what a store of plain name=value lines would split
        // on, so the text has to come back exactly as it went in.
        ztcString text("a line\nwith = signs");
        EXPECT_EQ(app.IniSetValue("Text", &text), 1);
        // All 32 low bits are set: a store that went through a signed 32-bit number would bring
        // back a wider value where long has 64 bits.
        EXPECT_EQ(app.IniSetValue("Number", 0xFFFFFFFFUL), 1);
        // The first byte is 0, so the block's length has to come from the size given and not from
        // a terminator.
        unsigned char bytes[] = {0, 1, 2, 255};
        EXPECT_EQ(app.IniSetValue("Bytes", bytes, sizeof bytes), 1);
        EXPECT_EQ(app.IniClose(nullptr), 1);
        EXPECT_EQ(app.IniSetValue("Late", 1UL), 0) << "no key open";
    }
    // The first application is gone, so what this one reads can come only from the store.
    CountingApp app("Settings", nullptr);
    ASSERT_NE(app.IniOpen(nullptr, 1, 0), nullptr);
    ztcString text("old");
    EXPECT_EQ(app.IniQueryValue("Text", &text), 1);
    EXPECT_STREQ(text.Get(), "a line\nwith = signs");
    unsigned long number = 5;
    EXPECT_EQ(app.IniQueryValue("Number", &number), 1);
    EXPECT_EQ(number, 0xFFFFFFFFUL);
    unsigned char bytes[8] = {9};
    // The size goes in as the room available, here 8, and comes back as the length stored, 4.
    unsigned long size = sizeof bytes;
    EXPECT_EQ(app.IniQueryValue("Bytes", bytes, &size), 1);
    EXPECT_EQ(size, 4UL);
    EXPECT_EQ(bytes[3], 255);
    unsigned char small[2] = {7, 7};
    size = sizeof small;
    // With room for 2 of 4 bytes the query answers 0, reports the 4 needed and leaves the buffer
    // as it was.
    EXPECT_EQ(app.IniQueryValue("Bytes", small, &size), 0) << "a block too small is not overrun";
    EXPECT_EQ(size, 4UL);
    EXPECT_EQ(small[1], 7);

    // Missing values leave the outputs empty.
    text = "keep";
    number = 9;
    EXPECT_EQ(app.IniQueryValue("Missing", &text), 0);
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(app.IniQueryValue("Missing", &number), 0);
    EXPECT_EQ(number, 0UL);

    // The key's place in the store: software\Orvane\<name>.
    EXPECT_TRUE(std::filesystem::exists(root.path() + "machine/software/orvane/settings/values"));
    // An absolute path of ".." is refused, not written outside the store.
    EXPECT_EQ(app.IniOpen(const_cast<char *>(".."), 0, 1), nullptr);
}

TEST_F(ObjectApplication, RunWithIniKeepsTheKeyOpen) {
    class IniApp : public CountingApp {
    public:
        IniApp() : CountingApp("IniApp", nullptr) {}
        int stored = 0;
        // Replaces the scripted pump, so no events are sent. The test itself opens no key: the
        // store succeeds only if Run(1) has opened one before pumping.
        void PumpMessages(void) override { stored = IniSetValue("Runs", 1UL); }
    } app;
    EXPECT_EQ(app.Run(1), 0);
    EXPECT_EQ(app.stored, 1);
    EXPECT_EQ(app.IniSetValue("After", 1UL), 0) << "Run closed the key";
}

}  // namespace
