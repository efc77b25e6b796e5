#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory_internal.h"
#include "foundation/memory_layout.h"
#include "support/library_fixture.h"

namespace {

using zt::mem::BlockHeaderSize;
using zt::mem::PoolOverhead;

using Memory = LibraryTest;

uint8_t *bytes(void *p) { return static_cast<uint8_t *>(p); }

// Allocates `size` and checks that it lands where a walk of the pools puts it.
void allocateWhereAWalkPutsIt(unsigned long size, int step, std::vector<void *> &live) {
    void *expected = zt::mem::firstFitByWalk(size, 0);
    void *got = AllocMemoryZT(size, 0);
    ASSERT_NE(got, nullptr);
    if (expected) {
        ASSERT_EQ(got, expected) << "step " << step << " size " << size;
    }
    live.push_back(got);
}

// Frees one of the live blocks, chosen at random.
void freeOneOf(std::vector<void *> &live, std::mt19937 &random) {
    size_t at = random() % live.size();
    FreeMemoryZT(live[at]);
    live[at] = live.back();
    live.pop_back();
}

TEST_F(Memory, EmptyBlocksAndRoundingToSixteen) {
    void *empty = AllocMemoryZT(0, ZTMEM_Clear);
    ASSERT_NE(empty, nullptr);
    FreeMemoryZT(empty);

    void *a = AllocMemoryZT(1, 0);
    void *b = AllocMemoryZT(1, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(bytes(b) - bytes(a), ptrdiff_t(16 + BlockHeaderSize));
    FreeMemoryZT(a);
    FreeMemoryZT(b);
}

TEST_F(Memory, LargeRequestGetsItsOwnPoolThatGoesBackWhenFreed) {
    uint64_t before = env->poolBytes;
    void *big = AllocMemoryZT(200001, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(env->poolBytes - before, 200016 + PoolOverhead);
    std::memset(big, 0x5A, 200001);
    FreeMemoryZT(big);
    EXPECT_EQ(env->poolBytes, before);
}

TEST_F(Memory, FreeingEveryBlockOfAPoolReturnsIt) {
    uint64_t before = env->poolBytes;
    std::vector<void *> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(AllocMemoryZT(100, 0));  // spans pools
    EXPECT_GT(env->poolBytes, before);
    for (void *p : blocks) FreeMemoryZT(p);
    EXPECT_EQ(env->poolBytes, before);
}

TEST_F(Memory, NeighboursMergeIntoOneFreeBlock) {
    void *a = AllocMemoryZT(32, 0);
    void *b = AllocMemoryZT(32, 0);
    void *c = AllocMemoryZT(32, 0);
    void *guard = AllocMemoryZT(32, 0);  // keeps the merged block from joining the pool's tail
    FreeMemoryZT(a);
    FreeMemoryZT(c);
    FreeMemoryZT(b);
    unsigned long spanning = 3 * 32 + 2 * BlockHeaderSize;
    EXPECT_EQ(zt::mem::firstFitByWalk(spanning, 0), a);
    void *again = AllocMemoryZT(spanning, 0);
    EXPECT_EQ(again, a);
    FreeMemoryZT(again);
    FreeMemoryZT(guard);
}

TEST_F(Memory, ClearAndPatternFills) {
    // The first guarded block after start-up is filled with 0xAA.
    auto *first = bytes(AllocMemoryZT(40, 0, __FILE__, __LINE__));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(first[i], 0xAA) << i;
    // Each free toggles the seed: a freed block takes the byte fresh blocks had
    // just before, and later blocks get the other byte of the pair.
    FreeMemoryZT(first, __FILE__, __LINE__);
    EXPECT_EQ(first[0], 0xAA);
    auto *second = bytes(AllocMemoryZT(40, 0, __FILE__, __LINE__));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(second[i], 0x55) << i;
    auto *zeroed = bytes(AllocMemoryZT(40, ZTMEM_Clear, __FILE__, __LINE__));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(zeroed[i], 0) << i;
    FreeMemoryZT(second, __FILE__, __LINE__);
    FreeMemoryZT(zeroed, __FILE__, __LINE__);
}

std::string freeReporting(void *p, const char *file = nullptr, short line = 0) {
    testing::internal::CaptureStderr();
    if (file)
        FreeMemoryZT(p, file, line);
    else
        FreeMemoryZT(p);
    return testing::internal::GetCapturedStderr();
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(Memory, GuardedOverrunIsReportedOnceAndTheBlockStillFreed) {
    uint32_t frees = env->freeCount;
    auto *p = bytes(AllocMemoryZT(24, 0, __FILE__, __LINE__));
    p[31] = 0;  // the usable area is 32 bytes; its last byte spoils no guard
    p[32] = 0;  // the first trailing guard word
    std::string report = freeReporting(p, __FILE__, __LINE__);
    EXPECT_EQ(count(report, "Memory Overrun!!\nAllocated at  Line: 0\nHit cancel to debug"), 1u);
    EXPECT_EQ(count(report, "Underrun"), 0u);
    EXPECT_EQ(env->freeCount, frees + 1);
}

TEST_F(Memory, UnderrunReportsEveryBadWord) {
    auto *p = bytes(AllocMemoryZT(16, 0, __FILE__, __LINE__));
    std::memset(p - 8, 0, 8);  // two leading guard words
    EXPECT_EQ(count(freeReporting(p, __FILE__, __LINE__), "Memory Underrun!!"), 2u);
}

TEST_F(Memory, DoubleAndUnknownFreesAreReportedAndIgnored) {
    void *p = AllocMemoryZT(64, 0, __FILE__, __LINE__);
    void *keep = AllocMemoryZT(64, 0, __FILE__, __LINE__);  // keeps the pool alive
    FreeMemoryZT(p, __FILE__, __LINE__);
    uint32_t frees = env->freeCount;
    EXPECT_EQ(count(freeReporting(p, __FILE__, __LINE__), "Free Twice!\nAllocated at  Line 0"), 1u);
    EXPECT_EQ(env->freeCount, frees);

    alignas(16) uint8_t stranger[256] = {};
    EXPECT_EQ(count(freeReporting(stranger + 128),
                    "Unknown memory being freed from Unknown Line 0\nHit cancel to debug"),
              1u);
    EXPECT_EQ(count(freeReporting(stranger + 128, "caller.cpp", 42),
                    "Unknown memory being freed from caller.cpp Line 42"),
              1u);
    FreeMemoryZT(keep, __FILE__, __LINE__);
}

TEST_F(Memory, AnswerModeSilencesReports) {
    SetErrorModeZT(2);
    alignas(16) uint8_t stranger[256] = {};
    EXPECT_EQ(freeReporting(stranger + 128), "");
    SetErrorModeZT(0);
}

// Random allocation and free sequences: every address must be the first fit a
// plain walk over the pools' free lists finds.
TEST_F(Memory, PlacementIsExactlyFirstFitInPoolAndAddressOrder) {
    std::mt19937 random(1234);
    std::vector<void *> live;
    std::uniform_int_distribution<int> sizeKind(0, 99);
    for (int step = 0; step < 40000; ++step) {
        bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            int kind = sizeKind(random);
            unsigned long size = kind < 80 ? random() % 600 : kind < 98 ? random() % 20000 : 140000 + random() % 70000;
            unsigned long flags = (random() % 4 == 0) ? 2UL : 0UL;
            void *expected = zt::mem::firstFitByWalk(size, flags);
            void *got = flags ? AllocMemoryZT(size, 0, __FILE__, __LINE__) : AllocMemoryZT(size, 0);
            ASSERT_NE(got, nullptr);
            if (expected) {
                ASSERT_EQ(got, expected) << "step " << step << " size " << size;
            }
            live.push_back(got);
        } else {
            freeOneOf(live, random);
        }
    }
    for (void *p : live) FreeMemoryZT(p);
}

zt::mem::BlockHeader *headerOf(void *p) { return zt::mem::headerAt(bytes(p) - BlockHeaderSize); }

zt::mem::BlockHeader *firstFreeBlock() {
    for (auto *pn = reinterpret_cast<MinNode *>(ZTEnv->memoryPoolList.head); pn->succ; pn = pn->succ) {
        auto *pool = reinterpret_cast<zt::mem::PoolHeader *>(pn);
        if (auto *first = reinterpret_cast<MinNode *>(pool->free.head); first->succ)
            return reinterpret_cast<zt::mem::BlockHeader *>(first);
    }
    return nullptr;
}

// A large block's pool starts with an empty free block after it. A zero-byte
// request can take that block when no earlier pool has a free block; the pool
// then outlives the large block, and its space is carved up like any other.
TEST_F(Memory, APoolThatOutlivesItsLargeBlockKeepsFirstFit) {
    void *big = AllocMemoryZT(200000, 0);
    ASSERT_NE(big, nullptr);
    zt::mem::PoolHeader *bigPool = headerOf(big)->pool;
    std::vector<void *> live;
    while (zt::mem::BlockHeader *first = firstFreeBlock()) {
        if (first->pool == bigPool) break;
        live.push_back(AllocMemoryZT(first->size, 0));  // takes that block whole
        ASSERT_EQ(headerOf(live.back()), first);
    }
    void *empty = AllocMemoryZT(0, 0);
    ASSERT_EQ(headerOf(empty)->pool, bigPool);
    FreeMemoryZT(big);

    std::mt19937 random(77);
    for (int step = 0; step < 6000; ++step) {
        if (live.empty() || random() % 100 < 55) {
            unsigned long size = random() % 8 == 0 ? random() % 40000 : random() % 3000;
            ASSERT_NO_FATAL_FAILURE(allocateWhereAWalkPutsIt(size, step, live));
        } else {
            freeOneOf(live, random);
        }
    }
    for (void *p : live) FreeMemoryZT(p);
    FreeMemoryZT(empty);
}

// More pools than one word of slots, some of them returned and their slots
// reused: the pool that serves a request is still the first in list order,
// and blocks just below and above the class boundaries land where a walk puts them.
TEST_F(Memory, ManyPoolsAndClassBoundariesKeepFirstFit) {
    std::vector<void *> anchors;
    for (int i = 0; i < 150; ++i) anchors.push_back(AllocMemoryZT(70000, 0));  // one pool each
    for (size_t i = 0; i < anchors.size(); i += 3) {
        FreeMemoryZT(anchors[i]);  // its pool goes back
        anchors[i] = nullptr;
    }
    std::mt19937 random(4242);
    // granule counts around 32 and the quarter steps of the powers of two above
    const unsigned long edges[] = {15, 16, 31, 32, 33, 40, 47, 48, 63, 64, 80, 127, 128, 1024, 1535, 4096, 7168, 8000};
    std::vector<void *> live;
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || random() % 100 < 52) {
            unsigned long granules = edges[random() % std::size(edges)] + random() % 3 - 1;
            unsigned long size = granules * 16 - random() % 16;
            ASSERT_NO_FATAL_FAILURE(allocateWhereAWalkPutsIt(size, step, live));
        } else {
            freeOneOf(live, random);
        }
        if (step == 10000)  // more pools come and go in the middle
            for (size_t i = 1; i < anchors.size(); i += 3) {
                FreeMemoryZT(anchors[i]);
                anchors[i] = nullptr;
            }
    }
    for (void *p : live) FreeMemoryZT(p);
    for (void *p : anchors) FreeMemoryZT(p);
}

TEST_F(Memory, ImpossibleRequestsFailWithTheMemoryCode) {
    EXPECT_EQ(AllocMemoryZT(~0UL, 0), nullptr);
    EXPECT_EQ(GetErrorZT(), 1u);
    EXPECT_EQ(AllocMemoryZT(~0UL - 8, 0, __FILE__, __LINE__), nullptr);
}

TEST_F(Memory, LowMemoryHandlerIsAskedBeforeGivingUp) {
    static unsigned long asked;
    asked = 0;
    env->lowMemoryHandler = [](unsigned long bytes) -> unsigned long {
        asked = bytes;
        return 0;
    };
    EXPECT_EQ(AllocMemoryZT(1UL << 50, 0), nullptr);
    EXPECT_EQ(asked, (1UL << 50) + PoolOverhead);
    env->lowMemoryHandler = nullptr;
}

TEST(MemoryBeforeStart, AvailableMemoryAnswersWithoutTheLibrary) {
    EXPECT_GT(AvailableMemoryZT(0x90), 0u);
    EXPECT_GE(AvailableMemoryZT(0x90), AvailableMemoryZT(0x10));
    EXPECT_GE(AvailableMemoryZT(0x40), AvailableMemoryZT(0x10));
}

}  // namespace
