// Helpers of the integration tests: a loopback SMTP server run by Python's
// aiosmtpd, the argument recorder, and the processes this test started.
#ifndef ZT_TESTS_INTEGRATION_SUPPORT_H
#define ZT_TESTS_INTEGRATION_SUPPORT_H

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char **environ;

namespace zt::test {

// The folder macro and the rest are joined with no separator, so ZT_TEST_DATA_DIR must end in a
// slash; ZT_BUILD_DIR below needs one too.
inline std::string integrationData(const std::string &name) {
    return std::string(ZT_TEST_DATA_DIR) + "integration/" + name;
}

inline std::string mailSender() { return std::string(ZT_BUILD_DIR) + "ztmail"; }

// Waits (at most timeoutMs) until `ready` holds.
template <class Ready>
bool waitFor(Ready ready, long timeoutMs = 20000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once, and callers may let
    // it fill a captured variable. A slow condition is not interrupted.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Child processes of this process whose command name is `name`.
inline int childrenNamed(const std::string &name) {
    int count = 0;
    DIR *proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent *entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may hold spaces or parentheses itself, hence
        // the first '(' and the last ')'. From "42 (a) b) S 7" come the name "a) b", the state S
        // and the parent 7.
        size_t open = line.find('('), close = line.rfind(')');
        // A process that ended after readdir named it leaves an empty line and is skipped here.
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
        // A child that has ended but was not waited for still counts, so a result of 0 also shows
        // that the children were reaped. Linux cuts this name to 15 characters, so a longer `name`
        // would not match.
        if (parent == long(getpid()) && comm == name) ++count;
    }
    closedir(proc);
    return count;
}

// The test SMTP server (tests/data/integration/smtp_server.py) in one mode:
// "accept", "refuse", "hung" or "tls" (with a certificate and key file). It
// ends when this object closes its input.
class SmtpServer {
public:
    // Blocks until the server has written its first line, the port number or "no-aiosmtpd", or for
    // about 20 seconds. A failed start leaves the port at 0, which callers have to check.
    SmtpServer(const std::string &mode, const std::string &folder, const std::vector<std::string> &more = {}) {
        int in[2], out[2];
        // Close-on-exec keeps these ends out of other children. A stray copy of the input's write
        // end would keep the server from seeing the end of its input. The dup2 copies made for the
        // server do not carry the flag.
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]), close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // Its complaints (a client that gives up on a certificate) go to a log.
        std::string log = folder + "/server.log";
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string script = integrationData("smtp_server.py");
        std::vector<std::string> args = {"/usr/bin/python3", script, mode, folder};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char *> argv;
        // The pointers refer to the strings in `args`, which must not change or move until the
        // spawn is done.
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With this write end still open here, the read below would not see the end of the output
        // if the server died early.
        close(out[1]);
        input_ = in[1];
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            // The short poll brings a silent server back to the deadline test; without it, read
            // could block for good.
            if (poll(&p, 1, 100) <= 0) continue;
            char c[64];
            ssize_t n = read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, size_t(n));
        }
        close(out[0]);
        // An empty or non-numeric line becomes port 0 through atol.
        if (line.rfind("no-aiosmtpd", 0) == 0) missingModule_ = true;
        else port_ = std::atol(line.c_str());
    }
    ~SmtpServer() {
        // Closing the input is the signal to end. The server gets 5 seconds, then is killed;
        // either way waitpid collects it, so no zombie is left.
        if (input_ >= 0) close(input_);
        if (!pid_) return;
        int status;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // A copy would close the same descriptor and wait for the same process a second time.
    SmtpServer(const SmtpServer &) = delete;
    SmtpServer &operator=(const SmtpServer &) = delete;

    bool missingModule() const { return missingModule_; }
    long port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    long port_ = 0;
    bool missingModule_ = false;
};

// A loopback port nothing listens on.
inline long freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    long port = 0;
    // Binding to port 0 lets the system choose a free port, and getsockname tells which. The
    // socket never listens, and 0 is returned if either call fails.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// The argument records of tests/data/integration/record_arguments.sh in a folder.
inline std::vector<std::vector<std::string>> recordedRuns(const std::string &folder) {
    std::vector<std::vector<std::string>> runs;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return runs;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // A run counts once its "done." file exists; the same suffix then names its "args." file.
        // The folder is joined directly and must end in a slash. Runs come in directory order, not
        // in the order of their start.
        if (name.rfind("done.", 0) != 0) continue;
        std::string data = readAll(folder + "args." + name.substr(5));
        std::vector<std::string> args;
        size_t start = 0;
        // Each argument ends with a zero byte, so empty arguments survive and an unfinished tail
        // is dropped: "a", zero, zero, "b" gives "a" and an empty word.
        for (size_t zero; (zero = data.find('\0', start)) != std::string::npos; start = zero + 1)
            args.push_back(data.substr(start, zero - start));
        runs.push_back(args);
    }
    closedir(dir);
    return runs;
}

}  // namespace zt::test

#endif
