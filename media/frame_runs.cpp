// The frame run list and the frame insertions and deletions built on it.
#include "media/frame_runs.h"

#include <cmath>
#include <cstring>

#include "files/system_errors.h"
#include "media/time_conversions.h"

namespace zt::media {

namespace {

struct RunPosition {
    int32_t run;     // index of the run holding the frame
    int32_t offset;  // the frame's place inside it
};

// The run that holds presented frame `index`, walking no further than frameCount.
bool findRun(const ZTClip *clip, int32_t index, RunPosition *at) {
    if (!clip->runs || index < 0) return false;
    // Counts the presented frames ahead of run `r`, in 64 bits so that the sum with a run's count
    // cannot overflow. With runs (0, 10), (-1, 1), (10, 5), index 12 meets `before` = 11 at the
    // third run and gets offset 1, which is stored frame 11.
    int64_t before = 0;
    for (int32_t r = 0; r < clip->runCount; ++r) {
        int32_t count = clip->runs[2 * r + 1];
        if (index < before + count) {
            *at = {r, int32_t(index - before)};
            return true;
        }
        before += count;
        // Later runs that begin at or past the coverage are not searched.
        if (before >= runCoverage(clip)) break;
    }
    return false;
}

// The frame `offset` places into a run from its start, in the run's direction.
int32_t frameInRun(int32_t start, int32_t offset) { return start >= 0 ? start + offset : start - offset; }

// Grows the list in steps of RunGrowth pairs: from a capacity of 32, a need of 70 leads to 96. The
// array may be replaced, so pointers into clip->runs do not survive this call. On failure the old
// list stays intact and the error is set.
bool reserveRuns(ZTClip *clip, int32_t needed) {
    if (needed <= clip->runCapacity) return true;
    int32_t capacity = clip->runCapacity + RunGrowth;
    while (capacity < needed) capacity += RunGrowth;
    auto *runs = static_cast<int32_t *>(AllocMemoryZT(sizeof(int32_t) * 2 * size_t(capacity), ZTMEM_Clear));
    if (!runs) {
        files::setError(ZTERR_General);
        return false;
    }
    if (clip->runs) std::memcpy(runs, clip->runs, sizeof(int32_t) * 2 * size_t(clip->runCount));
    FreeMemoryZT(clip->runs);
    clip->runs = runs;
    clip->runCapacity = capacity;
    return true;
}

// Opens `count` places at run `at`, moving the runs from there on up.
bool openRuns(ZTClip *clip, int32_t at, int32_t count) {
    if (!reserveRuns(clip, clip->runCount + count)) return false;
    // The ranges can overlap, hence memmove. With five runs, opening two places at 3 moves runs 3
    // and 4 to 5 and 6. The opened places keep stale values until the caller sets them.
    std::memmove(clip->runs + 2 * (at + count), clip->runs + 2 * at,
                 sizeof(int32_t) * 2 * size_t(clip->runCount - at));
    clip->runCount += count;
    return true;
}

// `at` must be an existing run. The capacity stays as it is; compactRuns decides about giving
// memory back.
void closeRun(ZTClip *clip, int32_t at) {
    std::memmove(clip->runs + 2 * at, clip->runs + 2 * (at + 1),
                 sizeof(int32_t) * 2 * size_t(clip->runCount - at - 1));
    --clip->runCount;
}

void setRun(ZTClip *clip, int32_t at, int32_t start, int32_t count) {
    clip->runs[2 * at] = start;
    clip->runs[2 * at + 1] = count;
}

}  // namespace

int32_t runCoverage(const ZTClip *clip) { return clip->pulldown ? clip->sourceFrames : clip->frameCount; }

int32_t lookupFrame(const ZTClip *clip, int32_t index, bool *found) {
    if (found) *found = true;
    if (!clip->runs) return index;
    RunPosition at;
    // An uncovered index comes back unchanged, so only `found` tells it apart from a stored frame
    // of the same number.
    if (!findRun(clip, index, &at)) {
        if (found) *found = false;
        return index;
    }
    return frameInRun(clip->runs[2 * at.run], at.offset);
}

bool ensureRuns(ZTClip *clip) {
    if (clip->runs) return true;
    clip->runCapacity = clip->runCount = 0;
    if (!reserveRuns(clip, RunGrowth)) return false;
    clip->runCount = 1;
    setRun(clip, 0, 0, clip->sourceFrames > 0 ? clip->sourceFrames : 0);
    // The single run covers exactly the frames the list maps.
    const int32_t coverage = runCoverage(clip);
    // With 100 source frames but a frameCount of 80, the run becomes (0, 80). Under pulldown the
    // coverage is the source count itself, so nothing is trimmed.
    if (coverage < clip->runs[1]) clip->runs[1] = coverage > 0 ? coverage : 0;
    return true;
}

// Splits the run around the frame and leaves frameCount alone. In run (10, 5), replacing offset 2
// by -4 gives (10, 2), (-4, 1), (13, 2). If no room can be made, the list keeps its old contents.
bool setFrameToScratch(ZTClip *clip, int32_t index, int32_t number) {
    if (!ensureRuns(clip)) return false;
    RunPosition at;
    if (!findRun(clip, index, &at)) return false;
    // Copied before openRuns, which can move the entries or replace the whole array.
    int32_t start = clip->runs[2 * at.run], count = clip->runs[2 * at.run + 1];
    if (count == 1) {
        clip->runs[2 * at.run] = number;
    } else if (at.offset == 0) {
        if (!openRuns(clip, at.run, 1)) return false;
        setRun(clip, at.run, number, 1);
        setRun(clip, at.run + 1, frameInRun(start, 1), count - 1);
    } else if (at.offset == count - 1) {
        if (!openRuns(clip, at.run + 1, 1)) return false;
        setRun(clip, at.run, start, count - 1);
        setRun(clip, at.run + 1, number, 1);
    } else {
        if (!openRuns(clip, at.run + 1, 2)) return false;
        setRun(clip, at.run, start, at.offset);
        setRun(clip, at.run + 1, number, 1);
        setRun(clip, at.run + 2, frameInRun(start, at.offset + 1), count - at.offset - 1);
    }
    // The new frame may continue a neighbour: -4 right after a run that ends in -3 joins that run.
    compactRuns(clip);
    return true;
}

bool insertScratchFrame(ZTClip *clip, int32_t index, int32_t number, bool after) {
    if (!ensureRuns(clip)) return false;
    RunPosition at;
    if (!findRun(clip, index, &at)) return false;
    int32_t start = clip->runs[2 * at.run], count = clip->runs[2 * at.run + 1];
    // At a run's outer edge the new run fits beside it and no split is needed.
    if (!after && at.offset == 0) {
        if (!openRuns(clip, at.run, 1)) return false;
        setRun(clip, at.run, number, 1);
    } else if (after && at.offset == count - 1) {
        if (!openRuns(clip, at.run + 1, 1)) return false;
        setRun(clip, at.run + 1, number, 1);
    } else {
        // Split the run where the new frame goes.
        int32_t split = after ? at.offset + 1 : at.offset;
        // The edge cases are handled above, so `split` lies between 1 and count - 1 and neither
        // part is empty. Inserting -1 before index 4 of (0, 10) gives (0, 4), (-1, 1), (4, 6).
        if (!openRuns(clip, at.run + 1, 2)) return false;
        setRun(clip, at.run, start, split);
        setRun(clip, at.run + 1, number, 1);
        setRun(clip, at.run + 2, frameInRun(start, split), count - split);
    }
    // Raised only after the runs have changed, so the list and frameCount stay in step when an
    // allocation fails.
    ++clip->frameCount;
    return true;
}

bool deletePresentedFrame(ZTClip *clip, int32_t index) {
    if (!ensureRuns(clip)) return false;
    RunPosition at;
    if (!findRun(clip, index, &at)) return false;
    int32_t start = clip->runs[2 * at.run], count = clip->runs[2 * at.run + 1];
    if (count == 1) {
        // Deleting the last remaining frame leaves an empty list, not a missing one, so ensureRuns
        // does not rebuild it and lookups find nothing.
        closeRun(clip, at.run);
    } else if (at.offset == 0) {
        setRun(clip, at.run, frameInRun(start, 1), count - 1);
    } else if (at.offset == count - 1) {
        setRun(clip, at.run, start, count - 1);
    } else {
        // Removing a frame from the middle needs one more run: deleting index 4 of (0, 10) leaves
        // (0, 4), (5, 5). Only the mapping changes; the stored frame is not touched.
        if (!openRuns(clip, at.run + 1, 1)) return false;
        setRun(clip, at.run, start, at.offset);
        setRun(clip, at.run + 1, frameInRun(start, at.offset + 1), count - at.offset - 1);
    }
    --clip->frameCount;
    compactRuns(clip);
    return true;
}

void compactRuns(ZTClip *clip) {
    if (!clip->runs || clip->runCount == 0) return;
    int32_t kept = 0;
    // Compacts in place. `kept` is always behind `r`, so writing a kept run cannot overwrite one
    // that is still to be read.
    for (int32_t r = 1; r < clip->runCount; ++r) {
        int32_t start = clip->runs[2 * kept], count = clip->runs[2 * kept + 1];
        int32_t next = clip->runs[2 * r], nextCount = clip->runs[2 * r + 1];
        bool sameKind = (start >= 0) == (next >= 0);
        // Stored runs (0, 4), (4, 6) merge into (0, 10), and scratch runs (-1, 2), (-3, 1) into
        // (-1, 3).
        if (sameKind && next == frameInRun(start, count)) {
            clip->runs[2 * kept + 1] = count + nextCount;
        } else {
            ++kept;
            setRun(clip, kept, next, nextCount);
        }
    }
    clip->runCount = kept + 1;
    // Shrinks only when more than RunGrowth places are spare, so small edits do not reallocate
    // each time. A capacity of 96 with 40 runs shrinks to 40.
    if (clip->runCapacity - clip->runCount > RunGrowth) {
        auto *runs = static_cast<int32_t *>(AllocMemoryZT(sizeof(int32_t) * 2 * size_t(clip->runCount), 0));
        if (!runs) return;  // the larger array serves as well
        std::memcpy(runs, clip->runs, sizeof(int32_t) * 2 * size_t(clip->runCount));
        FreeMemoryZT(clip->runs);
        clip->runs = runs;
        clip->runCapacity = clip->runCount;
    }
}

int32_t editIndex(const ZTClip *clip, const ZTTimeValue *time) {
    ZTTimeValue zero{0.0, clip->frameRate};
    double seconds = TimeToSeconds(time ? time : &zero) - TimeToSeconds(&clip->startTime);
    // The small addition makes up for rounding: 0.29 s at 100 frames per second computes to just
    // under 29 and would otherwise truncate to 28.
    double d = seconds * clip->frameRate + 1e-7;
    // Written as a negated test so that NaN is caught too; it yields INT32_MIN, which range checks
    // reject as negative.
    if (!(d > -2147483648.0 && d < 2147483647.0)) return d > 0 ? INT32_MAX : INT32_MIN;
    // Truncation goes towards zero, so a time less than one frame before the start still gives
    // index 0.
    return int32_t(std::trunc(d));
}

}  // namespace zt::media

