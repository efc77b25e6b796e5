#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/lane_maxima.h"

namespace {

// The answers a plain scan of the values gives.
size_t firstAtLeastByScan(const std::vector<uint16_t> &values, uint16_t key) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] >= key) return i;
    return zt::LaneMaxima::NoLane;
}

// Random sets and paired replacements, with values drawn from a narrow range so
// that maxima are often shared by several lanes and often leave.
TEST(LaneMaxima, AgreesWithAScanAfterRandomChanges) {
    for (size_t count : {1, 16, 17, 256, 300, 2112, 5000}) {
        zt::LaneMaxima maxima;
        ASSERT_TRUE(maxima.reset(count));
        std::vector<uint16_t> values(count, 0);
        std::mt19937 random{unsigned(count)};
        for (int step = 0; step < 20000; ++step) {
            size_t i = random() % count;
            uint16_t value = random() % 4 == 0 ? 0 : uint16_t(random() % 64 + (random() % 8 == 0 ? 60000 : 0));
            if (random() % 3 == 0) {
                // a lane nearby, often in the same run of 16
                size_t cleared = std::min(count - 1, i / 16 * 16 + random() % 16);
                maxima.replace(cleared, i, value);
                values[cleared] = 0;
                values[i] = value;
            } else {
                maxima.set(i, value);
                values[i] = value;
            }
            ASSERT_EQ(maxima.top(), *std::max_element(values.begin(), values.end())) << "count " << count;
            uint16_t key = uint16_t(random() % 70 + (random() % 8 == 0 ? 60000 : 0));
            ASSERT_EQ(maxima.firstAtLeast(key), firstAtLeastByScan(values, key)) << "count " << count << " key " << key;
            ASSERT_EQ(maxima.get(i), values[i]);
        }
    }
}

TEST(LaneMaxima, EmptyAndUnsetAnswerNoLane) {
    zt::LaneMaxima unset;
    EXPECT_EQ(unset.firstAtLeast(1), zt::LaneMaxima::NoLane);
    zt::LaneMaxima maxima;
    ASSERT_TRUE(maxima.reset(40));
    EXPECT_EQ(maxima.firstAtLeast(1), zt::LaneMaxima::NoLane);
    EXPECT_EQ(maxima.firstAtLeast(0), 0u);
    maxima.set(39, 7);
    EXPECT_EQ(maxima.firstAtLeast(7), 39u);
    EXPECT_EQ(maxima.firstAtLeast(8), zt::LaneMaxima::NoLane);
}

}  // namespace
