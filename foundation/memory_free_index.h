// An index over the free blocks of every pool that finds the same block as a
// walk over the pools in list order and their free lists in address order, in
// logarithmic time. The free lists stay the record of truth; the index mirrors
// them.
//
// Each pool keeps a bitmap of the 16-byte granules where a free block starts,
// with the largest free size per 64 granules and per 1024 granules; across
// pools a max-tree in pool order finds the first pool that can hold a request.
// Pools made for one large block hold at most one free block and skip the bitmap.
#ifndef ZT_FOUNDATION_MEMORY_FREE_INDEX_H
#define ZT_FOUNDATION_MEMORY_FREE_INDEX_H

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/memory_layout.h"

namespace zt::mem {

class FreeIndex {
public:
    // A new pool at the end of the pool list; false when memory runs out.
    bool addPool(PoolHeader *pool, bool singleBlock);
    void removePool(PoolHeader *pool);
    void insert(BlockHeader *block);
    void erase(BlockHeader *block);
    // The block's size grew in place.
    void grew(BlockHeader *block);
    // The first free block, in pool order and address order, of at least `size` bytes.
    BlockHeader *firstFit(uint64_t size) const;
    // The free block of the pool that lies closest below `address`, or null.
    BlockHeader *below(PoolHeader *pool, const void *address) const;
    void clear();

private:
    struct PoolIndex;
    static PoolIndex *of(PoolHeader *pool) { return static_cast<PoolIndex *>(pool->index); }
    void setPoolMax(PoolIndex *p);
    void compactSlots();

    std::vector<PoolIndex *> slots_;  // pools in list order; null for removed ones
    std::vector<int64_t> tree_;       // max-tree over slots_: leaves at capacity_ + i
    size_t capacity_ = 0;
    size_t used_ = 0;                 // slots handed out (live or removed)
    size_t live_ = 0;
};

}  // namespace zt::mem

#endif