namespace {

using namespace zt::media;

// Under pulldown the presented frames are film frames made of stored ones:
// frames are inserted and deleted only in clips read frame for frame.
int insertFrame(ZTClip *clip, ZTTimeValue *time, bool after) {
    if (!clip || clip->pulldown) return 0;
    int32_t index = editIndex(clip, time);
    if (index < 0 || index >= clip->frameCount) return 0;
    if (clip->lastTempFrame >= 999999) return 0;  // scratch names end there
    // Scratch frames are numbered downwards from -1: with lastTempFrame at 4 the new frame is -5
    // and lastTempFrame becomes 5.
    int32_t number = -(clip->lastTempFrame + 1);
    if (!insertScratchFrame(clip, index, number, after)) return 0;
    // Advanced only after the insertion, so a failed one uses up no number. No pixels are written
    // here; ModifyFrameZT later finds the negative number through the run list and writes under
    // it.
    clip->lastTempFrame = -number;
    return 1;
}

}  // namespace

int InsertFrameBeforeZT(ZTClip *clip, ZTTimeValue *time) { return insertFrame(clip, time, false); }

int InsertFrameAfterZT(ZTClip *clip, ZTTimeValue *time) { return insertFrame(clip, time, true); }

int DeleteFrameZT(ZTClip *clip, ZTTimeValue *time) {
    if (!clip || clip->pulldown) return 0;
    int32_t index = editIndex(clip, time);
    if (index < 0 || index >= clip->frameCount) return 0;
    // lastTempFrame is not lowered, so the number of a deleted scratch frame is not handed out
    // again.
    return deletePresentedFrame(clip, index) ? 1 : 0;
}
