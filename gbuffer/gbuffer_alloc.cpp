// Making and releasing channels and arrays.
#include "gbuffer/gbuffer_alloc.h"

namespace zt::gbuf {

// Builds the header, the plane and the row records in that order and hands them over as one unit,
// to be released with FreeGBufferZT.
ZTGBuffer *allocChannel(long width, long height, GBufferFormat format) {
    int32_t elementSize = elementSizeOf(format);
    // The header keeps 32-bit sizes: a plane that does not fit them cannot be described.
    if (elementSize == 0 || width < 0 || height < 0 || width > INT32_MAX / elementSize ||
        uint64_t(width) * uint64_t(elementSize) * uint64_t(height) > UINT32_MAX)
        throw BrokenInvariant("G-buffer size or format out of range");

    // The cleared header keeps data null until the plane exists, so the catch below can pass it on
    // whichever of the two later allocations threw.
    auto *buffer = reinterpret_cast<ZTGBuffer *>(AllocMemoryZT(sizeof(ZTGBuffer), ZTMEM_Clear));
    if (!buffer) throw ZTBadAlloc();
    buffer->width = static_cast<int32_t>(width);
    buffer->height = static_cast<int32_t>(height);
    buffer->elementSize = elementSize;
    // The width limit above keeps this product within int32_t.
    buffer->bytesPerRow = buffer->width * elementSize;
    buffer->format = format;
    buffer->dataSize = static_cast<uint32_t>(buffer->bytesPerRow) * static_cast<uint32_t>(height);
    buffer->reserved = 0;
    try {
        buffer->data = allocOrThrow(buffer->dataSize);
        buffer->layerRows = allocRows(buffer->height, elementSize);
    } catch (const ZTBadAlloc &) {
        FreeMemoryZT(buffer->data);
        FreeMemoryZT(buffer);
        throw;
    }
    return buffer;
}

}  // namespace zt::gbuf

// Returns null when allocChannel throws; guarded has then set the error code.
ZTGBuffer *AllocGBufferZT(long width, long height, GBufferFormat format) {
    return zt::gbuf::guarded<ZTGBuffer *>(nullptr, [&] { return zt::gbuf::allocChannel(width, height, format); });
}

void FreeGBufferZT(ZTGBuffer *buffer) {
    if (!buffer) return;
    // The row count is read from the header, so the rows must go before the header is freed.
    zt::gbuf::freeRows(buffer->layerRows, buffer->height);
    FreeMemoryZT(buffer->data);
    FreeMemoryZT(buffer);
}

// Releases the channels but not the array itself; the nulled slots leave nothing for a second call
// to free.
void FreeGBufferArrayZT(ZTGBufferArray *array) {
    if (!array) return;
    for (ZTGBuffer *&channel : array->channels) {
        FreeGBufferZT(channel);
        channel = nullptr;
    }
}
