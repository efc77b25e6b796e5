// Process ids over getpid and kill(…, 0).
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/processes.h"

namespace zt::platform {

long currentProcessId() { return long(::getpid()); }

bool processExists(long id) {
    if (id <= 0 || pid_t(id) != id) return false;
    // EPERM: it runs, under another user.
    return ::kill(pid_t(id), 0) == 0 || errno != ESRCH;
}

}  // namespace zt::platform
