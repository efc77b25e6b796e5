// Memory manager hooks for the lifecycle and for tests.
#ifndef ZT_FOUNDATION_MEMORY_INTERNAL_H
#define ZT_FOUNDATION_MEMORY_INTERNAL_H

#include "zt_foundation.h"

namespace zt::mem {

// Forgets every pool; called when a new environment starts with an empty pool list.
void resetPools();
// The address the next allocation of this size would get, found by walking every
// pool's free list in order (the reference the index must agree with).
void *firstFitByWalk(unsigned long size, unsigned long flags);
// Creates or frees the recursive memory lock held in the environment; false
// when there was no memory for it.
bool createLock();
void destroyLock();
// The allocation-failure test mode: the next `allocations` allocations succeed
// and the one after fails (once), as if the system had no memory; -1 turns it
// off. Pending while the failure has not happened yet.
void failAllocationAfter(long allocations);
bool allocationFailurePending();

}  // namespace zt::mem

#endif
