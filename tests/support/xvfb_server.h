// A private Xvfb server for the length of one test: started on a free display
// number (Xvfb picks it), stopped with the test. Tests skip when Xvfb is missing.
#ifndef ZT_TESTS_SUPPORT_XVFB_SERVER_H
#define ZT_TESTS_SUPPORT_XVFB_SERVER_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace zt::test {

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    ~XvfbServer() { stop(); }

    static bool available() { return access("/usr/bin/Xvfb", X_OK) == 0 || !findInPath("Xvfb").empty(); }

    // Starts the server with one screen of the given size; false when it does not come up.
    bool start(int width = 1280, int height = 1024) {
        std::string program = access("/usr/bin/Xvfb", X_OK) == 0 ? "/usr/bin/Xvfb" : findInPath("Xvfb");
        if (program.empty()) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
                                         "-noreset", "-nocursor"};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Neither output may hold the test runner's pipe open should the test die first.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    const std::string &display() const { return display_; }

    // What a program needs to show its windows on this server, whatever the
    // caller's environment says: the display, no Wayland, SDL's X11 driver.
    // An empty value means the variable is removed.
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    }

    // Points this process at the server until leaveThisProcess().
    void useInThisProcess() {
        saved_.clear();
        for (auto &[name, value] : environment()) {
            const char *old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
    }

    // Back to the environment before useInThisProcess(), without a display.
    void leaveThisProcess() {
        for (auto &[name, old] : saved_) {
            if (old && name != "DISPLAY" && name != "WAYLAND_DISPLAY") setenv(name.c_str(), old->c_str(), 1);
            else unsetenv(name.c_str());
        }
        saved_.clear();
    }

    // Runs a program on this server and waits for it; its exit status.
    int run(std::vector<std::string> args) const {
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        auto changes = environment();
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (auto &[name, value] : changes) replaced |= entry.rfind(name + "=", 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        for (auto &[name, value] : changes)
            if (!value.empty()) env.push_back(name + "=" + value);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = -1;
        if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string findInPath(const char *name) {
        const char *path = std::getenv("PATH");
        std::string all = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            std::string candidate = all.substr(start, end - start) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return {};
    }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zt::test

#endif
