// One instance per class id, and handing a second instance's command line over.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/instance_internal.h"
#include "platform/single_instance.h"
#include "platform/window_system.h"
#include "support/sdl_inject.h"

namespace ws = zt::platform;

namespace {

// The process id keeps test programs running at the same time from claiming each other's names.
std::string uniqueId(const char *stem) { return std::string(stem) + std::to_string(getpid() % 100000); }

// Runs `claim` in a child process and returns what it got.
ws::InstanceClaim claimInChild(const std::string &id) {
    // A claim belongs to a process, so a rival claim needs a real second process. The child leaves
    // through _exit to skip the test framework's exit handlers, and its exit status carries the
    // result, which must therefore fit in 0 to 255.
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
    // An id that merely begins with the held one is a different name and stays free.
    EXPECT_EQ(claimInChild(id + "x"), ws::InstanceClaim::First);
    ws::releaseInstance();
    // After the release the same id can be claimed again, here by another process.
    EXPECT_EQ(claimInChild(id), ws::InstanceClaim::First);
}

// The socket address the library uses for a class id, built here as an
// outsider would: the user's name space is public.
socklen_t addressOf(const std::string &id, uid_t uid, sockaddr_un *address) {
    // The path's first byte stays zero, which on Linux marks an abstract address: a name without a
    // file behind it.
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::string name = "ztlib-" + std::to_string(uid) + "-";
    // Each byte becomes two hex digits, so ids with any bytes map to distinct names: user 1000 and
    // id "ab" give ztlib-1000-6162. Taking the characters as unsigned keeps the shifted index
    // within 0 to 15.
    for (unsigned char c : id) {
        name += "0123456789abcdef"[c >> 4];
        name += "0123456789abcdef"[c & 15];
    }
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    // An abstract name is compared over its full given length, trailing zeros included, so the
    // length must stop right after the last digit.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Returns a connected socket that the caller must close, or -1 if nobody listens under the name.
int connectRaw(const std::string &id) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    socklen_t length = addressOf(id, geteuid(), &address);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(SingleInstance, ANameSquattedByAnotherUserGetsNoCommandLine) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    std::string id = uniqueId("squat");
    // ready tells the parent that the name is bound; seen brings back how many bytes the child
    // received.
    int ready[2], seen[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(seen), 0);
    pid_t child = fork();
    if (child == 0) {
        // The attacker binds our user's name first and records what it is sent.
        sockaddr_un address;
        // The address is built while the child still has the parent's user id, as that id is part
        // of the name.
        socklen_t length = addressOf(id, geteuid(), &address);
        // The group has to go first: once the user id is dropped, the process may no longer change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(fd, 8) != 0) _exit(3);
        char one = 1;
        (void)!write(ready[1], &one, 1);
        long total = 0;
        // One connection for the claim and one for the hand-over below. The total is sent after
        // both have been read to their end.
        for (int k = 0; k < 2; ++k) {
            int c = accept(fd, nullptr, nullptr);
            if (c < 0) break;
            // Bounds each read to one second, so a peer that connects and stays silent does not
            // hold the child.
            timeval wait{1, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char buffer[4096];
            for (ssize_t n; (n = read(c, buffer, sizeof buffer)) > 0;) total += n;
            close(c);
        }
        (void)!write(seen[1], &total, sizeof total);
        _exit(0);
    }
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    EXPECT_EQ(ws::claimInstance(id.c_str()), ws::InstanceClaim::Squatted);
    EXPECT_FALSE(ws::instanceListening());
    // The caller must learn that nothing was delivered, and the total read below must be 0 as
    // well.
    EXPECT_FALSE(ws::handOverToInstance(id.c_str(), "/home/secret/clip.mov"));
    long total = -1;
    ASSERT_EQ(read(seen[0], &total, sizeof total), ssize_t(sizeof total));
    EXPECT_EQ(total, 0) << "the command line reached another user's process";
    int status = 0;
    waitpid(child, &status, 0);
    // Status 0 means the child reached its end; 2 and 3 stand for failing to change user or to
    // bind the name.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {ready[0], ready[1], seen[0], seen[1]}) close(fd);
}

TEST(SingleInstance, ASlowOrSilentClientDoesNotStallTheListener) {
    std::string id = uniqueId("slow");
    ASSERT_EQ(ws::claimInstance(id.c_str()), ws::InstanceClaim::First);
    // One client never sends anything and the other sends in pieces. Both stay connected while
    // this same thread polls the listener, so a blocking read there would hang the test.
    int silent = connectRaw(id), slow = connectRaw(id);
    ASSERT_GE(silent, 0);
    ASSERT_GE(slow, 0);
    // The request as the library sends it: magic, two markers, the flag, the text.
    std::vector<char> request(16 + ws::InstanceArgumentSize, 0);
    uint32_t head[4] = {0x5A544941, uint32_t(ws::InstanceMarker1), uint32_t(ws::InstanceMarker2), 1};
    std::memcpy(request.data(), head, sizeof head);
    std::strcpy(request.data() + 16, "late arguments");
    // Ten bytes stop in the middle of the third head word, so the listener has to keep a partial
    // request between polls.
    ASSERT_EQ(write(slow, request.data(), 10), 10);
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        ws::pollInstanceRequests();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    }
    ASSERT_EQ(write(slow, request.data() + 10, request.size() - 10), ssize_t(request.size() - 10));
    ws::HandOver h;
    bool got = false;
    // Allows up to 50 polls 10 ms apart, as the rest of the request may take more than one poll to
    // arrive.
    for (int round = 0; round < 50 && !got; ++round) {
        ws::pollInstanceRequests();
        got = ws::takeHandOver(&h);
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(got);
    EXPECT_STREQ(h.text, "late arguments");
    char receipt = 0;
    // A complete request is answered with a single byte of value 1.
    EXPECT_EQ(read(slow, &receipt, 1), 1);
    EXPECT_EQ(receipt, 1);
    close(slow);
    close(silent);
    ws::releaseInstance();
}

TEST(SingleInstance, EmptyClassIdsClaimNothing) {
    // An empty and a null id are both refused, and refused as Failed, not reported as held by
    // someone else.
    EXPECT_EQ(ws::claimInstance(""), ws::InstanceClaim::Failed);
    EXPECT_EQ(ws::claimInstance(nullptr), ws::InstanceClaim::Failed);
    EXPECT_FALSE(ws::handOverToInstance("", "x"));
}

TEST(SingleInstance, NobodyToHandOverTo) {
    auto start = std::chrono::steady_clock::now();
    // With no listener the call must fail promptly rather than wait for one to appear.
    EXPECT_FALSE(ws::handOverToInstance(uniqueId("nobody").c_str(), "args"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// The request reaches the claiming side as a User message, so the window system is started before
// the claim and stopped after the release.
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
        // Written by the second thread and read only after the join, which orders the two
        // accesses.
        bool answered = false;
        std::thread second([&] { answered = ws::handOverToInstance(id_.c_str(), arguments); });
        bool got = false;
        ws::Message m;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Each wait lasts at most 100 ms, so the five-second limit is checked even when no message
        // comes. Messages other than the one with both markers are discarded.
        while (!got && std::chrono::steady_clock::now() < end)
            if (ws::getMessage(&m, 100) && m.kind == ws::MessageKind::User)
                got = m.param1 == ws::InstanceMarker1 && m.param2 == ws::InstanceMarker2;
        second.join();
        // The stored request is fetched only if the sender got its answer and the message was
        // seen.
        return answered && got && ws::takeHandOver(received);
    }

    std::string id_;
};

TEST_F(InstanceThreaded, ArgumentsReachTheRunningInstance) {
    ws::HandOver h;
    ASSERT_TRUE(handOver("/tmp/clip.mov -play", &h));
    EXPECT_TRUE(h.hasArguments);
    EXPECT_STREQ(h.text, "/tmp/clip.mov -play");
    // Taking a request empties the slot, so a second take finds nothing.
    EXPECT_FALSE(ws::takeHandOver(&h));
}

TEST_F(InstanceThreaded, ARaiseWithoutArgumentsSaysSo) {
    ws::HandOver h;
    ASSERT_TRUE(handOver(nullptr, &h));
    // The flag separates a null argument from an empty string, since the text is empty in both
    // cases.
    EXPECT_FALSE(h.hasArguments);
    EXPECT_STREQ(h.text, "");
}

TEST_F(InstanceThreaded, LongArgumentsAreCutToTheBlock) {
    std::string longText(5000, 'a');
    ws::HandOver h;
    ASSERT_TRUE(handOver(longText.c_str(), &h));
    // One byte of the block is kept for the terminator.
    EXPECT_EQ(std::strlen(h.text), ws::InstanceArgumentSize - 1);
}

}  // namespace
