#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "gui/layout/stretch_rows.h"

namespace {

using zt::gui::StretchExtent;
using zt::gui::StretchRow;

// The row as the stretch step has always found it: every group compared with
// every other one.
std::vector<StretchRow> rowsByComparison(const std::vector<StretchExtent> &groups) {
    std::vector<StretchRow> rows(groups.size(), StretchRow{0, 0});
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].stretches) continue;
        long a0 = groups[i].lo, a1 = groups[i].hi;
        int n = 0;
        long far = LONG_MIN;
        for (size_t j = 0; j < groups.size(); ++j) {
            const StretchExtent &o = groups[j];
            bool inRow = (a0 >= o.lo && a0 <= o.hi) || (a1 >= o.lo && a1 <= o.hi) || i == j;
            if (!inRow) continue;
            if (o.stretches) ++n;
            far = std::max(far, o.far);
        }
        rows[i] = {n, far};
    }
    return rows;
}

void expectSameRows(const std::vector<StretchExtent> &groups) {
    std::vector<StretchRow> got = zt::gui::stretchRows(groups), want = rowsByComparison(groups);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].count, want[i].count) << "group " << i;
        EXPECT_EQ(got[i].far, want[i].far) << "group " << i;
    }
}

TEST(StretchRows, SideBySideRowsAndAStackedColumn) {
    // Two rows of two stretchable groups, and a tall group beside both rows.
    expectSameRows({{0, 43, 124, true},
                    {0, 43, 260, true},
                    {56, 99, 124, true},
                    {56, 99, 200, false},
                    {0, 99, 400, false}});
    std::vector<StretchRow> rows = zt::gui::stretchRows({{0, 43, 124, true}, {0, 43, 260, true}, {56, 99, 124, true}});
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[0].far, 260);
    EXPECT_EQ(rows[2].count, 1);
    EXPECT_EQ(rows[2].far, 124);
}

TEST(StretchRows, EmptyExtentsJoinOnlyTheirOwnRow) {
    // Zero and negative heights hold no edge, but a stretchable one still counts itself.
    expectSameRows({{10, 9, 50, true}, {10, 5, 80, true}, {0, 20, 30, true}, {12, 11, 90, false}});
    expectSameRows({{4, 3, 10, true}});
    expectSameRows({});
}

TEST(StretchRows, AgreeWithComparingEveryPair) {
    std::mt19937 random(20261225);
    for (int round = 0; round < 400; ++round) {
        size_t n = 1 + random() % (round < 300 ? 12 : 300);
        // a small coordinate range makes shared edges and nested extents common
        long span = 4 + long(random() % (round % 3 == 0 ? 8 : 400));
        std::vector<StretchExtent> groups;
        for (size_t k = 0; k < n; ++k) {
            long lo = long(random() % span) - span / 4;
            long height = long(random() % (span / 2 + 2)) - (random() % 8 == 0 ? 3 : 0);
            groups.push_back({lo, lo + height - 1, long(random() % 1000) - 100, random() % 3 != 0});
        }
        expectSameRows(groups);
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

}  // namespace
