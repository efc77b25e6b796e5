// Splitting work across processors with MPForkZT.
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tests/tasks/pool_fixture.h"

namespace {

// The tests hand MPForkZT a routine and a shared record, then check which parts ran, on which
// threads and what the fork answered. Parts may write the record at the same moment, so its
// containers are filled under the mutex and its counters are atomic; the tests read them after the
// fork has returned. The first tests start the library with one processor, while the
// MPForkThreaded ones share a fixture set up for four. The last ones nest forks inside forks and
// mix them with tasks from several calling threads.
struct Calls {
    std::mutex lock;
    std::vector<std::pair<long, long>> seen;  // part, parts
    std::set<std::thread::id> threads;
    std::atomic<long> arrived{0};
    long expected = 0;      // parts that must all run at once
    long failPart = 0;      // this part returns 0
    std::atomic<long> finished{0};
};

// Parts are numbered from 1, so the default failPart of 0 matches none of them and every part
// succeeds.
int recordPart(long part, long parts, void *data) {
    auto *calls = static_cast<Calls *>(data);
    {
        std::lock_guard guard(calls->lock);
        calls->seen.emplace_back(part, parts);
        calls->threads.insert(std::this_thread::get_id());
    }
    ++calls->arrived;
    // Each part counts itself as arrived before waiting for the rest. If the parts ran one after
    // another, the first would wait for parts that cannot start yet, and its 0 would fail the
    // fork.
    if (calls->expected && !zt::test::waitFor(calls->arrived, calls->expected)) return 0;
    if (part == calls->failPart) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++calls->finished;
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the failing part finishes first
    ++calls->finished;
    return 1;
}

// Parts may record themselves in any order, so a copy is sorted by part number before it is
// compared.
std::vector<std::pair<long, long>> sortedSeen(Calls &calls) {
    auto seen = calls.seen;
    std::sort(seen.begin(), seen.end());
    return seen;
}

// For n = 3 this gives (1,3), (2,3), (3,3), the pairs a complete fork must have recorded.
std::vector<std::pair<long, long>> partsOf(long n) {
    std::vector<std::pair<long, long>> v;
    for (long p = 1; p <= n; ++p) v.emplace_back(p, n);
    return v;
}

TEST(MPFork, SingleProcessorRunsOnePartOnTheCallingThread) {
    zt::test::startLibrary(1);
    Calls calls;
    // Eight parts are asked for, but the routine must see itself as part 1 of 1.
    EXPECT_EQ(MPForkZT(recordPart, &calls, 8), 1);
    EXPECT_EQ(calls.seen, partsOf(1));
    EXPECT_EQ(calls.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    zt::test::stopLibrary();
}

TEST(MPFork, OnePartAnswersWithTheRoutinesOwnValue) {
    zt::test::startLibrary(1);
    auto answer = [](long, long, void *data) { return *static_cast<int *>(data); };
    // The values 7 and -2 show that a lone part's result comes back unchanged, not reduced to 0 or
    // 1.
    for (int value : {0, 1, 7, -2}) EXPECT_EQ(MPForkZT(answer, &value, 8), value);
    zt::test::stopLibrary();
}

TEST(MPFork, NullRoutineFails) {
    zt::test::startLibrary(1);
    EXPECT_EQ(MPForkZT(nullptr, nullptr, 4), 0);
    zt::test::stopLibrary();
}

using MPForkThreaded = zt::test::PoolTest<4>;

TEST_F(MPForkThreaded, PartsAreCappedByTheProcessorCount) {
    struct Case {
        long parts, n;
    };
    // Asking for 16 must yield four parts that are also told the total is 4, since a routine
    // divides its work by that number.
    for (Case c : {Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{16, 4}}) {
        Calls calls;
        calls.expected = c.n;  // every part runs at the same time as the others
        EXPECT_EQ(MPForkZT(recordPart, &calls, c.parts), 1) << c.parts;
        EXPECT_EQ(sortedSeen(calls), partsOf(c.n)) << c.parts;
        // As many threads as parts means that no thread took two of them.
        EXPECT_EQ(calls.threads.size(), size_t(c.n));
        EXPECT_EQ(calls.threads.count(std::this_thread::get_id()), 0u) << "the caller did a part";
    }
}

TEST_F(MPForkThreaded, FewerThanTwoPartsRunHere) {
    // Zero and negative requests still run the routine once, as part 1 of 1.
    for (long parts : {1L, 0L, -3L}) {
        Calls calls;
        EXPECT_EQ(MPForkZT(recordPart, &calls, parts), 1);
        EXPECT_EQ(calls.seen, partsOf(1));
        EXPECT_EQ(calls.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST_F(MPForkThreaded, OneFailingPartFailsTheForkAfterAllFinish) {
    for (long failPart = 1; failPart <= 4; ++failPart) {
        Calls calls;
        calls.failPart = failPart;
        EXPECT_EQ(MPForkZT(recordPart, &calls, 4), 0);
        // The failing part returns after about 1 ms and the others after about 5, so a fork that
        // answered at the first 0 would show fewer than 4 here.
        EXPECT_EQ(calls.finished.load(), 4);
    }
}

TEST_F(MPForkThreaded, WorkersAreFreeAgainAfterTheFork) {
    Calls calls;
    ASSERT_EQ(MPForkZT(recordPart, &calls, 4), 1);
    // The list ends in a marker node whose succ is null; the loop stops there without treating it
    // as a worker. The cast relies on the node lying at the start of Worker.
    for (Node *n = ZTEnv->workerList.head; n->succ; n = n->succ)
        EXPECT_FALSE(reinterpret_cast<zt::tasks::Worker *>(n)->busy);
}

// Each part writes only its own slot of partial, so no lock is needed, but partial must have at
// least as many slots as there are parts.
struct Sum {
    const std::vector<uint32_t> *values;
    std::vector<uint64_t> partial;
};

// Sums the band of the array that belongs to this part.
int sumBand(long part, long parts, void *data) {
    auto *sum = static_cast<Sum *>(data);
    size_t size = sum->values->size();
    // One part's end is the next one's begin, so rounding leaves no gap or overlap: 10 values in 3
    // parts split into 0-3, 3-6 and 6-10, each end excluded.
    size_t begin = size * size_t(part - 1) / size_t(parts), end = size * size_t(part) / size_t(parts);
    uint64_t total = 0;
    for (size_t i = begin; i < end; ++i) total += (*sum->values)[i];
    sum->partial[size_t(part - 1)] = total;
    return 1;
}

// Each part forks again over its own half of the work.
struct Nested {
    std::atomic<long> innerCalls{0};
    std::atomic<long> failures{0};
};

int innerPart(long, long, void *data) {
    ++static_cast<Nested *>(data)->innerCalls;
    return 1;
}

int outerPart(long, long, void *data) {
    auto *nested = static_cast<Nested *>(data);
    // An inner failure is counted rather than returned, which keeps it apart from the outer fork's
    // own answer.
    if (MPForkZT(innerPart, nested, 3) != 1) ++nested->failures;
    return 1;
}

// Four outer parts can occupy all four workers while each asks for three more parts, so the inner
// forks must complete even with no worker idle.
TEST_F(MPForkThreaded, NestedForksRunEveryInnerPart) {
    for (int round = 0; round < 20; ++round) {
        Nested nested;
        ASSERT_EQ(MPForkZT(outerPart, &nested, 4), 1);
        EXPECT_EQ(nested.innerCalls.load(), 4 * 3);
        EXPECT_EQ(nested.failures.load(), 0);
    }
}

TEST_F(MPForkThreaded, StressTasksAndForksFromSeveralThreads) {
    std::vector<uint32_t> values(100000);
    std::iota(values.begin(), values.end(), 1u);
    // The sum of 1 to 100000 is 5000050000, which does not fit in 32 bits.
    const uint64_t expectedSum = uint64_t(values.size()) * (values.size() + 1) / 2;

    // The calling threads add their failures to this counter, which is checked once they have
    // joined.
    std::atomic<long> bad{0};
    std::atomic<long> taskRuns{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                std::vector<TaskInfoZT *> tasks;
                for (int i = 0; i < 1 + (round + t) % 5; ++i)
                    tasks.push_back(CreateTaskZT(
                        [](void *data) -> unsigned long {
                            ++*static_cast<std::atomic<long> *>(data);
                            return 0;
                        },
                        &taskRuns));
                // Eight slots cover the eight parts requested; slots left unused by a capped fork
                // stay 0 and do not alter the total.
                Sum sum{&values, std::vector<uint64_t>(8)};
                if (MPForkZT(sumBand, &sum, 8) != 1) ++bad;
                uint64_t total = std::accumulate(sum.partial.begin(), sum.partial.end(), uint64_t(0));
                if (total != expectedSum) ++bad;
                Nested nested;
                if (MPForkZT(outerPart, &nested, 2) != 1 || nested.innerCalls != 2 * 3) ++bad;
                for (TaskInfoZT *task : tasks) {
                    if (!task) ++bad;
                    // Every task is waited for within its round, so taskRuns is final once the
                    // callers have joined.
                    TaskWaitZT(task);
                }
            }
        });
    // Five successive rounds create 1 + 2 + 3 + 4 + 5 = 15 tasks in some order, so 40 rounds make
    // 120 per thread and 480 in all.
    long expectedRuns = 0;
    for (int t = 0; t < 4; ++t)
        for (int round = 0; round < 40; ++round) expectedRuns += 1 + (round + t) % 5;
    for (auto &c : callers) c.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(taskRuns.load(), expectedRuns);
    for (Node *n = ZTEnv->workerList.head; n->succ; n = n->succ)
        EXPECT_FALSE(reinterpret_cast<zt::tasks::Worker *>(n)->busy);
}

}  // namespace
