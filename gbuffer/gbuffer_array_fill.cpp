// Scaling and cropping whole arrays into output slots: the channels first, in
// channel order, then the layer index, whose source the channels read.
#include "gbuffer/gbuffer_alloc.h"
#include "gbuffer/gbuffer_resample.h"

namespace zt::gbuf {

ZTGBuffer *outputSlot(ZTGBuffer *&slot, GBufferFormat format, long width, long height) {
    if (!slot) {
        slot = allocChannel(width, height, format);
        return slot;
    }
    // A channel of another shape is the caller's: leave it as it is.
    if (slot->width != width || slot->height != height || slot->elementSize != elementSizeOf(format))
        return nullptr;
    return slot;
}

void scaleArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, long width, long height) {
    const ZTGBuffer *index = from.channels[GBC_LayerIndex];
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        const ZTGBuffer *source = from.channels[c];
        if (!(mask & (1ul << c)) || !source) continue;
        if (ZTGBuffer *target = outputSlot(to.channels[c], source->format, width, height))
            scaleChannel(*source, *target, index);
    }
    if (index && (mask & GBM_LayerIndex))
        if (ZTGBuffer *target = outputSlot(to.channels[GBC_LayerIndex], index->format, width + 1, height))
            scaleLayerIndex(*index, *target);
}

void cropArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, const ZTRectT<long> &rect) {
    const ZTGBuffer *index = from.channels[GBC_LayerIndex];
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        const ZTGBuffer *source = from.channels[c];
        if (!(mask & (1ul << c)) || !source) continue;
        if (ZTGBuffer *target = outputSlot(to.channels[c], source->format, rect.width, rect.height))
            cropChannel(*source, *target, rect.left, rect.top, index, clearValue(c));
    }
    if (index && (mask & GBM_LayerIndex))
        if (ZTGBuffer *target = outputSlot(to.channels[GBC_LayerIndex], index->format, rect.width + 1, rect.height))
            cropLayerIndex(*index, *target, rect.left, rect.top);
}

}  // namespace zt::gbuf
