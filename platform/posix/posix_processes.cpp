// Programs started with posix_spawn: the argument vector reaches the program as
// it stands (no shell), and only standard input, output and error are passed on.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/processes.h"

// Handed to posix_spawnp so that the program gets the caller's environment.
extern char **environ;

namespace zt::platform {
namespace {

// Largest standard input handed over: it is written into the pipe before the
// program starts, so it must fit the pipe's buffer.
constexpr size_t InputRoom = 60000;

// Owns the spawn actions and attributes for one start. Copying is disabled because both copies
// would destroy the same objects.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        sigset_t none, defaults;
        // Blocked and ignored signals are inherited across exec, so the child gets an empty mask
        // and the default SIGPIPE action whatever the calling thread has set.
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // Must be called before spawn: file actions run in the order added, and spawn adds the one
    // that closes descriptors from 3 up, the pipe's among them.
    void standardInputFrom(int fd) { posix_spawn_file_actions_adddup2(&actions_, fd, 0); }

    // 0 and the child's id, or the error number.
    int spawn(const std::string &program, const std::vector<std::string> &arguments, pid_t *pid) {
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        std::vector<char *> argv;
        argv.reserve(arguments.size() + 1);
        // The pointers refer to the caller's strings, which must outlive the spawn call; the cast
        // only satisfies the C signature.
        for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (program.empty()) return ENOENT;
        return posix_spawnp(pid, program.c_str(), &actions_, &attributes_, argv.data(), environ);
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Without a wait the ended child would stay a zombie; the detached thread lets startProcess return
// at once.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Polls without blocking. A waitpid failure other than an interruption also counts as reaped, so
// that runProcess does not poll for ever.
bool reaped(pid_t pid, int *status) {
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        return r < 0;  // nothing to wait for any more
    }
}

}  // namespace

int startProcess(const std::string &program, const std::vector<std::string> &arguments) {
    SpawnSetup setup;
    pid_t pid = 0;
    int error = setup.spawn(program, arguments, &pid);
    if (error == 0) reapInBackground(pid);
    return error;
}

ProcessOutcome runProcess(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &input, long timeoutMs, const std::atomic<bool> *cancel) {
    ProcessOutcome outcome;
    if (input.size() > InputRoom) {
        outcome.error = E2BIG;
        return outcome;
    }
    int fds[2];
    // Close-on-exec keeps a program started meanwhile by another thread from inheriting the write
    // end, which would hold back the end of input.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        outcome.error = errno;
        return outcome;
    }
    // The input goes into the pipe first: the program may end without reading
    // it, and nothing is then written to a pipe without a reader.
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(fds[1], input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    // With the only write end closed, the program reads end of file after the last input byte, or
    // at once when the input is empty.
    close(fds[1]);
    if (written < input.size()) {
        close(fds[0]);
        outcome.error = EIO;
        return outcome;
    }
    pid_t pid = 0;
    {
        SpawnSetup setup;
        setup.standardInputFrom(fds[0]);
        outcome.error = setup.spawn(program, arguments, &pid);
    }
    close(fds[0]);
    if (outcome.error) return outcome;

    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as zero.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int status = 0;
    auto pause = std::chrono::milliseconds(2);
    // The child is checked before the deadline, so a program that has already ended is reported as
    // ended even if time is up.
    while (!reaped(pid, &status)) {
        if (Clock::now() >= deadline || (cancel && cancel->load())) {
            // The child is not reaped yet, so its id cannot have passed to another process. The
            // blocking wait below then collects it.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Set for a cancel as well as for a passed deadline; exitStatus stays -1.
            outcome.timedOut = true;
            return outcome;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 2, 4, 8, 16, 32 and then 64 ms: short programs are noticed quickly, and
        // long ones cost few wakeups.
        if (pause < std::chrono::milliseconds(50)) pause *= 2;
    }
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string findInPath(const std::string &name) {
    if (name.empty()) return {};
    auto executable = [](const std::string &path) {
        struct stat info;
        // Folders usually carry execute permission too, hence the test for a regular file.
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    // A name with a slash is not searched for, as in a shell.
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        // An empty PATH element means the current folder: "/usr/bin::/opt" tries /usr/bin, then
        // ".", then /opt.
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (executable(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::string systemErrorText(int error) {
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    return text ? text : "";
}

}  // namespace zt::platform
