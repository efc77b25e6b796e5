// Scaling and cropping whole arrays into output slots, all channels and the
// layer index in one pass over the rows.
#include "gbuffer/gbuffer_alloc.h"
#include "gbuffer/gbuffer_resample.h"

#include <vector>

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

namespace {

// The jobs of the channels 0-12 of mask that from has, each with its output slot
// (made where empty; channels whose slot holds another size are left out).
std::vector<ChannelJob> channelJobs(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, long width,
                                    long height) {
    std::vector<ChannelJob> jobs;
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        const ZTGBuffer *source = from.channels[c];
        if (!(mask & (1ul << c)) || !source) continue;
        if (ZTGBuffer *target = outputSlot(to.channels[c], source->format, width, height))
            jobs.push_back({source, target, clearValue(c)});
    }
    return jobs;
}

ZTGBuffer *indexSlot(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, long width, long height) {
    const ZTGBuffer *index = from.channels[GBC_LayerIndex];
    if (!index || !(mask & GBM_LayerIndex)) return nullptr;
    return outputSlot(to.channels[GBC_LayerIndex], index->format, width + 1, height);
}

}  // namespace

void scaleArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, long width, long height) {
    const std::vector<ChannelJob> jobs = channelJobs(from, to, mask, width, height);
    scaleChannels(jobs, from.channels[GBC_LayerIndex], indexSlot(from, to, mask, width, height));
}

void cropArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, const ZTRectT<long> &rect) {
    const std::vector<ChannelJob> jobs = channelJobs(from, to, mask, rect.width, rect.height);
    cropChannels(jobs, from.channels[GBC_LayerIndex], indexSlot(from, to, mask, rect.width, rect.height), rect.x,
                 rect.y);
}

}  // namespace zt::gbuf
