// Nearest-neighbour scaling and cropping of single channels and of the layer
// index. Each raises ZTBadAlloc when out of memory and BrokenInvariant when a
// channel, its row lists or the index disagree; a row list that is empty while
// the index gives layers belongs to a channel that carries no layers, and the
// result then carries none either.
#ifndef ZT_GBUFFER_GBUFFER_RESAMPLE_H
#define ZT_GBUFFER_GBUFFER_RESAMPLE_H

#include <span>

#include "gbuffer/gbuffer_model.h"

namespace zt::gbuf {

// One channel of a resampling pass. `clear` (element size bytes) fills what a
// crop takes from outside the source.
struct ChannelJob {
    const ZTGBuffer *from;
    ZTGBuffer *to;
    const uint8_t *clear;
};

// The sizes a resampling of `work` goes between: taken from the channels, or
// from the layer index and its target when only the index is resampled.
// False when there is nothing to do; BrokenInvariant (with `mismatch`) when the
// target index does not fit the target channels.
struct ResampleShape {
    int32_t sourceWidth, sourceHeight, width, height;
};
bool resampleShape(std::span<const ChannelJob> work, const ZTGBuffer *index, const ZTGBuffer *indexTarget,
                   const char *mismatch, ResampleShape &shape);

// Scales the jobs' channels (all sources of one size, all targets of another)
// with the layers that `index` gives, and `index` into indexTarget (target
// width + 1); either part may be empty. Rows are done one at a time, the
// layer runs of a row worked out once for every channel. A job whose target is
// its source is skipped (the same size: nothing to do).
void scaleChannels(std::span<const ChannelJob> jobs, const ZTGBuffer *index, ZTGBuffer *indexTarget);

// Crops likewise at (left, top) of the sources; jobs onto themselves are
// skipped at offset (0, 0) and refused otherwise.
void cropChannels(std::span<const ChannelJob> jobs, const ZTGBuffer *index, ZTGBuffer *indexTarget, long left,
                  long top);

// Resamples from into to at to's size; with an index (from's layer index) the
// layers of every chosen pixel are appended to the row lists, in order.
void scaleChannel(const ZTGBuffer &from, ZTGBuffer &to, const ZTGBuffer *index);

// Resamples a layer index to to's size (image width + 1 entries), giving each
// pixel the layer count of the pixel scaleChannel copies into it.
void scaleLayerIndex(const ZTGBuffer &from, ZTGBuffer &to);

// Cuts the rectangle of to's size at (left, top) out of from; elements outside
// from get `clear` (element size bytes), rows outside from no layers.
void cropChannel(const ZTGBuffer &from, ZTGBuffer &to, long left, long top, const ZTGBuffer *index,
                 const uint8_t *clear);

// Cuts the layer index to match cropChannel at (left, top): to has the
// rectangle's width + 1 entries per row.
void cropLayerIndex(const ZTGBuffer &from, ZTGBuffer &to, long left, long top);

// The channel in an output slot for a result of width x height elements: a new
// one in `format` when the slot is empty, the slot's own when it has that size
// and element size, otherwise null (the slot is then left alone).
ZTGBuffer *outputSlot(ZTGBuffer *&slot, GBufferFormat format, long width, long height);

// Scales the channels of mask that from has into to's slots at width x height
// (the layer index at width + 1), filling slots as outputSlot does; all
// channels of from that take part have one size.
void scaleArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, long width, long height);

// Crops the channels of mask that from has into to's slots by rect, pixels
// outside from getting each channel's clear value; the layer index last.
void cropArray(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long mask, const ZTRectT<long> &rect);

}  // namespace zt::gbuf

#endif
