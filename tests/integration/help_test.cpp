// HelpZT: the help file beside the application, opened through the viewer command.
#include <gtest/gtest.h>

#include "integration/integration_support.h"
#include "ztlib.h"

namespace {

// The fixture makes the argument recorder the viewer command, so the tests judge HelpZT by the
// records left in `records` as well as by its result.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZT_RECORD_DIR", records.path().c_str(), 1);
        setenv("ZTLIB_HELP_COMMAND", zt::test::integrationData("record_arguments.sh").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The home folder is a temporary one, so a Help folder exists below it only when a test
        // writes one.
        home = application.folder("App");
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, home.c_str(), TagDone), nullptr);
        SetErrorModeZT(2);
    }
    void TearDown() override {
        CleanUpZT();
        unsetenv("ZT_RECORD_DIR");
        unsetenv("ZTLIB_HELP_COMMAND");
    }

    zt::test::TempFolder records, application;
    std::string home;
};

TEST_F(Help, TheFileOfTheHelpFolderGoesToTheViewer) {
    std::string file = application.write("App/Help/Guide.hlp", "help");
    char name[] = "Guide.hlp";
    EXPECT_EQ(HelpZT(name, TagDone), 1);
    std::vector<std::vector<std::string>> runs;
    // The viewer runs on its own after HelpZT returns, so its record is polled for. The lambda
    // stores each reading in `runs`, and the last one is checked below.
    ASSERT_TRUE(zt::test::waitFor([&] { return !(runs = zt::test::recordedRuns(records.path())).empty(); }));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::vector<std::string>{file});
}

TEST_F(Help, AMissingFileOpensNothing) {
    char name[] = "Guide.hlp";
    EXPECT_EQ(HelpZT(name, nullptr), 0);
    EXPECT_EQ(HelpZT(nullptr, nullptr), 0);
    // There is no event to wait for when nothing should start; the pause gives a wrongly started
    // viewer time to leave its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(zt::test::recordedRuns(records.path()).empty());
}

TEST_F(Help, AViewerThatCannotStartStillFindsTheFile) {
    application.write("App/Help/Guide.hlp", "help");
    setenv("ZTLIB_HELP_COMMAND", "no-such-help-viewer-zt", 1);
    char name[] = "Guide.hlp";
    // The result says that the file was found, not that a viewer is running.
    EXPECT_EQ(HelpZT(name, nullptr), 1);
}

}  // namespace
