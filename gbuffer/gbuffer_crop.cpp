// Cutting a rectangle out of channels and out of the layer index. The
// rectangle may reach outside the source: those pixels get the clear value and
// no layers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gbuffer/element_ops.h"
#include "gbuffer/gbuffer_resample.h"
#include "gbuffer/stream_copy.h"

namespace zt::gbuf {
namespace {

// The entries are read as uint16_t, hence the element size of 2; a row has one entry more than it
// has pixels, so even an empty width needs one.
void checkIndexChannel(const ZTGBuffer &index) {
    checkHeader(index);
    if (index.elementSize != 2 || index.width < 1) throw BrokenInvariant("layer index with the wrong element size");
}

}  // namespace

// Validates all jobs first, then works out the covered columns once and goes through the target in
// bands: row spans from the index, then every channel, then the index target. Source and target
// row r are related by y = r + top.
void cropChannels(std::span<const ChannelJob> jobs, const ZTGBuffer *index, ZTGBuffer *indexTarget, long left,
                  long top) {
    const bool atOrigin = left == 0 && top == 0;
    std::vector<ChannelJob> work;
    // Jobs that survive go to work; all of them must share one source size and one target size,
    // because a single set of column bounds serves the whole pass.
    for (const ChannelJob &job : jobs) {
        checkHeader(*job.from);
        if (job.from == job.to) {
            if (atOrigin) continue;  // the whole source: already the result
            throw BrokenInvariant("cropping a channel onto itself");
        }
        checkHeader(*job.to);
        // Channels are written before the index rows of the same band are rebased, so a channel
        // must not overwrite the index.
        if (job.to == index) throw BrokenInvariant("cropping into the layer index it reads");
        if (job.from->elementSize != job.to->elementSize) throw BrokenInvariant("cropping between element sizes");
        if (!work.empty() && (job.from->width != work[0].from->width || job.from->height != work[0].from->height ||
                              job.to->width != work[0].to->width || job.to->height != work[0].to->height))
            throw BrokenInvariant("channels of one pass differ in size");
        work.push_back(job);
    }
    // Without a source index there is nothing to derive a cropped one from.
    if (!index) indexTarget = nullptr;
    if (indexTarget == index && indexTarget) {
        if (!atOrigin) throw BrokenInvariant("cropping a layer index onto itself");
        indexTarget = nullptr;
    }
    // Checked after the self-crop case has been dropped, so indexTarget is here either null or a
    // channel distinct from index.
    if (index) checkIndexChannel(*index);
    if (indexTarget) checkIndexChannel(*indexTarget);

    ResampleShape shape;
    if (!resampleShape(work, index, indexTarget, "cropped layer index of another size than its channels", shape)) return;
    int32_t sourceWidth = shape.sourceWidth, sourceHeight = shape.sourceHeight;
    int32_t width = shape.width, height = shape.height;

    // The source columns [first, last) that the rectangle covers, clamped so that
    // first <= last; they land on target columns [inFirst, inLast), the rest is cleared.
    const int64_t first = std::clamp<int64_t>(left, 0, sourceWidth);
    // For a source 10 wide, left 7 and width 6 give first 7, last 10, inFirst 0, inLast 3, so
    // target columns 3 to 5 are cleared. With left -2 they give 0, 4, 2, 6, so columns 0 and 1 are
    // cleared.
    const int64_t last = std::clamp<int64_t>(int64_t(left) + width, first, sourceWidth);
    const int64_t inFirst = first - left, inLast = last - left;

    uint64_t resultBytes = 0;
    // The choice of copy method rests on the planes of all channels together, and is made once for
    // the whole pass.
    for (const ChannelJob &job : work) resultBytes += job.to->dataSize;
    const bool stream = streamingPays(resultBytes);
    const StreamFence fence{stream};
    // Bands of rows are done one channel after another, so that each channel's
    // rows are read as one stream the processor can foresee.
    constexpr int32_t BandRows = 32;
    // What the index says about one target row, worked out once per band and shared by all
    // channels and the index target.
    struct RowSpan {
        const uint16_t *entries;  // the source index row, null outside or without an index
        uint32_t count;
        bool inside;
    };
    RowSpan spans[BandRows];
    for (int32_t band = 0; band < height; band += BandRows) {
        const int32_t bandEnd = std::min(height, band + BandRows);
        for (int32_t r = band; r < bandEnd; ++r) {
            const int64_t y = int64_t(r) + top;
            RowSpan &span = spans[r - band];
            span.inside = y >= 0 && y < sourceHeight;
            span.entries = span.inside && index ? indexRow(*index, int32_t(y)) : nullptr;
            // Checks the entries from first to last and yields the number of layers between them;
            // later reads of this row stay within those entries.
            span.count = span.entries ? checkIndexSpan(span.entries, int32_t(first), int32_t(last)) : 0;
        }

        for (const ChannelJob &job : work) {
            const size_t size = size_t(job.to->elementSize);
            for (int32_t r = band; r < bandEnd; ++r) {
                const RowSpan &span = spans[r - band];
                const int64_t y = int64_t(r) + top;
                uint8_t *target = job.to->data + size_t(r) * job.to->bytesPerRow;
                ZTGBufferRow &targetRow = job.to->layerRows[r];
                // The row lies above or below the source, or the rectangle shares no column with
                // it, so there is nothing to copy.
                if (!span.inside || inFirst >= inLast) {
                    fillElements(target, job.clear, size_t(width), size);
                    emptyRow(targetRow);
                    continue;
                }
                const uint8_t *source = job.from->data + size_t(y) * job.from->bytesPerRow;
                fillElements(target, job.clear, size_t(inFirst), size);
                copyBytes(target + size_t(inFirst) * size, source + size_t(first) * size,
                          size_t(inLast - inFirst) * size, stream);
                fillElements(target + size_t(inLast) * size, job.clear, size_t(width - inLast), size);

                const ZTGBufferRow &sourceRow = job.from->layerRows[y];
                // A channel may have no layers in a row where the index counts some; its target
                // list then stays empty too.
                if (!span.entries || sourceRow.count == 0) {
                    emptyRow(targetRow);
                    continue;
                }
                // The entries do not decrease up to last, so testing the last one covers the whole
                // span.
                checkRowHolds(sourceRow, span.entries[last]);
                // With entries[first] 5 and entries[last] 9, elements 5 to 8 are copied into a
                // list of 4.
                resizeRow(targetRow, span.count, job.to->elementSize);
                if (span.count)
                    std::memcpy(targetRow.elements, sourceRow.elements + size_t(span.entries[first]) * size,
                                span.count * size);
            }
        }

        if (!indexTarget) continue;
        for (int32_t r = band; r < bandEnd; ++r) {
            const RowSpan &span = spans[r - band];
            uint16_t *target = indexRow(*indexTarget, r);
            if (!span.inside) {
                std::fill_n(target, size_t(width) + 1, uint16_t(0));
                continue;
            }
            // A row inside the source has entries here, since indexTarget was nulled when index is
            // null.
            const uint16_t *entries = span.entries;
            // Subtracting base makes the cropped positions start at 0, matching the lists copied
            // above.
            const uint16_t base = entries[first], total = entries[last];
            // Left of the source: no layers yet; right of the copied span: the span's total.
            const int64_t zeros = std::clamp<int64_t>(-int64_t(left), 0, int64_t(width) + 1);
            // Continuing the two cases above, the target row has 7 entries. Left 7 gives zeros 0
            // and copied 4: entries 7 to 10 are rebased and the last 3 repeat the total. Left -2
            // gives zeros 2 and copied 7: two zeros, then source entries 0 to 4.
            const int64_t copied = std::clamp<int64_t>(last - left + 1, zeros, int64_t(width) + 1);
            std::fill_n(target, size_t(zeros), uint16_t(0));
            for (int64_t x = zeros; x < copied; ++x) target[x] = uint16_t(entries[x + left] - base);
            std::fill_n(target + copied, size_t(int64_t(width) + 1 - copied), uint16_t(total - base));
        }
    }
}

// One-channel form of cropChannels; with a null index the target's row lists end up empty.
void cropChannel(const ZTGBuffer &from, ZTGBuffer &to, long left, long top, const ZTGBuffer *index,
                 const uint8_t *clear) {
    const ChannelJob job{&from, &to, clear};
    cropChannels({&job, 1}, index, nullptr, left, top);
}

// Passes no jobs, so the index alone is cropped and no row lists are touched.
void cropLayerIndex(const ZTGBuffer &from, ZTGBuffer &to, long left, long top) {
    cropChannels({}, &from, &to, left, top);
}

}  // namespace zt::gbuf
