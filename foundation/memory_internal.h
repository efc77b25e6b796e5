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
// Creates or frees the recursive memory lock held in the environment.
void createLock();
void destroyLock();

}  // namespace zt::mem

#endif
