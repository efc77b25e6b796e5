// Processor count and worker threads.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include <unistd.h>

#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void startWorkers() {
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    ZTEnv->processorCount = processors > 0 ? int32_t(processors) : 1;
}
void stopWorkers() {}

}  // namespace zt::hooks
