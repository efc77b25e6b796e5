/*
 * Builds, clones and frees settings blocks held in one allocation, so a single FreeMemoryZT
 * releases header and data together. Copying rebuilds the block because its data pointer must aim
 * at its own tail.
 */
#include "media/options_blocks.h"

#include <cstring>

namespace zt::media {

ZTOptionsBlock *makeOptionsBlock(const void *data, uint32_t size) {
    auto *block = static_cast<ZTOptionsBlock *>(AllocMemoryZT(sizeof(ZTOptionsBlock) + size, ZTMEM_Clear));
    if (!block) return nullptr;
    block->data = block + 1;
    block->size = size;
    if (data && size) std::memcpy(block->data, data, size);
    return block;
}

ZTOptionsBlock *copyOptionsBlock(const ZTOptionsBlock *block) {
    if (!block) return nullptr;
    return makeOptionsBlock(block->data, block->size);
}

void dropOptionsBlock(ZTOptionsBlock **place) {
    if (!place || !*place) return;
    FreeMemoryZT(*place);
    *place = nullptr;
}

}  // namespace zt::media
