// Nearest-neighbour scaling of channels and of the layer index, in 16.16 fixed
// point (64-bit, so wide planes cannot overflow the positions).
#include <algorithm>
#include <cstring>
#include <vector>

#include "gbuffer/column_shuffle.h"
#include "gbuffer/element_ops.h"
#include "gbuffer/layer_counts.h"
#include "gbuffer/stream_copy.h"
#include "gbuffer/gbuffer_resample.h"

namespace zt::gbuf {
namespace {

// Source position of each of n target positions: (i x step) >> 16 with
// step = (source << 16) / n; every position lies below `source`.
std::vector<int32_t> samplePositions(int32_t source, int32_t n) {
    std::vector<int32_t> at(static_cast<size_t>(n));
    const int64_t step = (int64_t(source) << 16) / n;
    int64_t position = 0;
    for (int32_t i = 0; i < n; ++i, position += step) at[size_t(i)] = static_cast<int32_t>(position >> 16);
    return at;
}

// The layers of one target row: the runs of source list positions to copy, in
// order (spans of neighbouring chosen pixels merged), and the rebuilt index row.
struct RowLayers {
    struct Run {
        uint32_t first, last;
    };
    std::vector<Run> runs;          // runs[0] is a stop no position matches; runs[1..count] the runs
    size_t count = 0;
    std::vector<uint16_t> entries;  // target width + 1
    uint32_t reach = 0;             // the source list must hold this many elements
};

// The chosen pixels' index entries of one row, kept between the two steps of planRow.
struct PlanScratch {
    std::vector<uint16_t> lows, highs;
    std::vector<uint64_t> layered;  // a bit per column whose pixel has layers
};

// Without a branch per column: the layers' positions are data, and a tenth of
// the pixels having layers at random would mispredict every tenth column. The
// chosen pixels' entries come in whole registers through the index's column
// shuffle (entry k and entry k + 1, the row seen one entry on), and their
// counts give the rebuilt index row with no branch; runs are then formed only
// at the columns with layers, found a word of bits at a time.
void planRow(const uint16_t *source, const std::vector<int32_t> &columns, const ColumnShuffle *entryShuffle,
             RowLayers &plan, PlanScratch &scratch) {
    const size_t width = columns.size();
    plan.entries.resize(width + 1);
    plan.runs.resize(width + 1);
    uint16_t *entries = plan.entries.data();
    entries[0] = 0;
    if (!entryShuffle) {
        // Every pixel in order: the spans join into one run.
        checkIndexSpan(source, 0, int32_t(width));
        const uint16_t base = source[0];
        for (size_t i = 1; i <= width; ++i) entries[i] = uint16_t(source[i] - base);
        const bool any = source[width] > base;
        plan.runs[1] = {base, source[width]};
        plan.count = any ? 1 : 0;
        plan.reach = any ? source[width] : 0;
        return;
    }
    scratch.lows.resize(width);
    scratch.highs.resize(width);
    scratch.layered.resize((width + 63) / 64);
    uint16_t *lows = scratch.lows.data(), *highs = scratch.highs.data();
    entryShuffle->gather(reinterpret_cast<uint8_t *>(lows), reinterpret_cast<const uint8_t *>(source));
    entryShuffle->gather(reinterpret_cast<uint8_t *>(highs), reinterpret_cast<const uint8_t *>(source + 1));
    uint64_t *layered = scratch.layered.data();
    const LayerCounts counted = countLayers(lows, highs, width, entries, layered);
    const bool decreasing = counted.decreasing;
    const uint64_t total = counted.total;
    if (decreasing) throw BrokenInvariant("layer index entries decrease");
    if (total > MaxRowLayers) throw BrokenInvariant("scaled row has more layers than the index can hold");

    // The run being extended stays in registers and is stored at each column
    // with layers (rewritten until the next run starts).
    RowLayers::Run *runs = plan.runs.data();
    uint32_t first = 0, last = UINT32_MAX;  // the stop, until the first run
    size_t n = 0;
    uint32_t reach = 0;
    for (size_t w = 0; w < scratch.layered.size(); ++w)
        for (uint64_t bits = layered[w]; bits; bits &= bits - 1) {
            const size_t i = w * 64 + size_t(__builtin_ctzll(bits));
            const uint32_t lo = lows[i], hi = highs[i];
            const bool starts = last != lo;
            runs[n] = {first, last};
            n += starts;
            first = starts ? lo : first;
            last = hi;
            reach = std::max(reach, hi);
        }
    runs[n] = {first, last};
    plan.count = n;
    plan.reach = reach;
}

void copyRuns(const ZTGBufferRow &from, ZTGBufferRow &to, const RowLayers &plan, int32_t elementSize) {
    if (from.count == 0) {
        emptyRow(to);  // a channel without layers stays without them
        return;
    }
    checkRowHolds(from, plan.reach);
    resizeRow(to, plan.entries.back(), elementSize);
    uint8_t *at = to.elements;
    uint8_t *const end = at + size_t(plan.entries.back()) * size_t(elementSize);
    const uint8_t *const sourceEnd = from.elements + size_t(from.count) * size_t(elementSize);
    for (size_t r = 1; r <= plan.count; ++r) {
        const RowLayers::Run &run = plan.runs[r];
        const size_t bytes = size_t(run.last - run.first) * size_t(elementSize);
        const uint8_t *source = from.elements + size_t(run.first) * size_t(elementSize);
        if (bytes <= 32 && end - at >= 32 && sourceEnd - source >= 32) {
            // Most runs are a pixel's few layers, or two neighbours': two
            // 16-byte moves, their excess rewritten by the runs after them
            // (both lists have the room).
            std::memcpy(at, source, 16);
            std::memcpy(at + 16, source + 16, 16);
        } else {
            std::memcpy(at, source, bytes);
        }
        at += bytes;
    }
}

void checkIndexTarget(const ZTGBuffer &target) {
    checkHeader(target);
    if (target.elementSize != 2 || target.width < 1) throw BrokenInvariant("layer index with the wrong element size");
}

}  // namespace

void scaleChannels(std::span<const ChannelJob> jobs, const ZTGBuffer *index, ZTGBuffer *indexTarget) {
    std::vector<ChannelJob> work;
    for (const ChannelJob &job : jobs) {
        checkHeader(*job.from);
        if (job.from == job.to) continue;  // the same size: already the result
        checkHeader(*job.to);
        if (job.to == index) throw BrokenInvariant("scaling into the layer index it reads");
        if (job.from->elementSize != job.to->elementSize) throw BrokenInvariant("scaling between element sizes");
        if (!work.empty() && (job.from->width != work[0].from->width || job.from->height != work[0].from->height ||
                              job.to->width != work[0].to->width || job.to->height != work[0].to->height))
            throw BrokenInvariant("channels of one pass differ in size");
        work.push_back(job);
    }
    if (indexTarget == index || !index) indexTarget = nullptr;
    if (index) {
        checkHeader(*index);
        if (index->elementSize != 2 || index->width < 1) throw BrokenInvariant("layer index with the wrong element size");
    }
    if (indexTarget) checkIndexTarget(*indexTarget);

    ResampleShape shape;
    if (!resampleShape(work, index, indexTarget, "scaled layer index of another size than its channels", shape)) return;
    int32_t sourceWidth = shape.sourceWidth, sourceHeight = shape.sourceHeight;
    int32_t width = shape.width, height = shape.height;
    if (height == 0 || sourceHeight == 0) return;
    if (width == 0 || sourceWidth == 0) {
        if (!work.empty()) return;  // no element to take or to fill
        // A layer index over no pixels, or of none: every row has no layers.
        std::fill_n(reinterpret_cast<uint16_t *>(indexTarget->data), size_t(indexTarget->width) * height, uint16_t(0));
        return;
    }

    const std::vector<int32_t> columns = samplePositions(sourceWidth, width);
    const std::vector<int32_t> rows = samplePositions(sourceHeight, height);
    const bool sameColumns = sourceWidth == width;

    // One shuffle per element size. A result too large for the cache is
    // streamed out, gathered rows through a buffer that stays in it.
    ColumnShuffle *shuffles[9] = {};
    std::vector<ColumnShuffle> made;
    made.reserve(9);
    uint64_t resultBytes = 0;
    size_t widest = 0;
    for (const ChannelJob &job : work) {
        resultBytes += job.to->dataSize;
        widest = std::max(widest, size_t(job.to->bytesPerRow));
        const size_t size = size_t(job.to->elementSize);
        if (!sameColumns && !shuffles[size]) {
            made.emplace_back(columns.data(), columns.size(), sourceWidth, size);
            shuffles[size] = &made.back();
        }
    }

    // The index's own, for the chosen pixels' entries.
    const ColumnShuffle *entryShuffle = nullptr;
    if (index && !sameColumns) {
        if (!shuffles[2]) {
            made.emplace_back(columns.data(), columns.size(), sourceWidth, 2);
            shuffles[2] = &made.back();
        }
        entryShuffle = shuffles[2];
    }

    const bool stream = streamingPays(resultBytes);
    const StreamFence fence{stream};
    std::vector<uint8_t> rowBuffer(stream && !sameColumns ? widest : 0);

    // Bands of a few source rows are done one channel after another, so that
    // each channel's rows are read as one stream the processor can foresee.
    // Target rows [first, next) of a group all show source row y: it is
    // gathered once.
    struct Group {
        int32_t first, next, y;
    };
    constexpr size_t BandRows = 32, PrefetchGroups = 2;
    Group groups[BandRows];
    std::vector<RowLayers> plans(index ? BandRows : 0);
    PlanScratch scratch;
    for (int32_t j = 0; j < height;) {
        size_t bandSize = 0;
        while (j < height && bandSize < BandRows) {
            const int32_t y = rows[size_t(j)];
            int32_t next = j + 1;
            while (next < height && rows[size_t(next)] == y) ++next;
            if (index) planRow(indexRow(*index, y), columns, entryShuffle, plans[bandSize], scratch);
            groups[bandSize++] = {j, next, y};
            j = next;
        }
        for (const ChannelJob &job : work) {
            const size_t rowBytes = size_t(job.to->bytesPerRow);
            // The same size: the band's plane rows lie back to back in both.
            const bool wholeBand = sameColumns && sourceHeight == height;
            if (wholeBand)
                copyBytes(job.to->data + size_t(groups[0].first) * rowBytes,
                          job.from->data + size_t(groups[0].y) * rowBytes, bandSize * rowBytes, stream);
            auto target = [&](int32_t r) { return job.to->data + size_t(r) * rowBytes; };
            for (size_t g = 0; g < bandSize; ++g) {
                const Group &group = groups[g];
                // With rows skipped, one channel's rows are too short for the
                // processor to foresee the next: the gather fetches a row a few
                // groups ahead as it goes, and the layer list is asked for here.
                const uint8_t *ahead = nullptr;
                if (!wholeBand && g + PrefetchGroups < bandSize) {
                    const int32_t coming = groups[g + PrefetchGroups].y;
                    ahead = job.from->data + size_t(coming) * job.from->bytesPerRow;
                    const ZTGBufferRow &list = job.from->layerRows[coming];
                    const size_t listBytes = index ? size_t(list.count) * size_t(job.from->elementSize) : 0;
                    for (size_t k = 0; k < listBytes; k += 64) __builtin_prefetch(list.elements + k, 0, 2);
                }
                const uint8_t *source = job.from->data + size_t(group.y) * job.from->bytesPerRow;
                if (wholeBand) {
                    // copied above
                } else if (stream) {
                    const uint8_t *row = source;
                    if (!sameColumns) {
                        shuffles[job.to->elementSize]->gather(rowBuffer.data(), source, ahead);
                        row = rowBuffer.data();
                    }
                    for (int32_t r = group.first; r < group.next; ++r) copyBytes(target(r), row, rowBytes, true);
                } else {
                    if (sameColumns)
                        std::memcpy(target(group.first), source, rowBytes);
                    else
                        shuffles[job.to->elementSize]->gather(target(group.first), source, ahead);
                    for (int32_t r = group.first + 1; r < group.next; ++r)
                        std::memcpy(target(r), target(group.first), rowBytes);  // still in the cache
                }
                if (index)
                    for (int32_t r = group.first; r < group.next; ++r)
                        copyRuns(job.from->layerRows[group.y], job.to->layerRows[r], plans[g], job.to->elementSize);
            }
        }
        if (indexTarget)
            for (size_t g = 0; g < bandSize; ++g)
                for (int32_t r = groups[g].first; r < groups[g].next; ++r)
                    std::memcpy(indexRow(*indexTarget, r), plans[g].entries.data(), plans[g].entries.size() * 2);
    }
}

void scaleChannel(const ZTGBuffer &from, ZTGBuffer &to, const ZTGBuffer *index) {
    const ChannelJob job{&from, &to, nullptr};
    scaleChannels({&job, 1}, index, nullptr);
}

void scaleLayerIndex(const ZTGBuffer &from, ZTGBuffer &to) { scaleChannels({}, &from, &to); }

}  // namespace zt::gbuf

int ScaleGBufferZT(const ZTGBuffer *source, ZTGBuffer *destination, const ZTGBuffer *index) {
    if (!source || !destination) return 1;
    return zt::gbuf::guarded(0, [&] {
        zt::gbuf::scaleChannel(*source, *destination, index);
        return 1;
    });
}
