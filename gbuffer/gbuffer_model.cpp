// Element sizes, clear values, row lists and header checks shared by every
// G-buffer operation.
#include "gbuffer/gbuffer_model.h"

#include <bit>
#include <cstring>

const char *ZTBadAlloc::what() const noexcept { return "G-buffer allocation failed"; }

namespace zt::gbuf {
namespace {

// Indexed by the numeric value of GBufferFormat, so the order must follow that enumeration.
constexpr int32_t formatSizes[ZTGBufferFormatCount] = {1, 2, 4, 4, 3, 8, 8, 4};

// Element values are stored in the machine's byte order, as format modules write them.
static_assert(std::endian::native == std::endian::little);

// Channels not set in the constructor clear to zero. Each slot is 8 bytes, the largest element
// size, so a full element can be read from it.
struct ClearSlots {
    alignas(8) uint8_t slot[13][8] = {};
    constexpr ClearSlots() {
        // Depth: -1.0e30 as a 32-bit float.
        constexpr uint32_t farDepth = 0xF149F2CAu;
        static_assert(std::bit_cast<float>(farDepth) == -1.0e30f);
        // Stores the lowest byte first, giving CA F2 49 F1, in line with the byte order asserted
        // above.
        for (int b = 0; b < 4; ++b) slot[GBC_Depth][b] = uint8_t(farDepth >> (8 * b));
        // The optional identifier: 0xFFFF means none.
        slot[GBC_RenderId][0] = 0xFF;
        slot[GBC_RenderId][1] = 0xFF;
    }
};

constexpr ClearSlots clearSlots;

}  // namespace

// The 0 for an unknown format is what allocChannel tests to refuse it.
int32_t elementSizeOf(GBufferFormat format) {
    auto f = static_cast<int32_t>(format);
    return f >= 0 && f < ZTGBufferFormatCount ? formatSizes[f] : 0;
}

// The channel is not range-checked: 13, the layer index, has no slot.
const uint8_t *clearValue(int channel) { return clearSlots.slot[channel]; }

uint8_t *allocOrThrow(uint64_t bytes, unsigned long flags) {
    // Asking for at least one byte means a null result can only be a failure, even for an empty
    // plane.
    void *p = AllocMemoryZT(bytes ? bytes : 1, flags);
    if (!p) throw ZTBadAlloc();
    return static_cast<uint8_t *>(p);
}

void emptyRow(ZTGBufferRow &row) {
    FreeMemoryZT(row.elements);
    row.elements = nullptr;
    row.count = 0;
}

// Only the count is compared, so a kept block is taken to have been allocated for the same element
// size. Its old contents remain, and callers overwrite them.
void resizeRow(ZTGBufferRow &row, uint32_t n, int32_t elementSize) {
    row.elementSize = static_cast<uint32_t>(elementSize);
    if (n == row.count && (n == 0 || row.elements)) return;
    emptyRow(row);
    if (n == 0) return;
    row.elements = allocOrThrow(uint64_t(n) * uint32_t(elementSize));
    // Set only after the allocation succeeded, so a throw leaves count 0 with no elements.
    row.count = n;
}

const uint8_t *layerElement(const ZTGBuffer &buffer, int32_t y, uint32_t i) {
    const ZTGBufferRow &row = buffer.layerRows[y];
    if (row.count == 0) return nullptr;
    if (i >= row.count) throw BrokenInvariant("layer element beyond its row list");
    return row.elements + uint64_t(i) * uint32_t(buffer.elementSize);
}

ZTGBufferRow *allocRows(int32_t rows, int32_t elementSize) {
    auto *records = reinterpret_cast<ZTGBufferRow *>(
        allocOrThrow(uint64_t(rows) * sizeof(ZTGBufferRow), ZTMEM_Clear));
    for (int32_t y = 0; y < rows; ++y) records[y].elementSize = static_cast<uint32_t>(elementSize);
    return records;
}

// The count must be the number of records allocated, as the array does not store it.
void freeRows(ZTGBufferRow *rows, int32_t count) {
    if (!rows) return;
    for (int32_t y = 0; y < count; ++y) FreeMemoryZT(rows[y].elements);
    FreeMemoryZT(rows);
}

// The products are formed in 64 bits so that an overflowing header cannot appear to agree. Null
// data is accepted only for an empty plane.
void checkHeader(const ZTGBuffer &b) {
    if (b.width < 0 || b.height < 0 || b.elementSize <= 0 || b.elementSize > 8 ||
        int64_t(b.bytesPerRow) != int64_t(b.elementSize) * b.width ||
        int64_t(b.dataSize) != int64_t(b.bytesPerRow) * b.height)
        throw BrokenInvariant("G-buffer header sizes disagree");
    if ((b.dataSize && !b.data) || (b.height && !b.layerRows))
        throw BrokenInvariant("G-buffer without its plane or row records");
    for (int32_t y = 0; y < b.height; ++y)
        if (b.layerRows[y].count && !b.layerRows[y].elements)
            throw BrokenInvariant("G-buffer row list without elements");
}

// The extra entry is needed because the layers of pixel x run from entry x up to entry x + 1. A
// larger index is accepted.
void checkIndexShape(const ZTGBuffer &index, int32_t width, int32_t height) {
    checkHeader(index);
    if (index.elementSize != 2 || int64_t(index.width) < int64_t(width) + 1 || index.height < height)
        throw BrokenInvariant("layer index does not fit its channels");
}

uint32_t checkIndexSpan(const uint16_t *row, int32_t first, int32_t last) {
    // Branch-free so that the loop runs in vector registers.
    bool decreasing = false;
    // Reads up to row[last], so last must be a valid entry; entries 3, 3, 5, 9 pass and give 6.
    for (int32_t x = first; x < last; ++x) decreasing |= row[x + 1] < row[x];
    if (decreasing) throw BrokenInvariant("layer index entries decrease");
    return uint32_t(row[last]) - row[first];
}

void setError(uint32_t code) {
    if (ZTEnv) ZTEnv->errorCode = code;
}

}  // namespace zt::gbuf
