// Channel allocation for the operations that fill output slots.
#ifndef ZT_GBUFFER_GBUFFER_ALLOC_H
#define ZT_GBUFFER_GBUFFER_ALLOC_H

#include "gbuffer/gbuffer_model.h"

namespace zt::gbuf {

// A new channel (plane not cleared, rows empty). Raises ZTBadAlloc when out of
// memory and BrokenInvariant for a negative size, an unknown format or a plane
// that the 32-bit header sizes cannot describe.
ZTGBuffer *allocChannel(long width, long height, GBufferFormat format);

}  // namespace zt::gbuf

#endif
