#include "foundation/memory_free_index.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Codes and keys: granules plus one, shifted past the two granule bits. Only
// the blocks of ordinary pools are coded.
constexpr uint64_t MaxCodedSize = ((0xFFFF >> 2) - 1) * Granule;
static_assert(MinPoolPayload + BlockHeaderSize <= MaxCodedSize);
// Free blocks lie at least two headers apart, so a pool's count per class fits 16 bits.
static_assert((MinPoolPayload + PoolOverhead) / (2 * BlockHeaderSize) < 0xFFFF);

inline uint16_t keyFor(uint64_t size) { return uint16_t((size / Granule + 1) << 2); }
inline uint16_t codeFor(uint64_t size, size_t granule) { return uint16_t(keyFor(size) | (granule % GranulesPerCell)); }
inline uint64_t bytesOf(uint16_t code) { return ((code >> 2) - 1) * Granule; }

inline size_t lowest(uint64_t bits) { return size_t(__builtin_ctzll(bits)); }
inline size_t highest(uint64_t bits) { return size_t(63 - __builtin_clzll(bits)); }
inline uint64_t bitsBelow(size_t i) { return (uint64_t(1) << i) - 1; }
inline uint64_t bitsAbove(size_t i) { return ~bitsBelow(i) << 1; }

// Size classes by granules: one per count below 32, then four per power of
// two, the last open-ended. A class names the sizes a block may have; its
// code tells whether it fits.
constexpr unsigned Classes = 64;
constexpr unsigned classOf(uint64_t granules) {
    // both forms computed and one picked: sizes vary too much for a branch
    unsigned e = unsigned(63 - __builtin_clzll(granules | 32));
    unsigned c = 32 + 4 * (e - 5) + unsigned((granules >> (e - 2)) & 3);
    c = c < Classes ? c : Classes - 1;
    return granules < 32 ? unsigned(granules) : c;
}
inline uint64_t classBit(uint64_t granules) { return uint64_t(1) << classOf(granules); }
// The classes up to and including the highest of a set.
inline unsigned classesBelowTop(uint64_t classes) { return unsigned(std::bit_width(classes)); }

// Byte arrays scanned 16 at a time are padded to whole scans with zeros.
constexpr size_t ScanPadded(size_t n) { return (n + 15) / 16 * 16; }

// A bit per code of a run of 64 that reaches `key`, found without branching
// on the codes.
inline uint64_t reaching(const uint16_t *codes, uint16_t key) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(short(key)), zero = _mm_setzero_si128();
    for (size_t i = 0; i < 64; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(codes + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(codes + i + 8));
        // key - code saturates to zero where the code reaches the key
        __m128i hits = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_subs_epu16(k, a), zero),
                                       _mm_cmpeq_epi16(_mm_subs_epu16(k, b), zero));
        bits |= uint64_t(unsigned(_mm_movemask_epi8(hits))) << i;
    }
#else
    for (size_t i = 0; i < 64; ++i) bits |= uint64_t(codes[i] >= key) << i;
#endif
    return bits;
}

// A bit per byte of 64 that reaches `key`, found without branching on them.
inline uint64_t atLeast64(const uint8_t *bytes, uint8_t key) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(char(key));
    for (size_t i = 0; i < 64; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        bits |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, k), v)))) << i;
    }
#else
    for (size_t i = 0; i < 64; ++i) bits |= uint64_t(bytes[i] >= key) << i;
#endif
    return bits;
}

}  // namespace

// What every change reads comes first, in one cache line.
struct alignas(64) FreeIndex::PoolIndex {
    uint8_t *base;
    // Per cell its code (0: no free block); per run of 64 cells the classes
    // of its free blocks and how many blocks of each class.
    std::unique_ptr<uint16_t[]> codes;
    // A bit per granule where a free block starts, and a bit per nonzero word of those.
    std::unique_ptr<uint64_t[]> starts;
    std::unique_ptr<uint64_t[]> runClasses;
    std::unique_ptr<uint8_t[]> runCounts;  // [run][class]
    uint64_t classes = 0;  // a bit per class of which the pool has a free block
    size_t slot = 0;
    bool walked;         // a large block's pool: no cells, its free list is walked

    uint64_t summary[SummaryWords] = {};
    size_t summaryWords = 0;
    size_t runs = 0;
    PoolHeader *pool;
    // Per run the classes up to its largest block's (0: no free block), padded to whole scans.
    uint8_t runTops[ScanPadded(64)] = {};
    uint16_t classCounts[Classes] = {};

