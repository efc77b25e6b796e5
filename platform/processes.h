// Process ids: this process's, and whether another still runs.
#ifndef ZT_PLATFORM_PROCESSES_H
#define ZT_PLATFORM_PROCESSES_H

namespace zt::platform {

long currentProcessId();
// False only when no process with that id exists any more.
bool processExists(long id);

}  // namespace zt::platform

#endif
