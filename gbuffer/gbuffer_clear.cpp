// Setting channels to their clear values.
#include "gbuffer/element_ops.h"
#include "gbuffer/gbuffer_model.h"

namespace zt::gbuf {
namespace {

// Channel 13, the layer index, is never cleared.
constexpr int ClearableChannels = GBC_LayerIndex;

bool clearableSize(int32_t size) { return size == 1 || size == 2 || size == 3 || size == 4 || size == 8; }

void clearChannel(ZTGBuffer &buffer, int channel, const ZTGBuffer *index) {
    const uint8_t *value = clearValue(channel);
    const size_t size = static_cast<size_t>(buffer.elementSize);
    fillElements(buffer.data, value, size_t(buffer.width) * buffer.height, size);
    for (int32_t y = 0; y < buffer.height; ++y) {
        ZTGBufferRow &row = buffer.layerRows[y];
        if (!index) {
            emptyRow(row);
            continue;
        }
        resizeRow(row, indexRow(*index, y)[index->width - 1], buffer.elementSize);
        fillElements(row.elements, value, row.count, size);
    }
}

void clearArray(ZTGBufferArray &array, unsigned long mask) {
    // With the index's bit in the mask the layers are dropped: no index.
    const ZTGBuffer *index = (mask & GBM_LayerIndex) ? nullptr : array.channels[GBC_LayerIndex];
    // Check everything first so a bad channel changes nothing.
    for (int c = 0; c < ClearableChannels; ++c) {
        const ZTGBuffer *buffer = array.channels[c];
        if (!(mask & (1ul << c)) || !buffer) continue;
        checkHeader(*buffer);
        if (index) checkIndexShape(*index, 0, buffer->height);
    }
    for (int c = 0; c < ClearableChannels; ++c) {
        ZTGBuffer *buffer = array.channels[c];
        if (!(mask & (1ul << c)) || !buffer || !clearableSize(buffer->elementSize)) continue;
        clearChannel(*buffer, c, index);
    }
}

}  // namespace
}  // namespace zt::gbuf

int ClearGBuffersZT(ZTGBufferArray *array, unsigned long mask) {
    if (!array) return 1;
    return zt::gbuf::guarded(0, [&] {
        zt::gbuf::clearArray(*array, mask);
        return 1;
    });
}
