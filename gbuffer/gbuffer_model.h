// Internal model of the G-buffer code: the two failure exceptions, element
// sizes and clear values, row-list access and resizing, header checks and the
// guard that turns the exceptions into failure results at the exported entry
// points.
#ifndef ZT_GBUFFER_GBUFFER_MODEL_H
#define ZT_GBUFFER_GBUFFER_MODEL_H

#include <cstdint>
#include <new>
#include <stdexcept>

#include "zt_gbuffer.h"

namespace zt::gbuf {

// A channel whose header, row lists or layer index disagree (data from a format
// module, or a caller's hand-made channel). Reported as ZTERR_BadFormat.
class BrokenInvariant : public std::out_of_range {
public:
    explicit BrokenInvariant(const char *what) : std::out_of_range(what) {}
};

// Bytes per element of a format; 0 for a value outside the eight formats.
int32_t elementSizeOf(GBufferFormat format);

// The clear value of channel 0-12, in the first bytes of an 8-byte slot.
const uint8_t *clearValue(int channel);

// Largest number of layers in one row: the layer index holds 16-bit positions.
constexpr uint32_t MaxRowLayers = 0xFFFF;

// AllocMemoryZT that raises ZTBadAlloc instead of returning null.
uint8_t *allocOrThrow(uint64_t bytes, unsigned long flags = 0);

// Sets a row's list to n elements of elementSize bytes: nothing when n is already
// the count, otherwise the old block is freed and, for n > 0, a new uninitialised
// one allocated. Raises ZTBadAlloc (the row is then empty).
void resizeRow(ZTGBufferRow &row, uint32_t n, int32_t elementSize);

// Frees a row's elements and leaves it empty.
void emptyRow(ZTGBufferRow &row);

// Element i of row y's list: null when the list is empty, BrokenInvariant when i
// lies beyond a non-empty list.
const uint8_t *layerElement(const ZTGBuffer &buffer, int32_t y, uint32_t i);

// A new array of `rows` empty row records for elements of elementSize bytes.
ZTGBufferRow *allocRows(int32_t rows, int32_t elementSize);
// Frees every row's elements and the array itself.
void freeRows(ZTGBufferRow *rows, int32_t count);

// Raises BrokenInvariant unless the header agrees with itself: element size 1
// to 8 (the formats' range), sizes, plane, row records, row counts with blocks.
void checkHeader(const ZTGBuffer &buffer);

// Raises BrokenInvariant unless `index` can serve as the layer index of a
// channel of width x height: 2-byte elements, at least width + 1 entries per
// row and height rows.
void checkIndexShape(const ZTGBuffer &index, int32_t width, int32_t height);

// Row y of a layer index, as 16-bit entries.
inline const uint16_t *indexRow(const ZTGBuffer &index, int32_t y) {
    return reinterpret_cast<const uint16_t *>(index.data + static_cast<size_t>(y) * index.bytesPerRow);
}
inline uint16_t *indexRow(ZTGBuffer &index, int32_t y) {
    return reinterpret_cast<uint16_t *>(index.data + static_cast<size_t>(y) * index.bytesPerRow);
}

// Raises BrokenInvariant unless entries first..last of an index row never
// decrease; returns entry[last] - entry[first].
uint32_t checkIndexSpan(const uint16_t *row, int32_t first, int32_t last);

// Raises BrokenInvariant unless a non-empty row list holds at least `needed` elements.
inline void checkRowHolds(const ZTGBufferRow &row, uint32_t needed) {
    if (row.count != 0 && row.count < needed) throw BrokenInvariant("layer index points beyond a row list");
}

// Sets the error code when the library runs.
void setError(uint32_t code);

// Runs an entry point's body, turning the G-buffer exceptions into `failed`.
template <class Result, class Body>
Result guarded(Result failed, Body &&body) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        setError(ZTERR_General);
    } catch (const std::out_of_range &) {
        setError(ZTERR_BadFormat);
    }
    return failed;
}

}  // namespace zt::gbuf

#endif
