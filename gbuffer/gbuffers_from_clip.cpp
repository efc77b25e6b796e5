// G-buffers of a clip's frame: the module reads the frame's channels at the
// clip's size, which are then scaled and cropped to match the colour frames
// GetFrameZT delivers for the same output size and rectangle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/tag_args.h"
#include "gbuffer/gbuffer_model.h"
#include "gbuffer/gbuffer_resample.h"
#include "media/format_lookup.h"
#include "media/frame_reader.h"
#include "media/time_conversions.h"
#include "zt_gbuffer.h"
#include "zt_media.h"

namespace zt::gbuf {

namespace {

// floor(value + 1e-7), the tolerance toward the next whole number.
long floorTolerant(double value) {
    // Frame times come out of floating-point products, so 2.99999995 has to count as frame 3
    // rather than 2.
    const double d = value + 1e-7;
    // Infinity and NaN become 0, and the clamp below keeps the cast to long in range.
    if (!std::isfinite(d)) return 0;
    double t = std::trunc(d);
    // trunc rounds toward zero, so negative fractions need one more step down: -0.5 gives -1, not
    // 0.
    if (d < 0 && t != d) t -= 1;
    return long(std::clamp(t, double(INT32_MIN), double(INT32_MAX)));
}

// Keeps one field: field 1 copies each even row over the odd row below it,
// field 2 each odd row over the even row above it, layer lists included.
void keepField(ZTGBuffer &channel, int field) {
    checkHeader(channel);
    for (int32_t y = field == 1 ? 0 : 1; y < channel.height; y += 2) {
        const int32_t to = field == 1 ? y + 1 : y - 1;
        // With an odd height the last row has no partner for field 1 and keeps its own content: at
        // height 5, row 4 would go to row 5.
        if (to < 0 || to >= channel.height) continue;
        std::memcpy(channel.data + size_t(to) * size_t(channel.bytesPerRow),
                    channel.data + size_t(y) * size_t(channel.bytesPerRow), size_t(channel.bytesPerRow));
        const ZTGBufferRow &from = channel.layerRows[y];
        ZTGBufferRow &row = channel.layerRows[to];
        if (!from.count) {
            emptyRow(row);
            continue;
        }
        // The list is resized before the copy so that it has room for from.count elements; plane
        // row and list must change together, or the layer index would no longer match the lists.
        resizeRow(row, from.count, channel.elementSize);
        std::memcpy(row.elements, from.elements, size_t(from.count) * size_t(channel.elementSize));
    }
}

// Frees the intermediate channels on every way out of readChannels, including exceptions thrown
// while scaling or cropping.
struct TemporaryArray {
    ZTGBufferArray array{};
    ~TemporaryArray() { FreeGBufferArrayZT(&array); }
};

bool readChannels(ZTClip *clip, long index, unsigned long wanted, ZTGBufferArray *out, long outWidth,
                  long outHeight, const ZTRectT<long> &rect) {
    if (rect.x <= -long(clip->width) || rect.y <= -long(clip->height) || rect.x >= outWidth || rect.y >= outHeight)
        return false;
    if (index >= clip->sourceFrames || !clip->format || !clip->format->readGBuffers) return false;
    const bool sequence = clip->frameCount >= 2 && !(zt::media::importProperties(clip->format) & ZTFP_OneFile);
    if (sequence && index < 0) return false;  // no file holds it
    zt::media::SequenceFrameFile file;
    if (sequence && !file.resolve(clip, int32_t(index))) return false;
    const long moduleIndex = sequence ? file.moduleIndex(int32_t(index)) : index;
    ZTFormatReadGBuffers read = clip->format->readGBuffers;
    // The rectangle is in output coordinates, after scaling. When it covers the whole output and
    // the size is the clip's own, the module reads straight into the caller's array.
    const bool crop = rect.x != 0 || rect.y != 0 || rect.width != outWidth || rect.height != outHeight;
    const bool resize = outWidth != clip->width || outHeight != clip->height;
    if (!crop && !resize) return read(clip, moduleIndex, wanted, out, clip->streamIndex) != 0;
    TemporaryArray first;
    if (!read(clip, moduleIndex, wanted, &first.array, clip->streamIndex)) return false;
    if (!crop) {
        scaleArray(first.array, *out, wanted, outWidth, outHeight);
        return true;
    }
    if (!resize) {
        cropArray(first.array, *out, wanted, rect);
        return true;
    }
    TemporaryArray second;
    scaleArray(first.array, second.array, wanted, outWidth, outHeight);
    // The unscaled channels are released before the crop allocates its results, which lowers peak
    // memory. The destructor frees the same array again later, so this call must leave it fit for
    // that.
    FreeGBufferArrayZT(&first.array);
    cropArray(second.array, *out, wanted, rect);
    return true;
}

}  // namespace

}  // namespace zt::gbuf

