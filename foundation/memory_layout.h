// In-memory layout of pools and blocks. The algorithm keeps the 32-bit design's
// field order and invariants; headers grow to hold 8-byte pointers and every
// data area stays 16-byte aligned. All offsets derive from these constants.
#ifndef ZT_FOUNDATION_MEMORY_LAYOUT_H
#define ZT_FOUNDATION_MEMORY_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "zt_base.h"

namespace zt::mem {

struct PoolHeader;

struct BlockHeader {
    MinNode link;        // used list (allocated blocks, sentinels) or free list
    uint8_t *data;       // this header's address + BlockHeaderSize
    uint64_t size;       // data area bytes, guard areas included
    PoolHeader *pool;
    uint32_t flags;      // allocation flags; ZTMEM_Free while free
    uint32_t reserved;
};

struct alignas(16) PoolHeader {
    MinNode link;        // in the environment's pool list
    List used;
    List free;
    uint32_t blockCount;
    uint32_t reserved;
    uint64_t totalSize;  // payload + PoolOverhead
    void *index;         // the pool's entry in the free-block index
};

constexpr size_t Alignment = 16;
constexpr size_t BlockHeaderSize = sizeof(BlockHeader);
constexpr size_t PoolHeaderSize = sizeof(PoolHeader);
// Pool header, start sentinel, first block's header, free block's header, end sentinel.
constexpr size_t PoolOverhead = PoolHeaderSize + 4 * BlockHeaderSize;
constexpr size_t GuardBytes = 64;
constexpr uint32_t LeadingGuardWord = 0xABADCAFE;
constexpr uint32_t TrailingGuardWord = 0xDEADBEEF;
constexpr size_t MinPoolPayload = 131072;
constexpr size_t MinHalvedPayload = 1024;
constexpr uint64_t MaxRequest = uint64_t(1) << 56;
constexpr size_t DataFieldOffset = offsetof(BlockHeader, data);

static_assert(BlockHeaderSize % Alignment == 0);
static_assert(PoolHeaderSize % Alignment == 0);
static_assert(GuardBytes % Alignment == 0);

inline BlockHeader *headerAt(void *p) { return static_cast<BlockHeader *>(p); }
inline BlockHeader *nextHeader(BlockHeader *h) { return headerAt(h->data + h->size); }

}  // namespace zt::mem

#endif