    bool allocate(size_t poolBytes) {
        size_t words = (poolBytes + Granule * BitsPerWord - 1) / (Granule * BitsPerWord);
        size_t cells = words * CellsPerWord;
        runs = (cells + BitsPerWord - 1) / BitsPerWord;
        if (runs > BitsPerWord) return false;
        summaryWords = (words + BitsPerWord - 1) / BitsPerWord;
        starts.reset(new (std::nothrow) uint64_t[words]());
        codes.reset(new (std::nothrow) uint16_t[runs * BitsPerWord]());  // whole runs, for the run scan
        runClasses.reset(new (std::nothrow) uint64_t[runs]());
        runCounts.reset(new (std::nothrow) uint8_t[runs * Classes]());
        return starts && codes && runClasses && runCounts;
    }

    size_t cellOf(const void *p) const {
        return size_t(static_cast<const uint8_t *>(p) - base) / CellBytes;
    }
    size_t granuleOf(const void *p) const { return size_t(static_cast<const uint8_t *>(p) - base) / Granule; }
    BlockHeader *headerOf(size_t cell) const {
        return mem::headerAt(base + cell * CellBytes + (codes[cell] & 3) * Granule);
    }

    void mark(size_t granule, bool start) {
        uint64_t *bits = starts.get();
        size_t w = granule / BitsPerWord;
        uint64_t bit = uint64_t(1) << (granule % BitsPerWord);
        uint64_t word = start ? bits[w] | bit : bits[w] & ~bit;
        bits[w] = word;
        uint64_t &sum = summary[w / BitsPerWord];
        uint64_t wordBit = uint64_t(1) << (w % BitsPerWord);
        sum = (sum & ~wordBit) | uint64_t(word != 0) << (w % BitsPerWord);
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

    // Counts a block of code `code` in or out of its cell's run and the pool,
    // without branches: which class bits change depends on the workload.
    void countIn(size_t run, uint16_t code) {
        unsigned c = classOf((code >> 2) - 1u);
        uint64_t bit = uint64_t(1) << c;
        ++runCounts[run * Classes + c];
        ++classCounts[c];
        uint64_t present = runClasses[run] | bit;
        runClasses[run] = present;
        classes |= bit;
        runTops[run] = uint8_t(classesBelowTop(present));
    }
    void countOut(size_t run, uint16_t code) {
        unsigned c = classOf((code >> 2) - 1u);
        uint8_t left = --runCounts[run * Classes + c];
        uint16_t leftInPool = --classCounts[c];
        uint64_t present = runClasses[run] & ~(uint64_t(left == 0) << c);
        runClasses[run] = present;
        classes &= ~(uint64_t(leftInPool == 0) << c);
        runTops[run] = uint8_t(classesBelowTop(present));
    }

    // A cell's block arrives, leaves or changes its code.
    void place(size_t cell, uint16_t code) {
        codes[cell] = code;
        countIn(cell / BitsPerWord, code);
    }
    void clearCell(size_t cell) {
        countOut(cell / BitsPerWord, codes[cell]);
        codes[cell] = 0;
    }
    void recode(size_t cell, uint16_t code) {
        countOut(cell / BitsPerWord, codes[cell]);
        countIn(cell / BitsPerWord, code);
        codes[cell] = code;
    }

    // The pool's classes from its largest free block, for a walked pool.
    void walkedClasses() {
        uint64_t max = 0;
        bool any = false;
        for (auto *n = reinterpret_cast<MinNode *>(pool->free.head); n->succ; n = n->succ) {
            max = std::max(max, reinterpret_cast<BlockHeader *>(n)->size);
            any = true;
        }
        classes = any ? classBit(max / Granule) : 0;
    }

    BlockHeader *firstFit(uint64_t size) const {
        if (walked) {
            for (auto *n = reinterpret_cast<MinNode *>(pool->free.head); n->succ; n = n->succ)
                if (reinterpret_cast<BlockHeader *>(n)->size >= size) return reinterpret_cast<BlockHeader *>(n);
            return nullptr;
        }
        if (size > MaxCodedSize) return nullptr;
        // The first run with a block of the request's class or above, then its
        // free cells in address order by their codes: a block of its own class
        // may still be too small.
        uint16_t key = keyFor(size);
        uint8_t wanted = uint8_t(classOf(size / Granule) + 1);
        for (uint64_t candidates = atLeast64(runTops, wanted); candidates; candidates &= candidates - 1) {
            size_t run = lowest(candidates);
            if (uint64_t fits = reaching(codes.get() + run * BitsPerWord, key))
                return headerOf(run * BitsPerWord + lowest(fits));
        }
        return nullptr;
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
    p->walked = walks(pool);
    if (!p->walked && !p->allocate(pool->totalSize)) return false;
    if (used_ == slots_.size() && !compactSlots()) return false;
    p->slot = used_++;
    slots_[p->slot] = p.get();
    poolTops_[p->slot] = 0;
    pool->index = p.release();
    return true;
}

bool FreeIndex::compactSlots() {
    // Drop removed pools from the front and grow when most slots are live.
    size_t n = 0;
    for (size_t i = 0; i < used_; ++i)
        if (slots_[i]) slots_[n++] = slots_[i];
    size_t capacity = std::max<size_t>(slots_.size(), 64);
    while (n * 2 >= capacity) capacity *= 2;
    try {
        slots_.resize(capacity, nullptr);
        poolTops_.resize(capacity, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::fill(slots_.begin() + ptrdiff_t(n), slots_.end(), nullptr);
    std::fill(poolTops_.begin(), poolTops_.end(), 0);
    used_ = n;
    for (size_t i = 0; i < n; ++i) {
        slots_[i]->slot = i;
        changed(slots_[i]);
    }
    return true;
}

void FreeIndex::changed(const PoolIndex *p) { poolTops_[p->slot] = uint8_t(classesBelowTop(p->classes)); }

void FreeIndex::removePool(PoolHeader *pool) {
    PoolIndex *p = of(pool);
    if (!p) return;
    p->classes = 0;
    changed(p);
    slots_[p->slot] = nullptr;
    pool->index = nullptr;
    delete p;
}

void FreeIndex::insert(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (p->walked) {
        p->walkedClasses();
    } else {
        size_t g = p->granuleOf(block);
        p->mark(g, true);
        p->place(g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

void FreeIndex::erase(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (p->walked) {
        p->walkedClasses();
    } else {
        size_t g = p->granuleOf(block);
        p->mark(g, false);
        p->clearCell(g / GranulesPerCell);
    }
    changed(p);
}

void FreeIndex::resized(PoolHeader *pool, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (p->walked) {
        p->walkedClasses();
    } else {
        size_t g = p->granuleOf(block);
        p->recode(g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

void FreeIndex::replaced(PoolHeader *pool, BlockHeader *gone, BlockHeader *block) {
    PoolIndex *p = of(pool);
    if (p->walked) {
        p->walkedClasses();
    } else {
        size_t g = p->granuleOf(block), cleared = p->granuleOf(gone);
        p->mark(cleared, false);
        p->mark(g, true);
        p->clearCell(cleared / GranulesPerCell);
        p->place(g / GranulesPerCell, codeFor(block->size, g));
    }
    changed(p);
}

FreeIndex::Found FreeIndex::firstFit(uint64_t size) const {
    // Pools in list order whose largest block is of the request's class or
    // above; the first of them with a block that fits.
    uint8_t wanted = uint8_t(classOf(size / Granule) + 1);
    // 64 slots at a time: the capacity is a multiple of 64 and unused slots are 0.
    for (size_t from = 0; from < used_; from += 64) {
        for (uint64_t candidates = atLeast64(poolTops_.data() + from, wanted); candidates;
             candidates &= candidates - 1) {
            PoolIndex *p = slots_[from + lowest(candidates)];
            if (BlockHeader *block = p->firstFit(size))
                return {block, p->pool, sizeOf(p->pool, block), p->around(block)};
        }
    }
    return {nullptr, nullptr, 0, {nullptr, nullptr}};
}

FreeIndex::Neighbours FreeIndex::around(PoolHeader *pool, const void *address) const {
    return of(pool)->around(address);
}

uint64_t FreeIndex::sizeOf(PoolHeader *pool, const BlockHeader *block) const {
    PoolIndex *p = of(pool);
    return p->walked ? block->size : bytesOf(p->codes[p->cellOf(block)]);
}

void FreeIndex::clear() {
    for (size_t i = 0; i < used_; ++i) delete slots_[i];
    slots_.clear();
    poolTops_.clear();
    used_ = 0;
}

}  // namespace zt::mem
