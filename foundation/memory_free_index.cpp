#include "foundation/memory_free_index.h"

#include <algorithm>
#include <new>

namespace zt::mem {

namespace {

constexpr size_t Granule = Alignment;
constexpr size_t CellBytes = 64;
constexpr size_t GranulesPerCell = CellBytes / Granule;
constexpr size_t BitsPerWord = 64;
constexpr size_t CellsPerWord = BitsPerWord / GranulesPerCell;
// Words of start bits covered by the words of the summary of an ordinary pool.
constexpr size_t SummaryWords = 4;

static_assert(2 * BlockHeaderSize >= CellBytes, "two free block starts could share a cell");
static_assert(GranulesPerCell == 4, "the granule of a header takes two bits of its code");
static_assert((MinPoolPayload + PoolOverhead + Granule * BitsPerWord - 1) / (Granule * BitsPerWord) <=
              SummaryWords * BitsPerWord);

// Codes and keys: granules plus one, shifted past the two granule bits. Sizes
// above MaxCodedSize (only in pools made for one large block) share the
// code Saturated.
constexpr uint16_t Saturated = 0xFFFF;
constexpr uint64_t MaxCodedSize = ((Saturated >> 2) - 1) * Granule;
static_assert(MinPoolPayload + BlockHeaderSize <= MaxCodedSize);

inline uint16_t keyFor(uint64_t size) { return uint16_t((size / Granule + 1) << 2); }
inline uint16_t codeFor(uint64_t size, size_t granule) { return uint16_t(keyFor(size) | (granule % GranulesPerCell)); }
inline uint64_t bytesOf(uint16_t code) { return ((code >> 2) - 1) * Granule; }

inline size_t lowest(uint64_t bits) { return size_t(__builtin_ctzll(bits)); }
inline size_t highest(uint64_t bits) { return size_t(63 - __builtin_clzll(bits)); }
inline uint64_t bitsBelow(size_t i) { return (uint64_t(1) << i) - 1; }
inline uint64_t bitsAbove(size_t i) { return ~bitsBelow(i) << 1; }

}  // namespace

struct FreeIndex::PoolIndex {
    PoolHeader *pool;
    uint8_t *base;
    size_t slot = 0;
    bool walked;       // a large block's pool: no cells, its free list is walked
    uint64_t max = 0;  // walked: its largest free block, when it has one

    LaneMaxima codes;  // per cell
    // A bit per granule where a free block starts, and a bit per nonzero word of those.
    std::unique_ptr<uint64_t[]> starts;
    uint64_t summary[SummaryWords] = {};
    size_t summaryWords = 0;

    bool allocate(size_t poolBytes) {
        size_t words = (poolBytes + Granule * BitsPerWord - 1) / (Granule * BitsPerWord);
        size_t cells = words * CellsPerWord;
        summaryWords = (words + BitsPerWord - 1) / BitsPerWord;
        starts.reset(new (std::nothrow) uint64_t[words]());
        return starts && codes.reset(cells);
    }

    size_t cellOf(const void *p) const {
        return size_t(static_cast<const uint8_t *>(p) - base) / CellBytes;
    }
    size_t granuleOf(const void *p) const { return size_t(static_cast<const uint8_t *>(p) - base) / Granule; }
    BlockHeader *headerOf(size_t cell) const {
        return mem::headerAt(base + cell * CellBytes + (codes.get(cell) & 3) * Granule);
    }

    void mark(size_t granule, bool start) {
        uint64_t *bits = starts.get();
        size_t w = granule / BitsPerWord;
        uint64_t bit = uint64_t(1) << (granule % BitsPerWord);
        uint64_t word = start ? bits[w] | bit : bits[w] & ~bit;
        bits[w] = word;
        uint64_t &sum = summary[w / BitsPerWord];
        uint64_t wordBit = uint64_t(1) << (w % BitsPerWord);
        sum = word ? sum | wordBit : sum & ~wordBit;
    }
    // The highest start below granule g and the lowest above it, or None.
    static constexpr size_t None = ~size_t(0);
    size_t startBelow(size_t g) const {
        const uint64_t *bits = starts.get();
        size_t w = g / BitsPerWord;
        if (uint64_t below = bits[w] & bitsBelow(g % BitsPerWord)) return w * BitsPerWord + highest(below);
        // the nearest word below with a start, by the summary
        size_t s = w / BitsPerWord;
        uint64_t words = summary[s] & bitsBelow(w % BitsPerWord);
        while (!words) {
            if (s == 0) return None;
            words = summary[--s];
        }
        size_t v = s * BitsPerWord + highest(words);
        return v * BitsPerWord + highest(bits[v]);
    }
    size_t startAbove(size_t g) const {
        const uint64_t *bits = starts.get();
        size_t w = g / BitsPerWord;
        if (uint64_t above = bits[w] & bitsAbove(g % BitsPerWord)) return w * BitsPerWord + lowest(above);
        size_t s = w / BitsPerWord;
        uint64_t words = summary[s] & bitsAbove(w % BitsPerWord);
        while (!words) {
            if (++s == summaryWords) return None;
            words = summary[s];
        }
        size_t v = s * BitsPerWord + lowest(words);
        return v * BitsPerWord + lowest(bits[v]);
    }
    BlockHeader *headerAtGranule(size_t g) const { return g == None ? nullptr : mem::headerAt(base + g * Granule); }

