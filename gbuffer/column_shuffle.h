// Gathering the chosen columns of rows of one element size with byte shuffles.
// The columns never decrease, so a few neighbouring output bytes come from
// within 16 (or, with a whole-register byte permute, 64) source bytes: each
// step loads those, shuffles them into place and stores as many bytes, of
// which those before the next step's are final (the rest is rewritten by the
// steps after it). The output is gatherElements' exactly.
#ifndef ZT_GBUFFER_COLUMN_SHUFFLE_H
#define ZT_GBUFFER_COLUMN_SHUFFLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zt::gbuf {

class ColumnShuffle {
public:
    // columns: count non-decreasing source columns, each below sourceWidth.
    // step: bytes a step moves, 16 or 64; 0 (or more than the processor has)
    // takes the widest there is. Tests compare the widths.
    ColumnShuffle(const int32_t *columns, size_t count, int32_t sourceWidth, size_t elementSize, size_t step = 0);

    // to[i] = from[columns[i]] for every column, from one source row of
    // sourceWidth elements into a row of count elements; never touches a byte
    // outside either row. `ahead`, when set, is a source row to come: its
    // bytes are fetched into the cache along the way (only hinted, never read).
    void gather(uint8_t *to, const uint8_t *from, const uint8_t *ahead = nullptr) const;

    // False when this processor has no byte shuffle: gather then moves elements one at a time.
    static bool vectorised();
    // Bytes the widest step on this processor moves: 64 with a whole-register
    // byte permute, 16 with byte shuffles, 0 without either.
    static size_t widestStep();

private:
    const int32_t *columns_;
    size_t count_;
    size_t size_;
    std::vector<uint32_t> base_;  // source byte of each step's 16-byte load
    std::vector<uint32_t> at_;    // output byte each step stores at
    std::vector<uint8_t> masks_;  // step_ shuffle bytes a step
    size_t step_ = 0;
    size_t tailElement_ = 0;      // first element done one at a time
};

}  // namespace zt::gbuf

#endif