int GetGBuffersZT(ZTClip *clip, unsigned long mask, ZTGBufferArray *gbuffers, ZTTimeValue *time,
                  ZTTimeValue *duration, TagItem *tags) {
    using namespace zt::gbuf;
    if (!clip || !mask || !gbuffers) return 0;
    unsigned long wanted = mask & clip->gbufferChannels;
    const long outWidth = long(GetTagDataZT(ZTGB_Width, (unsigned long)(long(clip->width)), tags));
    const long outHeight = long(GetTagDataZT(ZTGB_Height, (unsigned long)(long(clip->height)), tags));
    ZTRectT<long> rect{0, 0, outWidth, outHeight};
    if (TagItem *t = FindTagItem(ZTGB_Rect, tags); t && t->data) rect = *reinterpret_cast<const ZTRectT<long> *>(t->data);
    if (outWidth <= 0 || outHeight <= 0 || rect.width <= 0 || rect.height <= 0) return 0;

    // Time counts from the clip's start: at 25 frames per second, 0.5 seconds in gives d = 12.5
    // and index 12.
    const double seconds = zt::media::TimeToSeconds(time) - zt::media::TimeToSeconds(&clip->startTime);
    const double d = seconds * clip->frameRate;
    const long index = floorTolerant(d);
    int field = 0;
    if (clip->fieldOrder) {
        const double period = clip->frameRate != 0 ? 1.0 / (2.0 * clip->frameRate) : 0.0;
        // A duration of about one field or less selects a single field. At 25 frames per second
        // the period is 0.02 seconds: a duration of 0.02 gives ratio 1 and one field, 0.04 gives 2
        // and the whole frame.
        if (period == 0 || zt::media::TimeToSeconds(duration) / period < 1.02) {
            // n counts half frames, even in a frame's first half. For d = 3.5, n is 7, so field
            // order 1 picks field 2; any other nonzero order picks field 1.
            const long n = floorTolerant(2 * d);
            const bool even = n % 2 == 0;
            field = even == (clip->fieldOrder == 1) ? 1 : 2;
        }
    }
    // Scaling and cropping need the index to find each pixel's layers, so it is read even when not
    // requested. It also counts as added when the caller asked but the clip does not list it,
    // since wanted is already masked.
    const bool addedIndex = !(wanted & GBM_LayerIndex);
    wanted |= GBM_LayerIndex;
    const int ok = guarded(0, [&] {
        if (!readChannels(clip, index, wanted, gbuffers, outWidth, outHeight, rect)) return 0;
        // The layer index goes through the same row copying as the other channels, which keeps its
        // entries in step with their lists.
        if (field)
            for (int c = 0; c < ZTGBufferChannelCount; ++c)
                if ((wanted & (1ul << c)) && gbuffers->channels[c]) keepField(*gbuffers->channels[c], field);
        return 1;
    });
    // Runs after success and failure alike, so a caller who did not get the index as a requested
    // channel finds its slot null.
    if (addedIndex) {
        FreeGBufferZT(gbuffers->channels[GBC_LayerIndex]);
        gbuffers->channels[GBC_LayerIndex] = nullptr;
    }
    return ok;
}

int GetGBuffersZT(ZTClip *clip, unsigned long mask, ZTGBufferArray *gbuffers, ZTTimeValue *time,
                  ZTTimeValue *duration, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, GetGBuffersZT(clip, mask, gbuffers, time, duration, zt_tags));
}
