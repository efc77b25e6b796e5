// One instance per class id, and handing a second instance's command line over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/single_instance.h"
#include "platform/window_system.h"
#include "support/sdl_inject.h"

namespace ws = zt::platform;

namespace {

std::string uniqueId(const char *stem) { return std::string(stem) + std::to_string(getpid() % 100000); }

// Runs `claim` in a child process and returns what it got.
ws::InstanceClaim claimInChild(const std::string &id) {
    pid_t child = fork();
    if (child == 0) {
        ws::InstanceClaim claim = ws::claimInstance(id.c_str());
        _exit(int(claim));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return ws::InstanceClaim(WEXITSTATUS(status));
}

TEST(SingleInstance, AClassIdIsHeldByOneProcess) {
    std::string id = uniqueId("claim");
    ASSERT_EQ(ws::claimInstance(id.c_str()), ws::InstanceClaim::First);
    EXPECT_EQ(claimInChild(id), ws::InstanceClaim::Other);
    EXPECT_EQ(claimInChild(id + "x"), ws::InstanceClaim::First);
    ws::releaseInstance();
    EXPECT_EQ(claimInChild(id), ws::InstanceClaim::First);
}

TEST(SingleInstance, EmptyClassIdsClaimNothing) {
    EXPECT_EQ(ws::claimInstance(""), ws::InstanceClaim::Failed);
    EXPECT_EQ(ws::claimInstance(nullptr), ws::InstanceClaim::Failed);
    EXPECT_FALSE(ws::handOverToInstance("", "x"));
}

TEST(SingleInstance, NobodyToHandOverTo) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ws::handOverToInstance(uniqueId("nobody").c_str(), "args"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

class InstanceThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        zt::test::forgetDisplay();
        ASSERT_TRUE(ws::startWindowSystem());
        id_ = uniqueId("hand");
        ASSERT_EQ(ws::claimInstance(id_.c_str()), ws::InstanceClaim::First);
    }
    void TearDown() override {
        ws::releaseInstance();
        ws::stopWindowSystem();
    }

    // Hands over from another thread while this one runs the message loop.
    bool handOver(const char *arguments, ws::HandOver *received) {
        bool answered = false;
        std::thread second([&] { answered = ws::handOverToInstance(id_.c_str(), arguments); });
        bool got = false;
        ws::Message m;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!got && std::chrono::steady_clock::now() < end)
            if (ws::getMessage(&m, 100) && m.kind == ws::MessageKind::User)
                got = m.param1 == ws::InstanceMarker1 && m.param2 == ws::InstanceMarker2;
        second.join();
        return answered && got && ws::takeHandOver(received);
    }

    std::string id_;
};

TEST_F(InstanceThreaded, ArgumentsReachTheRunningInstance) {
    ws::HandOver h;
    ASSERT_TRUE(handOver("/tmp/clip.mov -play", &h));
    EXPECT_TRUE(h.hasArguments);
    EXPECT_STREQ(h.text, "/tmp/clip.mov -play");
    EXPECT_FALSE(ws::takeHandOver(&h));
}

TEST_F(InstanceThreaded, ARaiseWithoutArgumentsSaysSo) {
    ws::HandOver h;
    ASSERT_TRUE(handOver(nullptr, &h));
    EXPECT_FALSE(h.hasArguments);
    EXPECT_STREQ(h.text, "");
}

TEST_F(InstanceThreaded, LongArgumentsAreCutToTheBlock) {
    std::string longText(5000, 'a');
    ws::HandOver h;
    ASSERT_TRUE(handOver(longText.c_str(), &h));
    EXPECT_EQ(std::strlen(h.text), ws::InstanceArgumentSize - 1);
}

}  // namespace
