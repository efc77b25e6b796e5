// Reading frames at time values: averaging, pulldown and field selection in
// front of the frame reader; per-frame data from the module.
#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "media/format_lookup.h"
#include "media/frame_averaging.h"
#include "media/frame_reader.h"
#include "media/pulldown.h"
#include "media/time_conversions.h"

using namespace zt::media;

// The checks run in a fixed order: high-precision bitmaps, averaging, skipped frames, pulldown,
// then a plain read with an optional field filter. A null time stands for value 0 and a null
// duration for value 1, both at the clip's frame rate.
int GetFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, TagItem *tags) {
    if (!clip || !(clip->flags & ZTCF_InIO) || !bitmap) return 0;
    const ZTTimeValue at = time ? *time : ZTTimeValue{0.0, clip->frameRate};
    const ZTTimeValue span = duration ? *duration : ZTTimeValue{1.0, clip->frameRate};
    const FrameGeometry geometry = geometryFromTags(bitmap, tags);
    // High-precision frames are read whole as stored: no averaging, pulldown or fields.
    if (isHighPrecision(bitmap)) {
        if ((clip->flags & ZTCF_Averaged) || clip->pulldown) return 0;
        const int32_t index = TimeToFrameIndex(&at, clip);
        clip->lastFrame = index;
        return readFrame(clip, index, bitmap, 0, geometry);
    }

    if (clip->flags & ZTCF_Averaged)
        return averageFrames(clip, bitmap, at, span, geometry, clip->fieldOrder != 0 && clip->pulldown == 0);

    const int32_t index = TimeToFrameIndex(&at, clip);
    clip->lastFrame = index;
    // A skipped frame reports success and leaves the bitmap as it was, though lastFrame has
    // already moved. The range test comes first because the index may lie outside the clip.
    if (clip->frameSkip && index >= 0 && index < clip->frameCount && clip->frameSkip[index]) return 1;

    if (clip->pulldown)
        return readFilmFrame(clip, index, bitmap, ReadInterpretAlpha, geometry.x, geometry.y, geometry.width,
                             geometry.height);
    int mode = ReadInterpretAlpha;
    if (clip->fieldOrder) {
        const double fieldPeriod = clip->frameRate != 0.0 ? 1.0 / (2.0 * clip->frameRate) : 0.0;
        // At 25 frames per second a field lasts 0.02 s, so a span under 0.0204 s gets a single
        // field and one of 0.04 s the whole frame. A frame rate of zero also takes the field path.
        if (fieldPeriod <= 0.0 || TimeToSeconds(&span) < 1.02 * fieldPeriod) {
            bool evenField = (TimeToFieldIndex(&at, clip) & 1) == 0;
            // With fieldOrder 1, field 6 keeps the even rows and field 7 the odd ones; another
            // non-zero order swaps them.
            bool keepEven = evenField == (clip->fieldOrder == 1);
            mode |= keepEven ? ReadKeepEven : ReadKeepOdd;
        }
    }
    return readFrame(clip, index, bitmap, mode, geometry);
}

int GetFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, GetFrameZT(clip, bitmap, time, duration, zt_tags));
}

int GetFrameDataZT(ZTClip *clip, ZTTimeValue *time, unsigned long kind, void *buffer, long size) {
    if (!clip || !(clip->flags & ZTCF_InIO) || !(kind & clip->frameDataKinds) || !clip->format ||
        !clip->format->readFrameData)
        return 0;
    const ZTTimeValue at = time ? *time : ZTTimeValue{0.0, clip->frameRate};
    const int32_t index = TimeToFrameIndex(&at, clip);
    // The index addresses source frames directly; the run list is not consulted here.
    if (index < 0 || index >= clip->sourceFrames) return 0;
    SequenceFrameFile file;
    if (!file.resolve(clip, index)) return 0;
    // `file` has to outlive this call, since its destructor puts the clip's own fileSpec back.
    return clip->format->readFrameData(clip, file.moduleIndex(index), kind, buffer, size);
}
