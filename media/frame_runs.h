// The frame run list: which stored or scratch frame each presented frame shows.
// Runs are (start, count) pairs; a start of 0 or more shows stored frames
// start, start + 1, ...; a negative start shows scratch frames start, start - 1, ...
#ifndef ZT_MEDIA_FRAME_RUNS_H
#define ZT_MEDIA_FRAME_RUNS_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

constexpr int32_t RunGrowth = 32;

// The frames the run list covers: the presented frames, or under pulldown the
// stored frames (film frames are made of them, so the runs map stored frames).
int32_t runCoverage(const ZTClip *clip);
// The stored (0 or more) or scratch (negative) frame that presented frame
// `index` shows; `index` itself without a run list. `found` is false for an
// index the runs do not cover.
int32_t lookupFrame(const ZTClip *clip, int32_t index, bool *found = nullptr);
// Makes the run list (one run over the source frames) when it is missing.
bool ensureRuns(ZTClip *clip);
// Makes presented frame `index` show scratch frame `number`.
bool setFrameToScratch(ZTClip *clip, int32_t index, int32_t number);
// Inserts a one-frame run of scratch frame `number` before or after `index`.
bool insertScratchFrame(ZTClip *clip, int32_t index, int32_t number, bool after);
// Removes presented frame `index`.
bool deletePresentedFrame(ZTClip *clip, int32_t index);
// Merges runs that continue one another and gives back spare room.
void compactRuns(ZTClip *clip);
// The frame index of a time for frame editing: trunc(seconds x frameRate + 1e-7)
// counted from the clip's start time.
int32_t editIndex(const ZTClip *clip, const ZTTimeValue *time);

}  // namespace zt::media

#endif
