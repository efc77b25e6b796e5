// Options blocks: a module's settings for a clip in one allocation (header,
// then the data right behind it).
#ifndef ZT_MEDIA_OPTIONS_BLOCKS_H
#define ZT_MEDIA_OPTIONS_BLOCKS_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// A new block of `size` bytes, copied from `data` (zeroed when data is null);
// null (error 1) when out of memory.
ZTOptionsBlock *makeOptionsBlock(const void *data, uint32_t size);
// A deep copy; null for a null block or when out of memory.
ZTOptionsBlock *copyOptionsBlock(const ZTOptionsBlock *block);
// Frees the block held in *place and clears the place.
void dropOptionsBlock(ZTOptionsBlock **place);

}  // namespace zt::media

#endif
