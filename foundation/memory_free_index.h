// An ordered index over every free block of every pool, keyed by (pool order,
// address) and augmented with the largest size in each subtree, so the first
// fit in pool order and address order is found in logarithmic time. The pools'
// free lists stay the record of truth; the index mirrors them.
#ifndef ZT_FOUNDATION_MEMORY_FREE_INDEX_H
#define ZT_FOUNDATION_MEMORY_FREE_INDEX_H

#include <cstdint>
#include <vector>

#include "foundation/memory_layout.h"

namespace zt::mem {

class FreeIndex {
public:
    using Slot = uint32_t;  // 0 is "none"

    Slot insert(BlockHeader *block);
    void erase(Slot slot);
    // The block moved (to a higher address without passing another free block)
    // and/or changed size; its order among the others is unchanged.
    void update(Slot slot, BlockHeader *block);
    // The first free block in key order whose size is at least `size`.
    BlockHeader *firstFit(uint64_t size) const;
    // The free block of the same pool that lies just below `address`.
    BlockHeader *below(const PoolHeader *pool, const void *address) const;
    void clear();

private:
    struct Entry {
        uint64_t order;
        uintptr_t address;
        uint64_t size;
        uint64_t maxSize;  // largest size in this subtree
        BlockHeader *block;
        Slot left, right;
        uint32_t priority;
    };
    struct Key {
        uint64_t order;
        uintptr_t address;
        bool operator<(const Key &o) const {
            return order != o.order ? order < o.order : address < o.address;
        }
    };

    Key keyOf(Slot s) const { return {entries_[s].order, entries_[s].address}; }
    void refresh(Slot s);
    void split(Slot t, const Key &key, Slot &less, Slot &rest);  // rest: keys >= key
    Slot merge(Slot a, Slot b);
    void refreshPath(Slot t, const Key &key);
    uint32_t nextPriority();

    std::vector<Entry> entries_ = std::vector<Entry>(1);  // slot 0 is the null entry
    std::vector<Slot> spare_;
    Slot root_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace zt::mem

#endif
