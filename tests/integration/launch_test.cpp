// LaunchApplicationZT: the argument text split into words and handed to one
// program, with no shell in between.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "integration/command_line.h"
#include "integration/integration_support.h"
#include "zt_integration.h"

namespace {

using zt::integration::splitCommandLine;
using Words = std::vector<std::string>;

// The cases fix the quoting rules: quotes join text across blanks, and a doubled quote inside
// quotes is one literal quote. Backslashes are special only before a quote: two of them and a
// quote give one backslash and open the quotes, while those in C:\dir\file stay as they are. An
// unclosed quote runs to the end of the text.
TEST(CommandLineWords, SplitAsACommandLineIs) {
    struct Case {
        const char *text;
        Words words;
    } cases[] = {
        {"-x file", {"-x", "file"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"two words\" three", {"two words", "three"}},
        {"say\" it \"now", {"say it now"}},
        {"\"\"", {""}},
        {"\"a \"\"quoted\"\" b\"", {"a \"quoted\" b"}},
        {"\\\"x\\\"", {"\"x\""}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"C:\\dir\\file \\\\server", {"C:\\dir\\file", "\\\\server"}},
        {"a;b ; rm -rf x && $(id) `id` | > <", {"a;b", ";", "rm", "-rf", "x", "&&", "$(id)", "`id`", "|", ">", "<"}},
        {"\"open", {"open"}},
        {"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(splitCommandLine(c.text), c.words) << c.text;
    EXPECT_TRUE(splitCommandLine(nullptr).empty());
}

class Launching : public ::testing::Test {
protected:
    // The recorder learns its target folder from this variable, which the launched program
    // inherits.
    void SetUp() override { setenv("ZT_RECORD_DIR", records.path().c_str(), 1); }
    void TearDown() override { unsetenv("ZT_RECORD_DIR"); }

    std::vector<Words> waitForRuns(size_t count) {
        std::vector<Words> runs;
        // The result of the wait is ignored: after a timeout the runs seen so far are returned,
        // and the caller's size check reports the shortfall.
        zt::test::waitFor([&] { return (runs = zt::test::recordedRuns(records.path())).size() >= count; });
        return runs;
    }

    zt::test::TempFolder records;
    std::string recorder = zt::test::integrationData("record_arguments.sh");
};

TEST_F(Launching, OneProcessGetsExactlyTheWords) {
    std::string marker = records / "second-command-ran";
    // A shell would run touch and expand $HOME. Here they must arrive as plain words, and the
    // single quotes stay because only double quotes group.
    std::string text = "-x \"a b\" \"say \\\"hi\\\"\" 'single' ; touch " + marker + " && echo $HOME | cat";
    ASSERT_EQ(LaunchApplicationZT(recorder.c_str(), 0, ZTLAUNCH_Arguments, text.c_str(), TagDone), 1);
    std::vector<Words> runs = waitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    Words expected = {"-x", "a b", "say \"hi\"", "'single'", ";", "touch", marker, "&&", "echo", "$HOME", "|", "cat"};
    EXPECT_EQ(runs[0], expected);
    // Nothing else was started by the text, however long one waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(zt::test::recordedRuns(records.path()).size(), 1u);
    // The marker would exist only if the text after the semicolon had been run as a command.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Launching, NoArgumentsAndNoTags) {
    ASSERT_EQ(LaunchApplicationZT(recorder.c_str(), 7, nullptr), 1);
    std::vector<Words> runs = waitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // A run was recorded, but with no words in it; this differs from no run at all.
    EXPECT_TRUE(runs[0].empty());
}

TEST_F(Launching, OnlyTheStandardDescriptorsReachTheProgram) {
    // No close-on-exec on purpose, and far above what the shell opens itself.
    int leaked = dup2(STDIN_FILENO, 200);
    ASSERT_EQ(leaked, 200);
    std::string fdsOf = records / "fds";
    // The recorder is started by a shell here only to list its descriptors.
    std::string script = records.write("list_fds.sh",
                                       "#!/bin/sh\nprintf '%s\\n' /proc/$$/fd/* > \"$ZT_RECORD_DIR/fds.tmp\"\n"
                                       "mv \"$ZT_RECORD_DIR/fds.tmp\" \"$ZT_RECORD_DIR/fds\"\n");
    // The script is launched directly as a program, so it needs the execute permission.
    chmod(script.c_str(), 0755);
    ASSERT_EQ(LaunchApplicationZT(script.c_str(), 0, nullptr), 1);
    // The script writes to fds.tmp and renames it at the end, so once `fds` exists the listing is
    // complete.
    ASSERT_TRUE(zt::test::waitFor([&] { return std::filesystem::exists(fdsOf); }));
    std::string listing = zt::test::readAll(fdsOf);
    close(leaked);
    // The slash before and the line end after the number make this match descriptor 200 exactly,
    // and not 1200 or 2000.
    EXPECT_EQ(listing.find("/fd/" + std::to_string(leaked) + "\n"), std::string::npos) << listing;
}

TEST_F(Launching, AMissingProgramIsReported) {
    testing::internal::CaptureStderr();
    // The failure to start has to reach the caller as 0 together with a message, rather than be
    // lost in a child process.
    EXPECT_EQ(LaunchApplicationZT("/nonexistent/program", 0, ZTLAUNCH_Arguments, "-x", TagDone), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error launching \"/nonexistent/program\" 2\n"), std::string::npos) << said;
    EXPECT_EQ(LaunchApplicationZT(nullptr, 0, nullptr), 0);
    EXPECT_EQ(LaunchApplicationZT("", 0, nullptr), 0);
}

}  // namespace
