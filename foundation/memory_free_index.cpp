#include "foundation/memory_free_index.h"

#include <algorithm>
#include <new>

namespace zt::mem {

namespace {
constexpr size_t Granule = Alignment;
constexpr size_t WordsPerGroup = 16;
constexpr int64_t None = -1;
}  // namespace

struct FreeIndex::PoolIndex {
    PoolHeader *pool;
    uint8_t *base;
    size_t slot;
    int64_t max = None;
    bool single;                 // one large block: at most one free block
    BlockHeader *onlyFree = nullptr;
    std::vector<uint64_t> starts;   // bit per granule where a free block starts
    std::vector<int64_t> wordMax;   // largest free size per 64 granules
    std::vector<int64_t> groupMax;  // largest free size per WordsPerGroup words

    size_t granuleOf(const void *p) const { return size_t(static_cast<const uint8_t *>(p) - base) / Granule; }
    BlockHeader *headerAt(size_t granule) const { return mem::headerAt(base + granule * Granule); }

    int64_t scanWord(size_t w) const {
        int64_t m = None;
        for (uint64_t bits = starts[w]; bits; bits &= bits - 1)
            m = std::max(m, int64_t(headerAt(w * 64 + size_t(__builtin_ctzll(bits)))->size));
        return m;
    }
    int64_t scanGroup(size_t g) const {
        size_t end = std::min(wordMax.size(), (g + 1) * WordsPerGroup);
        int64_t m = None;
        for (size_t w = g * WordsPerGroup; w < end; ++w) m = std::max(m, wordMax[w]);
        return m;
    }
    int64_t scanPool() const {
        if (single) return onlyFree ? int64_t(onlyFree->size) : None;
        int64_t m = None;
        for (int64_t g : groupMax) m = std::max(m, g);
        return m;
    }
    // The word holding `granule` changed: recompute its maxima upwards.
    void rescanFrom(size_t granule) {
        size_t w = granule / 64, g = w / WordsPerGroup;
        wordMax[w] = scanWord(w);
        groupMax[g] = scanGroup(g);
        max = scanPool();
    }
    void raise(size_t granule, int64_t size) {
        size_t w = granule / 64;
        wordMax[w] = std::max(wordMax[w], size);
        groupMax[w / WordsPerGroup] = std::max(groupMax[w / WordsPerGroup], size);
        max = std::max(max, size);
    }

