// Nearest-neighbour scaling of channels and of the layer index, in 16.16 fixed
// point (64-bit, so wide planes cannot overflow the positions).
#include <algorithm>
#include <cstring>
#include <vector>

#include "gbuffer/element_ops.h"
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
    std::vector<Run> runs;
    std::vector<uint16_t> entries;  // target width + 1
    uint32_t reach = 0;             // the source list must hold this many elements
};

void planRow(const uint16_t *source, const std::vector<int32_t> &columns, RowLayers &plan) {
    plan.runs.clear();
    plan.entries.resize(columns.size() + 1);
    plan.entries[0] = 0;
    plan.reach = 0;
    uint32_t total = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int32_t k = columns[i];
        const uint32_t lo = source[k], hi = source[k + 1];
        if (hi < lo) throw BrokenInvariant("layer index entries decrease");
        if (hi > lo) {
            if (!plan.runs.empty() && plan.runs.back().last == lo)
                plan.runs.back().last = hi;
            else
                plan.runs.push_back({lo, hi});
            total += hi - lo;
            if (total > MaxRowLayers) throw BrokenInvariant("scaled row has more layers than the index can hold");
            plan.reach = std::max(plan.reach, hi);
        }
        plan.entries[i + 1] = static_cast<uint16_t>(total);
    }
}

void copyRuns(const ZTGBufferRow &from, ZTGBufferRow &to, const RowLayers &plan, int32_t elementSize) {
    if (from.count == 0) {
        emptyRow(to);  // a channel without layers stays without them
        return;
    }
    checkRowHolds(from, plan.reach);
    resizeRow(to, plan.entries.back(), elementSize);
    uint8_t *at = to.elements;
    for (const RowLayers::Run &run : plan.runs) {
        const size_t bytes = size_t(run.last - run.first) * size_t(elementSize);
        std::memcpy(at, from.elements + size_t(run.first) * size_t(elementSize), bytes);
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
    RowLayers plan;
    int32_t plannedRow = -1;

    for (int32_t j = 0; j < height; ++j) {
        const int32_t y = rows[size_t(j)];
        if (index && y != plannedRow) {
            planRow(indexRow(*index, y), columns, plan);
            plannedRow = y;
        }
        for (const ChannelJob &job : work) {
            const uint8_t *source = job.from->data + size_t(y) * job.from->bytesPerRow;
            uint8_t *target = job.to->data + size_t(j) * job.to->bytesPerRow;
            if (sameColumns)
                std::memcpy(target, source, size_t(job.to->bytesPerRow));
            else
                gatherElements(target, source, columns.data(), size_t(width), size_t(job.to->elementSize));
            if (index) copyRuns(job.from->layerRows[y], job.to->layerRows[j], plan, job.to->elementSize);
        }
        if (indexTarget) std::memcpy(indexRow(*indexTarget, j), plan.entries.data(), plan.entries.size() * 2);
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
