// The pooled first-fit memory manager: pools from the system carved into blocks,
// with an optional guarded form whose overruns and bad frees are reported.
#include <sys/sysinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/list_links.h"
#include "foundation/memory_free_index.h"
#include "foundation/memory_internal.h"
#include "foundation/recursive_lock.h"
#include "foundation/user_reports.h"

namespace zt::mem {
namespace {

FreeIndex freeIndex;
// The allocation-failure test mode: allocations still to succeed before one fails; -1 off.
std::atomic<long> failCountdown{-1};

bool failureDue() {
    return failCountdown.load(std::memory_order_relaxed) >= 0 &&
           failCountdown.fetch_sub(1, std::memory_order_relaxed) == 0;
}

class MemoryLock {
public:
    MemoryLock() : lock_(ZTEnv ? static_cast<RecursiveLock *>(ZTEnv->memoryLock) : nullptr) {
        if (lock_) lock_->lock();
    }
    ~MemoryLock() {
        if (lock_) lock_->unlock();
    }
    MemoryLock(const MemoryLock &) = delete;
    MemoryLock &operator=(const MemoryLock &) = delete;

private:
    RecursiveLock *lock_;
};

inline uint64_t roundUp(uint64_t n) { return (n + Alignment - 1) & ~uint64_t(Alignment - 1); }

void fillWords(uint8_t *at, uint32_t word, size_t count) {
    for (size_t i = 0; i < count; ++i) std::memcpy(at + 4 * i, &word, 4);
}

// List surgery on nodes known to be linked, without the checks of the
// general list functions.
inline void join(MinNode *pred, MinNode *succ) {
    pred->succ = succ;
    succ->pred = pred;
}

inline void linkBetween(MinNode *node, MinNode *pred, MinNode *succ) {
    node->pred = pred;
    node->succ = succ;
    pred->succ = node;
    succ->pred = node;
}

// The free list's node for a neighbouring free block, or its end when there is none.
inline MinNode *predNode(PoolHeader *pool, BlockHeader *lower) {
    return lower ? &lower->link : zt::lists::headSentinel(&pool->free);
}
inline MinNode *succNode(PoolHeader *pool, BlockHeader *upper) {
    return upper ? &upper->link : zt::lists::tailSentinel(&pool->free);
}

void initSentinel(BlockHeader *h, PoolHeader *pool) {
    h->data = reinterpret_cast<uint8_t *>(h) + BlockHeaderSize;
    h->size = 0;
    h->pool = pool;
    h->flags = ZTMEM_Free;
    h->reserved = 0;
}

// A new pool whose first block of n bytes is handed over at once.
BlockHeader *newPool(uint64_t n) {
    uint64_t payload = n > MinPoolPayload ? n : MinPoolPayload;
    void *memory = std::aligned_alloc(Alignment, payload + PoolOverhead);
    while (!memory) {
        uint64_t half = (payload / 2) & ~uint64_t(Alignment - 1);
        if (half < n || half <= MinHalvedPayload) break;
        payload = half;
        memory = std::aligned_alloc(Alignment, payload + PoolOverhead);
    }
    if (!memory && ZTEnv->lowMemoryHandler && ZTEnv->lowMemoryHandler(n + PoolOverhead)) {
        payload = n;
        memory = std::aligned_alloc(Alignment, payload + PoolOverhead);
    }
    if (!memory) {
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }

    auto *base = static_cast<uint8_t *>(memory);
    auto *pool = reinterpret_cast<PoolHeader *>(base);
    pool->totalSize = payload + PoolOverhead;
    pool->blockCount = 0;
    pool->reserved = 0;
    pool->index = nullptr;
    if (!freeIndex.addPool(pool)) {
        std::free(memory);
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    NewList(&pool->used);
    NewList(&pool->free);
    AddTail(&ZTEnv->memoryPoolList, &pool->link);
    ZTEnv->poolBytes += pool->totalSize;

    BlockHeader *start = headerAt(base + PoolHeaderSize);
    initSentinel(start, pool);
    AddTail(&pool->used, &start->link);

    BlockHeader *first = headerAt(base + PoolHeaderSize + BlockHeaderSize);
    first->data = reinterpret_cast<uint8_t *>(first) + BlockHeaderSize;
    first->size = n;
    first->pool = pool;
    AddTail(&pool->used, &first->link);

    BlockHeader *rest = nextHeader(first);
    rest->data = reinterpret_cast<uint8_t *>(rest) + BlockHeaderSize;
    rest->size = payload - n;
    rest->pool = pool;
    rest->flags = ZTMEM_Free;
    AddTail(&pool->free, &rest->link);
    freeIndex.insert(pool, rest);

    BlockHeader *end = headerAt(base + pool->totalSize - BlockHeaderSize);
    initSentinel(end, pool);
    AddTail(&pool->used, &end->link);
    return first;
}

// An ordinary pool's index keeps its own record of the free blocks, so it is
// told of a change before the headers are relinked: its work overlaps the
// fetching of those headers. A large block's pool is indexed by walking its
// free list, which must hold the change first.
inline bool tellsIndexFirst(const PoolHeader *pool) { return !FreeIndex::walks(pool); }

// Takes n bytes from the free block `found`, splitting off the remainder.
// Only the header that follows the block is read; the free list is relinked
// from the index's view of it.
BlockHeader *takeBlock(const FreeIndex::Found &found, uint64_t &n) {
    BlockHeader *block = found.block;
    PoolHeader *pool = found.pool;
    uint64_t s = found.size;
    uint8_t *data = reinterpret_cast<uint8_t *>(block) + BlockHeaderSize;
    BlockHeader *following = headerAt(data + s);  // in the used list
    // The headers written below are most likely not in the cache: fetch them together.
    __builtin_prefetch(block, 1);
    __builtin_prefetch(data + n, 1);
    if (found.around.lower) __builtin_prefetch(found.around.lower, 1);
    if (found.around.upper) __builtin_prefetch(found.around.upper, 1);
    MinNode *pred = predNode(pool, found.around.lower);
    MinNode *succ = succNode(pool, found.around.upper);
    BlockHeader *rest = nullptr;
    if (s > n && s - n >= BlockHeaderSize) {
        // the remainder takes the found block's place in the free list
        rest = headerAt(data + n);
        rest->data = reinterpret_cast<uint8_t *>(rest) + BlockHeaderSize;
        rest->size = s - n - BlockHeaderSize;
        rest->pool = pool;
        rest->flags = ZTMEM_Free;
    } else {
        n = s;
    }
    auto tellIndex = [&] { rest ? freeIndex.replaced(pool, block, rest) : freeIndex.erase(pool, block); };
    bool early = tellsIndexFirst(pool);
    if (early) tellIndex();
    if (rest)
        linkBetween(&rest->link, pred, succ);
    else
        join(pred, succ);
    if (!early) tellIndex();
    MinNode *usedPred = following->link.pred;
    block->data = data;
    block->pool = pool;
    linkBetween(&block->link, usedPred, &following->link);
    return block;
}

void *allocate(unsigned long size, unsigned long flags) {
    if (!ZTEnv) return nullptr;
    MemoryLock lock;
    if (size > MaxRequest || failureDue()) {  // no system could satisfy it, and the arithmetic would wrap
        ZTEnv->errorCode = ZTERR_General;
        return nullptr;
    }
    uint64_t n = roundUp(size);
    bool guarded = flags & ZTMEM_Guard;
    if (guarded) n += 2 * GuardBytes;

    BlockHeader *block;
    if (FreeIndex::Found found = freeIndex.firstFit(n); found.block)
        block = takeBlock(found, n);
    else if (!(block = newPool(n)))
        return nullptr;

    block->size = n;
    block->flags = uint32_t(flags & ~ZTMEM_Free);
    uint8_t *user = block->data;
    uint64_t usable = n;
    if (guarded) {
        fillWords(block->data, LeadingGuardWord, GuardBytes / 4);
        fillWords(block->data + n - GuardBytes, TrailingGuardWord, GuardBytes / 4);
        user += GuardBytes;
        usable -= 2 * GuardBytes;
    }
    ++ZTEnv->allocCount;
    ++block->pool->blockCount;
    if (flags & ZTMEM_Clear)
        std::memset(user, 0, usable);
    else if (guarded)
        std::memset(user, ZTEnv->fillSeed ^ 0xAA, usable);
    return user;
}

void report(const char *format, const char *file, int line) {
    char text[512];
    std::snprintf(text, sizeof text, format, file, line);
    if (zt::askUserReport(text) == 0) zt::breakIntoDebugger();
}

BlockHeader *findHeader(uint8_t *p) {
    uint8_t *stored;
    std::memcpy(&stored, p - BlockHeaderSize + DataFieldOffset, sizeof stored);
    if (stored == p) return headerAt(p - BlockHeaderSize);
    std::memcpy(&stored, p - GuardBytes - BlockHeaderSize + DataFieldOffset, sizeof stored);
    if (stored == p - GuardBytes) return headerAt(p - GuardBytes - BlockHeaderSize);
    return nullptr;
}

void checkGuards(BlockHeader *block) {
    for (size_t i = 0; i < GuardBytes / 4; ++i) {
        uint32_t w;
        std::memcpy(&w, block->data + 4 * i, 4);
        if (w != LeadingGuardWord)
            report("Memory Underrun!!\nAllocated at %s Line %d\nHit cancel to debug", "", 0);
    }
    uint8_t *trail = block->data + block->size - GuardBytes;
    for (size_t i = 0; i < GuardBytes / 4; ++i) {
        uint32_t w;
        std::memcpy(&w, trail + 4 * i, 4);
        if (w != TrailingGuardWord)
            report("Memory Overrun!!\nAllocated at %s Line: %d\nHit cancel to debug", "", 0);
    }
}

void release(void *memory, const char *file, short line) {
    if (!memory || !ZTEnv) return;
    // The header is most likely not in the cache: fetch it while the lock is taken.
    __builtin_prefetch(static_cast<uint8_t *>(memory) - BlockHeaderSize);
    __builtin_prefetch(static_cast<uint8_t *>(memory) - 1);
    MemoryLock lock;
    ZTEnv->fillSeed ^= 0xFF;
    BlockHeader *block = findHeader(static_cast<uint8_t *>(memory));
    if (!block) {
        report("Unknown memory being freed from %s Line %d\nHit cancel to debug", file, line);
        return;
    }
    if (block->flags & ZTMEM_Free) {
        report("Free Twice!\nAllocated at %s Line %d\nHit cancel to debug", "", 0);
        return;
    }
    // Its neighbours in the used list are written below.
    __builtin_prefetch(block->link.pred, 1);
    __builtin_prefetch(block->link.succ, 1);
    bool guarded = block->flags & ZTMEM_Guard;
    if (guarded) checkGuards(block);

    ++ZTEnv->freeCount;
    block->flags |= ZTMEM_Free;
    if (guarded) std::memset(block->data, ZTEnv->fillSeed ^ 0x55, block->size);

    // The neighbours in the free list and their sizes come from the index, so
    // that the headers around the block are written but not read.
    PoolHeader *pool = block->pool;
    uint64_t size = block->size;
    MinNode *usedPred = block->link.pred, *usedSucc = block->link.succ;
    BlockHeader *after = headerAt(block->data + size);
    // The header after the block is in the used list unless it is free.
    bool afterFree = &after->link != usedSucc;
    uint64_t absorbed = afterFree ? freeIndex.sizeOf(pool, after) + BlockHeaderSize : 0;
    // With a free block after it, the block's neighbours are that block's.
    FreeIndex::Neighbours near = freeIndex.around(pool, afterFree ? after : block);
    BlockHeader *lower = near.lower;
    if (lower) __builtin_prefetch(lower, 1);
    if (near.upper) __builtin_prefetch(near.upper, 1);
    // A free block directly below lies between the block and its predecessor in the used list.
    bool intoLower = lower && static_cast<void *>(lower) > static_cast<void *>(usedPred);
    // The block and what it absorbed vanish into the free block below, or it
    // absorbs a free block after it and takes its place in the free list.
    if (intoLower)
        lower->size = freeIndex.sizeOf(pool, lower) + BlockHeaderSize + size + absorbed;
    else
        block->size = size + absorbed;
    auto tellIndex = [&] {
        if (intoLower) {
            if (afterFree) freeIndex.erase(pool, after);
            freeIndex.resized(pool, lower);
        } else if (afterFree) {
            freeIndex.replaced(pool, after, block);
        } else {
            freeIndex.insert(pool, block);
        }
    };
    bool early = tellsIndexFirst(pool);
    if (early) tellIndex();
    join(usedPred, usedSucc);  // leaves the used list
    if (!intoLower)
        linkBetween(&block->link, predNode(pool, lower), succNode(pool, near.upper));
    else if (afterFree)
        join(&lower->link, succNode(pool, near.upper));
    if (!early) tellIndex();

    if (--pool->blockCount == 0) {
        freeIndex.removePool(pool);
        ZTEnv->poolBytes -= pool->totalSize;
        Remove(&pool->link);
        std::free(pool);
    }
}

}  // namespace

void resetPools() { freeIndex.clear(); }

void *firstFitByWalk(unsigned long size, unsigned long flags) {
    uint64_t n = roundUp(size) + ((flags & ZTMEM_Guard) ? 2 * GuardBytes : 0);
    // Walk by links: the sentinels are not whole records.
    for (auto *pn = reinterpret_cast<MinNode *>(ZTEnv->memoryPoolList.head); pn->succ; pn = pn->succ) {
        auto *pool = reinterpret_cast<PoolHeader *>(pn);
        for (auto *bn = reinterpret_cast<MinNode *>(pool->free.head); bn->succ; bn = bn->succ) {
            auto *b = reinterpret_cast<BlockHeader *>(bn);
            if (b->size >= n) return b->data + ((flags & ZTMEM_Guard) ? GuardBytes : 0);
        }
    }
    return nullptr;
}

}  // namespace zt::mem

void *AllocMemoryZT(unsigned long size, unsigned long flags) {
    return zt::mem::allocate(size, flags & ~ZTMEM_Guard);
}

void *AllocMemoryZT(unsigned long size, unsigned long flags, const char *, short) {
    return zt::mem::allocate(size, flags | ZTMEM_Guard);
}

void FreeMemoryZT(void *memory) { zt::mem::release(memory, "Unknown", 0); }

void FreeMemoryZT(void *memory, const char *file, short line) {
    zt::mem::release(memory, file ? file : "Unknown", line);
}

unsigned long AvailableMemoryZT(unsigned long flags) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    unsigned long unit = info.mem_unit ? info.mem_unit : 1;
    if ((flags & 0x10) && (flags & 0x80)) return info.totalram * unit;
    // free RAM plus buffers is the part of physical memory the system can hand out at once
    unsigned long physical = (info.freeram + info.bufferram) * unit;
    if (flags & 0x10) return physical;
    return physical + info.freeswap * unit;
}

namespace zt::mem {

bool createLock() {
    if (!ZTEnv->memoryLock) ZTEnv->memoryLock = new (std::nothrow) RecursiveLock;
    return ZTEnv->memoryLock != nullptr;
}

void failAllocationAfter(long allocations) { failCountdown.store(allocations, std::memory_order_relaxed); }

bool allocationFailurePending() { return failCountdown.load(std::memory_order_relaxed) >= 0; }

void destroyLock() {
    delete static_cast<RecursiveLock *>(ZTEnv->memoryLock);
    ZTEnv->memoryLock = nullptr;
}

}  // namespace zt::mem
