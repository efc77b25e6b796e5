// Work split across every processor at once.
#include <iterator>

#include "platform/threads.h"
#include "tasks/task_records.h"

namespace {

struct ForkPart {
    ZTForkRoutine routine;
    long part;
    long parts;
    void *data;
    int result;
};

unsigned long runPart(void *arg) {
    auto *part = static_cast<ForkPart *>(arg);
    part->result = part->routine(part->part, part->parts, part->data);
    return 0;
}

}  // namespace

long GetProcessorsZT(void) {
    return ZTEnv ? ZTEnv->processorCount : zt::platform::processorCount();
}

int MPForkZT(ZTForkRoutine routine, void *data, long parts) {
    if (!routine) return 0;
    long processors = ZTEnv ? ZTEnv->processorCount : 1;
    if (processors < 2 || parts < 2) return routine(1, 1, data);

    long n = parts < processors ? parts : processors;
    struct Slot {
        ForkPart call;
        TaskInfoZT *task;
    };
    Slot local[64];
    Slot *slots = local;
    if (n > long(std::size(local))) {
        slots = static_cast<Slot *>(AllocMemoryZT(sizeof(Slot) * size_t(n), 0));
        if (!slots) {  // no room to track the tasks: the parts run here, one after another
            int all = 1;
            for (long part = 1; part <= n; ++part)
                if (!routine(part, n, data)) all = 0;
            return all;
        }
    }
    for (long i = 0; i < n; ++i) {
        slots[i].call = ForkPart{routine, i + 1, n, data, 0};
        slots[i].task = CreateTaskZT(runPart, &slots[i].call);
    }
    // A part no thread could be had for runs here, while the others proceed.
    for (long i = 0; i < n; ++i)
        if (!slots[i].task) runPart(&slots[i].call);

    int all = 1;
    for (long i = 0; i < n; ++i) {
        TaskWaitZT(slots[i].task);
        if (!slots[i].call.result) all = 0;
    }
    if (slots != local) FreeMemoryZT(slots);
    return all;
}
