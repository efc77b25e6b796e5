// What the library needs to know of the processor's caches: how much of the
// last level one processor reaches, for passes choosing between writing
// through the cache and streaming past it.
#ifndef ZT_PLATFORM_PROCESSOR_CACHES_H
#define ZT_PLATFORM_PROCESSOR_CACHES_H

#include <cstdint>

namespace zt::platform {

// Bytes of the largest cache the calling processor reaches (its share of a
// cache split among groups of cores, not the sum over the package); 8 MiB when
// the system does not say.
uint64_t lastLevelCacheBytes();

}  // namespace zt::platform

#endif
