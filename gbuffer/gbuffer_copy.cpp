// Copying one channel onto another.
#include <cstring>

#include "gbuffer/gbuffer_model.h"

namespace zt::gbuf {
namespace {

// Compares header fields only; equality means the destination's plane and row records can be
// reused without reallocating.
bool sameShape(const ZTGBuffer &a, const ZTGBuffer &b) {
    return a.width == b.width && a.height == b.height && a.elementSize == b.elementSize &&
           a.bytesPerRow == b.bytesPerRow && a.format == b.format && a.dataSize == b.dataSize &&
           a.reserved == b.reserved;
}

// Copies the plane in one block, then each row's layer list, whose length may differ from row to
// row even between channels of the same shape.
void copyChannel(const ZTGBuffer &from, ZTGBuffer &to) {
    if (&from == &to) return;
    checkHeader(from);
    if (!sameShape(from, to)) {
        // New storage first, so a failure leaves the destination as it was.
        uint8_t *plane = allocOrThrow(from.dataSize);
        ZTGBufferRow *rows;
        try {
            rows = allocRows(from.height, from.elementSize);
        } catch (const ZTBadAlloc &) {
            FreeMemoryZT(plane);
            throw;
        }
        // The old rows are released by the old height, so this has to come before to.height is
        // overwritten.
        freeRows(to.layerRows, to.height);
        FreeMemoryZT(to.data);
        to.width = from.width;
        to.height = from.height;
        to.elementSize = from.elementSize;
        to.bytesPerRow = from.bytesPerRow;
        to.format = from.format;
        to.dataSize = from.dataSize;
        to.reserved = from.reserved;
        to.data = plane;
        to.layerRows = rows;
    } else {
        // Storage that is kept must really exist at the stated sizes before the copies below write
        // into it.
        checkHeader(to);
    }
    if (from.dataSize) std::memcpy(to.data, from.data, from.dataSize);
    for (int32_t y = 0; y < from.height; ++y) {
        const ZTGBufferRow &source = from.layerRows[y];
        ZTGBufferRow &target = to.layerRows[y];
        // A row whose count already matches keeps its block; otherwise it gets a new one of the
        // source's length.
        resizeRow(target, source.count, from.elementSize);
        if (source.count)
            std::memcpy(target.elements, source.elements, uint64_t(source.count) * uint32_t(from.elementSize));
    }
}

}  // namespace
}  // namespace zt::gbuf

// A null argument counts as success with nothing copied; 0 is returned only when copyChannel
// threw.
int CopyGBufferZT(const ZTGBuffer *source, ZTGBuffer *destination) {
    if (!source || !destination) return 1;
    return zt::gbuf::guarded(0, [&] {
        zt::gbuf::copyChannel(*source, *destination);
        return 1;
    });
}
