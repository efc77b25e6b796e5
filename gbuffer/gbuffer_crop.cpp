// Cutting a rectangle out of a channel and out of the layer index. The
// rectangle may reach outside the source: those pixels get the clear value and
// no layers.
#include <algorithm>
#include <cstring>

#include "gbuffer/element_ops.h"
#include "gbuffer/gbuffer_resample.h"

namespace zt::gbuf {
namespace {

// The source columns [first, last) that a row of `width` pixels at `left` takes
// from a source row of `sourceWidth`, clamped so that first <= last.
struct Span {
    int64_t first, last;
};

Span sourceSpan(long left, int32_t width, int32_t sourceWidth) {
    int64_t first = std::clamp<int64_t>(left, 0, sourceWidth);
    int64_t last = std::clamp<int64_t>(int64_t(left) + width, first, sourceWidth);
    return {first, last};
}

}  // namespace

void cropChannel(const ZTGBuffer &from, ZTGBuffer &to, long left, long top, const ZTGBuffer *index,
                 const uint8_t *clear) {
    checkHeader(from);
    if (&from == &to) {
        if (left == 0 && top == 0) return;  // the whole source: already the result
        throw BrokenInvariant("cropping a channel onto itself");
    }
    checkHeader(to);
    if (&to == index) throw BrokenInvariant("cropping into the layer index it reads");
    if (from.elementSize != to.elementSize) throw BrokenInvariant("cropping between element sizes");
    if (index) checkIndexShape(*index, from.width, from.height);

    const size_t size = static_cast<size_t>(to.elementSize);
    const Span span = sourceSpan(left, to.width, from.width);
    // Destination columns [inFirst, inLast) come from the source; the rest is cleared.
    const int64_t inFirst = span.first - left, inLast = span.last - left;

    for (int32_t r = 0; r < to.height; ++r) {
        const int64_t y = int64_t(r) + top;
        uint8_t *target = to.data + size_t(r) * to.bytesPerRow;
        ZTGBufferRow &targetRow = to.layerRows[r];
        if (y < 0 || y >= from.height || inFirst >= inLast) {
            fillElements(target, clear, size_t(to.width), size);
            emptyRow(targetRow);
            continue;
        }
        const uint8_t *source = from.data + size_t(y) * from.bytesPerRow;
        fillElements(target, clear, size_t(inFirst), size);
        std::memcpy(target + size_t(inFirst) * size, source + size_t(span.first) * size,
                    size_t(inLast - inFirst) * size);
        fillElements(target + size_t(inLast) * size, clear, size_t(to.width - inLast), size);

        const ZTGBufferRow &sourceRow = from.layerRows[y];
        if (!index || sourceRow.count == 0) {
            emptyRow(targetRow);
            continue;
        }
        const uint16_t *entries = indexRow(*index, int32_t(y));
        const uint32_t count = checkIndexSpan(entries, int32_t(span.first), int32_t(span.last));
        checkRowHolds(sourceRow, entries[span.last]);
        resizeRow(targetRow, count, to.elementSize);
        if (count) std::memcpy(targetRow.elements, sourceRow.elements + size_t(entries[span.first]) * size, count * size);
    }
}

void cropLayerIndex(const ZTGBuffer &from, ZTGBuffer &to, long left, long top) {
    checkHeader(from);
    if (&from == &to) {
        if (left == 0 && top == 0) return;
        throw BrokenInvariant("cropping a layer index onto itself");
    }
    checkHeader(to);
    if (from.elementSize != 2 || to.elementSize != 2 || from.width < 1 || to.width < 1)
        throw BrokenInvariant("layer index with the wrong element size");

    const int32_t width = to.width - 1, sourceWidth = from.width - 1;
    const Span span = sourceSpan(left, width, sourceWidth);
    for (int32_t r = 0; r < to.height; ++r) {
        const int64_t y = int64_t(r) + top;
        uint16_t *target = indexRow(to, r);
        if (y < 0 || y >= from.height) {
            std::fill_n(target, to.width, uint16_t(0));
            continue;
        }
        const uint16_t *source = indexRow(from, int32_t(y));
        checkIndexSpan(source, int32_t(span.first), int32_t(span.last));
        const uint16_t base = source[span.first], last = source[span.last];
        for (int32_t x = 0; x <= width; ++x) {
            const int64_t sx = int64_t(x) + left;
            // Left of the source: no layers yet; right of the copied span: the span's total.
            target[x] = sx < 0 ? 0 : uint16_t((sx <= span.last ? source[sx] : last) - base);
        }
    }
}

}  // namespace zt::gbuf
