// Maxima over many 16-bit values, kept in levels so that the first value of at
// least a key is found by looking at one run of 16 lanes per level.
//
// Level 0 holds the values; each level above holds the maxima of the runs of
// 16 lanes of the one below, up to a level of at most 16 lanes. A change to a
// value is carried up only as far as it changes a maximum, and a maximum is
// recomputed from its 16 lanes only when the lane that held it went down.
#ifndef ZT_FOUNDATION_LANE_MAXIMA_H
#define ZT_FOUNDATION_LANE_MAXIMA_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zt {

class LaneMaxima {
public:
    static constexpr size_t NoLane = ~size_t(0);

    // `count` values, all 0; false when memory runs out.
    bool reset(size_t count);
    uint16_t get(size_t i) const { return level_[0][i]; }
    uint16_t top() const { return top_; }
    void set(size_t i, uint16_t value);
    // Lane `cleared` becomes 0 and lane `i` takes `value`.
    void replace(size_t cleared, size_t i, uint16_t value);
    // The lowest lane holding at least `key`, or NoLane.
    size_t firstAtLeast(uint16_t key) const;

private:
    static constexpr size_t MaxLevels = 8;
    void update(size_t level, size_t i, uint16_t was, uint16_t now);

    std::unique_ptr<uint16_t[]> storage_;
    uint16_t *level_[MaxLevels] = {};
    size_t levels_ = 0;
    uint16_t top_ = 0;
};

}  // namespace zt

#endif