    // The pool's largest free block as a code, for the pools' maxima.
    uint16_t topCode() {
        if (!walked) return codes.top() & ~3;
        bool any = false;
        max = 0;
        for (auto *n = reinterpret_cast<MinNode *>(pool->free.head); n->succ; n = n->succ) {
            max = std::max(max, reinterpret_cast<BlockHeader *>(n)->size);
            any = true;
        }
        return !any ? 0 : max > MaxCodedSize ? Saturated : keyFor(max);
    }

    BlockHeader *firstFit(uint64_t size) const {
        if (walked) {
            for (auto *n = reinterpret_cast<MinNode *>(pool->free.head); n->succ; n = n->succ)
                if (reinterpret_cast<BlockHeader *>(n)->size >= size) return reinterpret_cast<BlockHeader *>(n);
            return nullptr;
        }
        size_t cell = codes.firstAtLeast(keyFor(size));
        return cell == LaneMaxima::NoLane ? nullptr : headerOf(cell);
    }

    Neighbours around(const void *address) const {
        if (walked) {
            Neighbours n{nullptr, nullptr};
            for (auto *node = reinterpret_cast<MinNode *>(pool->free.head); node->succ; node = node->succ) {
                if (static_cast<void *>(node) < address) {
                    n.lower = reinterpret_cast<BlockHeader *>(node);
                } else if (static_cast<void *>(node) > address) {
                    n.upper = reinterpret_cast<BlockHeader *>(node);
                    break;
                }
            }
            return n;
        }
        size_t g = granuleOf(address);
        return {headerAtGranule(startBelow(g)), headerAtGranule(startAbove(g))};
    }
};

bool FreeIndex::addPool(PoolHeader *pool) {
    std::unique_ptr<PoolIndex> p(new (std::nothrow) PoolIndex{});
    if (!p) return false;
    p->pool = pool;
    p->base = reinterpret_cast<uint8_t *>(pool);
    p->walked = pool->totalSize - PoolOverhead > MinPoolPayload;
    if (!p->walked && !p->allocate(pool->totalSize)) return false;
    if (used_ == slots_.size() && !compactSlots()) return false;
    p->slot = used_++;
    slots_[p->slot] = p.get();
    pool->index = p.release();
    return true;
}

bool FreeIndex::compactSlots() {
    // Drop removed pools from the front and grow when most slots are live.
    size_t n = 0;
    for (size_t i = 0; i < used_; ++i)
        if (slots_[i]) slots_[n++] = slots_[i];
    size_t capacity = std::max<size_t>(slots_.size(), 16);
    while (n * 2 >= capacity) capacity *= 2;
    LaneMaxima maxima;
    if (!maxima.reset(capacity)) return false;
    try {
        slots_.resize(capacity, nullptr);
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::fill(slots_.begin() + ptrdiff_t(n), slots_.end(), nullptr);
    for (size_t i = 0; i < n; ++i) {
        slots_[i]->slot = i;
        maxima.set(i, slots_[i]->topCode());
    }
    poolMax_ = std::move(maxima);
    used_ = n;
    return true;
}

// The pool's free blocks changed: refresh its maximum among the pools'.
void FreeIndex::changed(PoolIndex *p) { poolMax_.set(p->slot, p->topCode()); }

void FreeIndex::removePool(PoolHeader *pool) {
    PoolIndex *p = of(pool);
    if (!p) return;
    poolMax_.set(p->slot, 0);
    slots_[p->slot] = nullptr;
    pool->index = nullptr;
    delete p;
}

void FreeIndex::insert(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (!p->walked) {
        size_t g = p->granuleOf(block);
        p->mark(g, true);
        p->codes.set(g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

void FreeIndex::erase(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (!p->walked) {
        size_t g = p->granuleOf(block);
        p->mark(g, false);
        p->codes.set(g / GranulesPerCell, 0);
    }
    changed(p);
}

void FreeIndex::resized(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (!p->walked) {
        size_t g = p->granuleOf(block);
        p->codes.set(g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

void FreeIndex::replaced(PoolHeader *pool, BlockHeader *gone, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (!p->walked) {
        size_t g = p->granuleOf(block), cleared = p->granuleOf(gone);
        p->mark(cleared, false);
        p->mark(g, true);
        p->codes.replace(cleared / GranulesPerCell, g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

FreeIndex::Found FreeIndex::firstFit(uint64_t size) const {
    PoolIndex *p = nullptr;
    if (size <= MaxCodedSize) {
        size_t slot = poolMax_.firstAtLeast(keyFor(size));
        if (slot != LaneMaxima::NoLane) p = slots_[slot];
    } else {
        // Only a large block's pool can hold this: compare their exact maxima.
        for (size_t i = 0; i < used_ && !p; ++i)
            if (slots_[i] && slots_[i]->walked && poolMax_.get(i) == Saturated && slots_[i]->max >= size) p = slots_[i];
    }
    BlockHeader *block = p ? p->firstFit(size) : nullptr;  // the maxima are exact: p has one
    if (!block) return {nullptr, nullptr, 0, {nullptr, nullptr}};
    return {block, p->pool, sizeOf(p->pool, block), p->around(block)};
}

FreeIndex::Neighbours FreeIndex::around(PoolHeader *pool, const void *address) const {
    return of(pool)->around(address);
}

uint64_t FreeIndex::sizeOf(PoolHeader *pool, const BlockHeader *block) const {
    PoolIndex *p = of(pool);
    return p->walked ? block->size : bytesOf(p->codes.get(p->cellOf(block)));
}

void FreeIndex::clear() {
    for (size_t i = 0; i < used_; ++i) delete slots_[i];
    slots_.clear();
    poolMax_ = LaneMaxima();
    used_ = 0;
}

}  // namespace zt::mem
