// Nearest-neighbour scaling of channels and of the layer index, in 16.16 fixed
// point (64-bit, so wide planes cannot overflow the positions).
#include <cstring>
#include <vector>

#include "gbuffer/element_ops.h"
#include "gbuffer/gbuffer_resample.h"

namespace zt::gbuf {
namespace {

// Source position of each of n destination positions: (i x step) >> 16 with
// step = (source << 16) / n; every position lies below `source`.
std::vector<int32_t> samplePositions(int32_t source, int32_t n) {
    std::vector<int32_t> at(static_cast<size_t>(n));
    const int64_t step = (int64_t(source) << 16) / n;
    int64_t position = 0;
    for (int32_t i = 0; i < n; ++i, position += step) at[size_t(i)] = static_cast<int32_t>(position >> 16);
    return at;
}

// Appends the list spans of the chosen columns to `gathered`, merging spans that
// follow one another in the source list into one copy.
void gatherLayers(const ZTGBufferRow &row, const uint16_t *index, const std::vector<int32_t> &columns,
                  size_t elementSize, std::vector<uint8_t> &gathered) {
    gathered.clear();
    uint32_t runStart = 0, runEnd = 0;
    auto flush = [&] {
        if (runEnd > runStart)
            gathered.insert(gathered.end(), row.elements + runStart * elementSize, row.elements + runEnd * elementSize);
    };
    for (int32_t k : columns) {
        uint32_t lo = index[k], hi = index[k + 1];
        if (hi <= lo) {
            if (hi < lo) throw BrokenInvariant("layer index entries decrease");
            continue;
        }
        if (hi > row.count) throw BrokenInvariant("layer index points beyond a row list");
        if (lo != runEnd || runEnd == runStart) {
            flush();
            runStart = lo;
        }
        runEnd = hi;
    }
    flush();
}

}  // namespace

void scaleChannel(const ZTGBuffer &from, ZTGBuffer &to, const ZTGBuffer *index) {
    checkHeader(from);
    if (&from == &to) return;  // the same size: already the result
    checkHeader(to);
    if (&to == index) throw BrokenInvariant("scaling into the layer index it reads");
    if (from.elementSize != to.elementSize) throw BrokenInvariant("scaling between element sizes");
    if (to.width == 0 || to.height == 0 || from.width == 0 || from.height == 0) return;
    if (index) checkIndexShape(*index, from.width, from.height);

    const size_t size = static_cast<size_t>(from.elementSize);
    const std::vector<int32_t> columns = samplePositions(from.width, to.width);
    const std::vector<int32_t> rows = samplePositions(from.height, to.height);
    const bool sameColumns = from.width == to.width;
    std::vector<uint8_t> gathered;

    for (int32_t j = 0; j < to.height; ++j) {
        const int32_t y = rows[size_t(j)];
        const uint8_t *source = from.data + size_t(y) * from.bytesPerRow;
        uint8_t *target = to.data + size_t(j) * to.bytesPerRow;
        if (sameColumns)
            std::memcpy(target, source, size_t(to.bytesPerRow));
        else
            gatherElements(target, source, columns.data(), size_t(to.width), size);

        if (!index) continue;
        const ZTGBufferRow &sourceRow = from.layerRows[y];
        ZTGBufferRow &targetRow = to.layerRows[j];
        if (sourceRow.count == 0) {
            emptyRow(targetRow);  // a channel without layers stays without them
            continue;
        }
        gatherLayers(sourceRow, indexRow(*index, y), columns, size, gathered);
        const size_t count = gathered.size() / size;
        if (count > MaxRowLayers) throw BrokenInvariant("scaled row has more layers than the index can hold");
        resizeRow(targetRow, static_cast<uint32_t>(count), to.elementSize);
        if (count) std::memcpy(targetRow.elements, gathered.data(), gathered.size());
    }
}

void scaleLayerIndex(const ZTGBuffer &from, ZTGBuffer &to) {
    checkHeader(from);
    if (&from == &to) return;
    checkHeader(to);
    if (from.elementSize != 2 || to.elementSize != 2 || from.width < 1 || to.width < 1)
        throw BrokenInvariant("layer index with the wrong element size");
    if (to.height == 0 || from.height == 0) return;

    const int32_t width = to.width - 1, sourceWidth = from.width - 1;
    const std::vector<int32_t> rows = samplePositions(from.height, to.height);
    // An image of no pixels gives no layers to copy.
    const std::vector<int32_t> columns =
        sourceWidth > 0 && width > 0 ? samplePositions(sourceWidth, width) : std::vector<int32_t>(size_t(width), -1);

    for (int32_t j = 0; j < to.height; ++j) {
        const uint16_t *source = indexRow(from, rows[size_t(j)]);
        uint16_t *target = indexRow(to, j);
        uint32_t entry = 0;
        target[0] = 0;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t k = columns[size_t(i)];
            if (k >= 0) {
                if (source[k + 1] < source[k]) throw BrokenInvariant("layer index entries decrease");
                entry += uint32_t(source[k + 1]) - source[k];
                if (entry > MaxRowLayers)
                    throw BrokenInvariant("scaled row has more layers than the index can hold");
            }
            target[i + 1] = static_cast<uint16_t>(entry);
        }
    }
}

}  // namespace zt::gbuf

int ScaleGBufferZT(const ZTGBuffer *source, ZTGBuffer *destination, const ZTGBuffer *index) {
    if (!source || !destination) return 1;
    return zt::gbuf::guarded(0, [&] {
        zt::gbuf::scaleChannel(*source, *destination, index);
        return 1;
    });
}
