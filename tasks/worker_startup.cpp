// Processor count and the worker pool, brought up and down by the lifecycle.
#include "foundation/subsystem_hooks.h"
#include "tasks/task_records.h"

namespace zt::hooks {

void startWorkers() {
    long processors = zt::tasks::startupProcessorCount();
    ZTEnv->processorCount = int32_t(processors);
    zt::tasks::startPool(processors);
}

void stopWorkers() { zt::tasks::stopPool(); }

}  // namespace zt::hooks
