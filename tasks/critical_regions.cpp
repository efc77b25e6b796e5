// Critical regions: recursive locks in memory of their own.
#include <new>

#include "tasks/sync_objects.h"

// A region is a recursive mutex built by placement new in zeroed library memory, so freeing it
// runs the destructor by hand before the block goes back. Entering or leaving a null region does
// nothing.
ZTCriticalRegion *CreateCriticalRegionZT(void) {
    void *memory = AllocMemoryZT(sizeof(ZTCriticalRegion), ZTMEM_Clear);
    if (!memory) return nullptr;
    return new (memory) ZTCriticalRegion;
}

void FreeCriticalRegionZT(ZTCriticalRegion *region) {
    if (!region) return;
    region->~ZTCriticalRegion();
    FreeMemoryZT(region);
}

void EnterCriticalRegionZT(ZTCriticalRegion *region) {
    if (region) region->mutex.lock();
}

void ExitCriticalRegionZT(ZTCriticalRegion *region) {
    if (region) region->mutex.unlock();
}