    BlockHeader *firstFit(uint64_t size) const {
        if (single) return (onlyFree && onlyFree->size >= size) ? onlyFree : nullptr;
        for (size_t g = 0; g < groupMax.size(); ++g) {
            if (groupMax[g] < int64_t(size)) continue;
            size_t end = std::min(wordMax.size(), (g + 1) * WordsPerGroup);
            for (size_t w = g * WordsPerGroup; w < end; ++w) {
                if (wordMax[w] < int64_t(size)) continue;
                for (uint64_t bits = starts[w]; bits; bits &= bits - 1) {
                    BlockHeader *h = headerAt(w * 64 + size_t(__builtin_ctzll(bits)));
                    if (h->size >= size) return h;
                }
            }
        }
        return nullptr;
    }
};

bool FreeIndex::addPool(PoolHeader *pool, bool singleBlock) {
    PoolIndex *p = new (std::nothrow) PoolIndex{};
    if (!p) return false;
    p->pool = pool;
    p->base = reinterpret_cast<uint8_t *>(pool);
    p->single = singleBlock;
    try {
        if (!singleBlock) {
            size_t words = (pool->totalSize / Granule + 63) / 64;
            p->starts.assign(words, 0);
            p->wordMax.assign(words, None);
            p->groupMax.assign((words + WordsPerGroup - 1) / WordsPerGroup, None);
        }
        if (used_ == capacity_) compactSlots();
    } catch (const std::bad_alloc &) {
        delete p;
        return false;
    }
    p->slot = used_++;
    slots_[p->slot] = p;
    ++live_;
    pool->index = p;
    setPoolMax(p);
    return true;
}

void FreeIndex::compactSlots() {
    // Drop removed pools from the front and grow when most slots are live.
    size_t n = 0;
    for (size_t i = 0; i < used_; ++i)
        if (slots_[i]) slots_[n++] = slots_[i];
    size_t capacity = std::max<size_t>(capacity_, 16);
    while (n * 2 >= capacity) capacity *= 2;
    std::vector<PoolIndex *> slots(capacity, nullptr);
    std::vector<int64_t> tree(2 * capacity, None);
    for (size_t i = 0; i < n; ++i) {
        slots[i] = slots_[i];
        slots[i]->slot = i;
        tree[capacity + i] = slots[i]->max;
    }
    for (size_t i = capacity - 1; i >= 1; --i) tree[i] = std::max(tree[2 * i], tree[2 * i + 1]);
    slots_.swap(slots);
    tree_.swap(tree);
    capacity_ = capacity;
    used_ = n;
}

void FreeIndex::setPoolMax(PoolIndex *p) {
    size_t i = capacity_ + p->slot;
    if (tree_[i] == p->max) return;
    tree_[i] = p->max;
    for (i /= 2; i >= 1; i /= 2) {
        int64_t m = std::max(tree_[2 * i], tree_[2 * i + 1]);
        if (tree_[i] == m) break;
        tree_[i] = m;
    }
}

void FreeIndex::removePool(PoolHeader *pool) {
    PoolIndex *p = of(pool);
    if (!p) return;
    p->max = None;
    setPoolMax(p);
    slots_[p->slot] = nullptr;
    --live_;
    pool->index = nullptr;
    delete p;
}

void FreeIndex::insert(BlockHeader *block) {
    PoolIndex *p = of(block->pool);
    if (p->single) {
        p->onlyFree = block;
        p->max = int64_t(block->size);
    } else {
        size_t g = p->granuleOf(block);
        p->starts[g / 64] |= uint64_t(1) << (g % 64);
        p->raise(g, int64_t(block->size));
    }
    setPoolMax(p);
}

void FreeIndex::erase(BlockHeader *block) {
    PoolIndex *p = of(block->pool);
    if (p->single) {
        if (p->onlyFree == block) p->onlyFree = nullptr;
        p->max = None;
    } else {
        size_t g = p->granuleOf(block);
        p->starts[g / 64] &= ~(uint64_t(1) << (g % 64));
        if (int64_t(block->size) >= p->wordMax[g / 64]) p->rescanFrom(g);
    }
    setPoolMax(p);
}

void FreeIndex::grew(BlockHeader *block) {
    PoolIndex *p = of(block->pool);
    if (p->single)
        p->max = int64_t(block->size);
    else
        p->raise(p->granuleOf(block), int64_t(block->size));
    setPoolMax(p);
}

BlockHeader *FreeIndex::firstFit(uint64_t size) const {
    if (!capacity_ || tree_[1] < int64_t(size)) return nullptr;
    size_t i = 1;
    while (i < capacity_) i = tree_[2 * i] >= int64_t(size) ? 2 * i : 2 * i + 1;
    return slots_[i - capacity_]->firstFit(size);
}

BlockHeader *FreeIndex::below(PoolHeader *pool, const void *address) const {
    PoolIndex *p = of(pool);
    if (p->single) return (p->onlyFree && static_cast<const void *>(p->onlyFree) < address) ? p->onlyFree : nullptr;
    size_t g = p->granuleOf(address);
    size_t w = g / 64;
    uint64_t bits = p->starts[w] & ((uint64_t(1) << (g % 64)) - 1);
    for (;;) {
        if (bits) return p->headerAt(w * 64 + 63 - size_t(__builtin_clzll(bits)));
        if (w == 0) return nullptr;
        --w;
        if (w % WordsPerGroup == WordsPerGroup - 1) {
            // skip whole groups without free blocks
            size_t group = w / WordsPerGroup;
            while (p->groupMax[group] == None) {
                if (group == 0) return nullptr;
                --group;
            }
            w = std::min(p->wordMax.size() - 1, group * WordsPerGroup + WordsPerGroup - 1);
        }
        bits = p->starts[w];
    }
}

void FreeIndex::clear() {
    for (size_t i = 0; i < used_; ++i) delete slots_[i];
    slots_.clear();
    tree_.clear();
    capacity_ = used_ = live_ = 0;
}

}  // namespace zt::mem
