// Processes: starting other programs (no shell, no descriptors beyond the
// standard three, the caller's environment and current folder), and process ids.
#ifndef ZT_PLATFORM_PROCESSES_H
#define ZT_PLATFORM_PROCESSES_H

#include <atomic>
#include <string>
#include <vector>

namespace zt::platform {

// Starts `program` (searched through PATH when it holds no "/") with exactly
// `arguments` as its argument vector (the first one is its name). The child is
// reaped in the background. 0 on success, else the system's error number.
int startProcess(const std::string &program, const std::vector<std::string> &arguments);

struct ProcessOutcome {
    int error = 0;          // the system's error number when the program could not be started
    bool timedOut = false;  // the program outlived the wait and was killed
    int exitStatus = -1;    // its exit status; -1 when it ended by a signal or was not started
};

// Starts `program` as startProcess does, writes `input` to its standard input
// (then closes it; standard input is empty without input), and waits at most
// timeoutMs for it to end, or until *cancel (when given) turns true. A program
// still running then is killed. Either way the child is reaped before this
// returns. Any thread.
ProcessOutcome runProcess(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &input, long timeoutMs,
                          const std::atomic<bool> *cancel = nullptr);

// The full path of an executable `name` found through PATH; empty when none.
std::string findInPath(const std::string &name);

// The system's text for an error number.
std::string systemErrorText(int error);

long currentProcessId();
// False only when no process with that id exists any more.
bool processExists(long id);

}  // namespace zt::platform

#endif
