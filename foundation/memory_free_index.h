// An index over the free blocks of every pool that finds the same block as a
// walk over the pools in list order and their free lists in address order,
// without reading the header of any block that does not fit.
//
// The free lists stay the record of truth; the index mirrors them. The manager
// reports each change right after making it to a free list: a block joined it,
// left it, changed size in place, or took the place of another block. Since a
// pool's free list is in address order, "first in the list" is "lowest
// address", and a free block's neighbours in the list are the free blocks
// closest below and above it. The index answers both, and gives a free block's
// size, so the manager relinks free blocks by writing their headers without
// reading them first: a header far away in the pool costs a cache miss when it
// is read, while a write does not hold up the work that follows.
//
// An ordinary pool is cut into 64-byte cells. A free block spans at least its
// header and is followed by an allocated block (no two free blocks are
// adjacent), so free blocks start at least 64 bytes apart and no cell holds the
// start of two. Each cell keeps a 16-bit code for the free block starting in
// it: its size in 16-byte granules plus one, above two bits naming the granule
// of the cell where its header lies; 0 means none. A request fits a block
// exactly when the block's code is at least the request's key (its size in
// granules plus one, shifted the same way), so codes compare like sizes.
// - Sizes fall into 64 classes: one per granule count below 32, then four per
//   power of two. Cells are taken in runs of 64 (4 KiB); per run a count per
//   class gives the run's classes as a bit mask, so a block joining, leaving
//   or changing size changes two counts and at most two bits, and nothing is
//   recomputed. Each
//   run keeps its largest class in a byte: a request takes the first run whose
//   byte reaches its class (a vector compare over all runs of the pool) and
//   the first cell there whose code fits (a vector compare over the run's 64
//   codes). Only blocks of the request's own class can fail that check, and
//   all of them below 32 granules fit. Counts, classes and scans are kept free
//   of branches on the sizes, which vary too much to be predicted.
// - A bit per granule where a free block starts, and a bit per 64 of those
//   bits, find the free blocks closest to a place.
// For a 128 KiB pool that is about 8 KiB (6 %). The pools' largest classes,
// a byte each in list order, find the first pool that can hold a request the
// same way.
//
// A pool made for one large block is not cut into cells: it seldom holds more
// than one free block, so its free list is walked.
#ifndef ZT_FOUNDATION_MEMORY_FREE_INDEX_H
#define ZT_FOUNDATION_MEMORY_FREE_INDEX_H

#include <cstdint>
#include <vector>

#include "foundation/memory_layout.h"

namespace zt::mem {

class FreeIndex {
public:
    // A new pool at the end of the pool list, with an empty free list; false
    // when memory runs out.
    bool addPool(PoolHeader *pool);
    void removePool(PoolHeader *pool);

    // Changes to a pool's free list, reported once the list holds them.
    void insert(PoolHeader *pool, BlockHeader *block);                      // joined the list
    void erase(PoolHeader *pool, BlockHeader *block);                       // left the list
    void resized(PoolHeader *pool, BlockHeader *block);                     // size changed in place
    void replaced(PoolHeader *pool, BlockHeader *gone, BlockHeader *block);  // took gone's place

    // The free blocks closest below and above a place in a pool: its
    // neighbours in the free list. Null where there is none.
    struct Neighbours {
        BlockHeader *lower;
        BlockHeader *upper;
    };
    struct Found {
        BlockHeader *block;  // null when no pool has room
        PoolHeader *pool;
        uint64_t size;
        Neighbours around;
    };
    // The first free block, in pool order and address order, of at least
    // `size` bytes (a multiple of 16).
    Found firstFit(uint64_t size) const;
    // The free blocks around `address` (a free block at `address` does not count).
    Neighbours around(PoolHeader *pool, const void *address) const;
    // The size of a free block of the pool.
    uint64_t sizeOf(PoolHeader *pool, const BlockHeader *block) const;
    void clear();
    // Whether a pool is indexed by walking its free list (made for one large
    // block) rather than by its cells.
    static bool walks(const PoolHeader *pool) { return pool->totalSize - PoolOverhead > MinPoolPayload; }

private:
    struct PoolIndex;
    static PoolIndex *of(PoolHeader *pool) { return static_cast<PoolIndex *>(pool->index); }
    void changed(const PoolIndex *p);
    bool compactSlots();

    std::vector<PoolIndex *> slots_;        // pools in list order; null for removed ones
    // Per slot the classes up to its largest block's (0: none); capacity a multiple of 16.
    std::vector<uint8_t> poolTops_;
    size_t used_ = 0;                       // slots handed out (live or removed)
};

}  // namespace zt::mem

#endif
