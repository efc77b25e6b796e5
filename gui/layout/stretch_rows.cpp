#include "gui/layout/stretch_rows.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <queue>

namespace zt::gui {

namespace {

// Counts of values at or above a threshold, over values added one by one.
class CountAbove {
public:
    explicit CountAbove(std::vector<long> keys) : keys_(std::move(keys)), tree_(keys_.size() + 1, 0) {
        std::sort(keys_.begin(), keys_.end());
    }
    void add(long v) {
        // indexed from the top so that "at or above" is a prefix
        for (size_t i = keys_.end() - std::lower_bound(keys_.begin(), keys_.end(), v); i < tree_.size();
             i += i & (~i + 1))
            ++tree_[i];
    }
    int atLeast(long v) const {
        int n = 0;
        for (size_t i = keys_.end() - std::lower_bound(keys_.begin(), keys_.end(), v); i; i &= i - 1) n += tree_[i];
        return n;
    }

private:
    std::vector<long> keys_;
    std::vector<int> tree_;
};

}  // namespace

std::vector<StretchRow> stretchRows(const std::vector<StretchExtent> &groups) {
    const size_t n = groups.size();
    std::vector<StretchRow> rows(n, StretchRow{0, 0});

    // Non-empty extents: lower ends ascending (with index), upper ends of the stretchable ones ascending.
    std::vector<uint32_t> byLo;
    std::vector<long> stretchLo, stretchHi;
    for (size_t i = 0; i < n; ++i) {
        const StretchExtent &g = groups[i];
        if (g.hi < g.lo) continue;
        byLo.push_back(uint32_t(i));
        if (g.stretches) {
            stretchLo.push_back(g.lo);
            stretchHi.push_back(g.hi);
        }
    }
    std::sort(byLo.begin(), byLo.end(), [&](uint32_t a, uint32_t b) { return groups[a].lo < groups[b].lo; });
    std::vector<long> sortedLo = stretchLo, sortedHi = stretchHi;
    std::sort(sortedLo.begin(), sortedLo.end());
    std::sort(sortedHi.begin(), sortedHi.end());
    // Stretchable extents holding p: those starting at or before p less those ending before it.
    auto holding = [&](long p) {
        return int(std::upper_bound(sortedLo.begin(), sortedLo.end(), p) - sortedLo.begin()) -
               int(std::lower_bound(sortedHi.begin(), sortedHi.end(), p) - sortedHi.begin());
    };

    // Queries: each stretchable group's two ends.
    struct Query {
        long at;
        uint32_t group;
    };
    std::vector<Query> queries;
    for (size_t i = 0; i < n; ++i)
        if (groups[i].stretches) {
            queries.push_back({groups[i].lo, uint32_t(i)});
            queries.push_back({groups[i].hi, uint32_t(i)});
            rows[i] = {0, groups[i].far};
        }
    if (queries.empty()) return rows;

    // The far edge of the extents holding each point: sweep the points upwards
    // over the extents by lower end, keeping the live ones by far edge (those
    // that end below the point are dropped once they reach the top).
    std::sort(queries.begin(), queries.end(), [](const Query &a, const Query &b) { return a.at < b.at; });
    struct Live {
        long far, hi;
        bool operator<(const Live &o) const { return far < o.far; }
    };
    std::priority_queue<Live> live;
    size_t next = 0;
    for (const Query &q : queries) {
        for (; next < byLo.size() && groups[byLo[next]].lo <= q.at; ++next)
            live.push({groups[byLo[next]].far, groups[byLo[next]].hi});
        while (!live.empty() && live.top().hi < q.at) live.pop();
        if (!live.empty()) rows[q.group].far = std::max(rows[q.group].far, live.top().far);
    }

    // Stretchable extents holding both ends of a group (counted twice above):
    // those starting at or before the lower end and ending at or after the upper.
    std::vector<uint32_t> order;
    for (size_t i = 0; i < n; ++i)
        if (groups[i].stretches) order.push_back(uint32_t(i));
    auto lowEnd = [&](uint32_t i) { return std::min(groups[i].lo, groups[i].hi); };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lowEnd(a) < lowEnd(b); });
    std::vector<uint32_t> stretchByLo;
    for (uint32_t i : byLo)
        if (groups[i].stretches) stretchByLo.push_back(i);
    CountAbove ending(stretchHi);
    size_t added = 0;
    for (uint32_t i : order) {
        for (; added < stretchByLo.size() && groups[stretchByLo[added]].lo <= lowEnd(i); ++added)
            ending.add(groups[stretchByLo[added]].hi);
        const StretchExtent &g = groups[i];
        int both = ending.atLeast(std::max(g.lo, g.hi));
        // An empty extent holds neither of its ends: the group joins its row on its own.
        rows[i].count = holding(g.lo) + holding(g.hi) - both + (g.hi < g.lo ? 1 : 0);
    }
    return rows;
}

}  // namespace zt::gui
