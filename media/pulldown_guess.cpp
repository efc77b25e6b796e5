// Detecting 3:2 pulldown from the combing of a clip's frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "media/clip_reading_hold.h"
#include "media/frame_reader.h"
#include "media/pulldown.h"

namespace zt::media {

namespace {

constexpr int Window = 20;
// Bit i set means the frame at window place i mod 5 should be combed. Each mask marks two cyclic
// neighbours, one place earlier than the mask before: 0x18 is places 3 and 4, 0x11 is 4 and 0.
constexpr unsigned CadenceMasks[5] = {0x18, 0x0C, 0x06, 0x03, 0x11};

const uint8_t *rowOf(const ZTBitmap *b, int y) {
    return b->pixels + b->firstRowOffset + size_t(y) * size_t(b->bytesPerRow);
}

// How strongly the frame's two fields differ: the mean absolute colour
// difference over the row pairs (0, 1), (2, 3), ...
double combValue(const ZTBitmap *frame) {
    uint64_t sum = 0;
    for (int y = 0; y + 1 < frame->height; y += 2) {
        const uint8_t *upper = rowOf(frame, y), *lower = rowOf(frame, y + 1);
        for (int x = 0; x < frame->width; ++x)
            for (int c = 1; c < 4; ++c) sum += uint64_t(std::abs(int(lower[4 * x + c]) - int(upper[4 * x + c])));
    }
    // The pairs number half the rows but the divisor takes the full height, so fields 10 levels
    // apart throughout give 5. The 0.5 threshold in examine is on this scale.
    return double(sum) / (double(frame->height) * frame->width * 3);
}

// Sum of absolute colour differences over the rows of one parity.
uint64_t fieldDifference(const ZTBitmap *a, const ZTBitmap *b, int parity) {
    uint64_t sum = 0;
    for (int y = parity; y < a->height; y += 2) {
        const uint8_t *p = rowOf(a, y), *q = rowOf(b, y);
        for (int x = 0; x < a->width; ++x)
            for (int c = 1; c < 4; ++c) sum += uint64_t(std::abs(int(p[4 * x + c]) - int(q[4 * x + c])));
    }
    return sum;
}

struct Finding {
    int phase = 0;
    int fieldOrder = 0;
};

class Guesser {
public:
    Guesser(ZTClip *clip, ZTBitmap *frame) : clip_(clip), frame_(frame) {
        whole_.width = clip->width;
        whole_.height = clip->height;
    }

    bool read(int32_t index, ZTBitmap *into) { return readFrame(clip_, index, into, ReadInterpretAlpha, whole_) != 0; }

    // Measures combing over a window of frames, picks the cadence mask that fits best, then
    // derives phase and field order. *found is written only on success.
    bool examine(int32_t start, int count, Finding *found) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) {
            if (!read(start + i, frame_)) return false;
            values.push_back(combValue(frame_));
        }
        if (values.empty()) return false;
        double mean = 0;
        for (double v : values) mean += v;
        mean /= double(values.size());
        auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
        // Without a clear spread on both sides of the mean, the frames are too alike in combing
        // for the mean to separate them.
        if (std::fabs(*smallest - mean) <= 0.5 || std::fabs(*largest - mean) <= 0.5) return false;

        int best = -1, bestMatches = -1;
        for (int m = 0; m < 5; ++m) {
            int matches = 0;
            for (size_t i = 0; i < values.size(); ++i) {
                bool combed = (CadenceMasks[m] >> (i % 5)) & 1;
                if ((combed && values[i] > mean) || (!combed && values[i] < mean)) ++matches;
            }
            if (matches > bestMatches) best = m, bestMatches = matches;
        }
        // More than 70 percent must fit: a window of 20 frames needs at least 15 matches.
        if (bestMatches <= int(values.size()) * 7 / 10) return false;

        // The mask is relative to the window, the phase to the clip's frame 0, so the start is
        // taken out and the result wrapped into 1 to 5: best 0 at start 52 gives -1, then 4.
        int phase = best + 1 - int(start % 5);
        if (phase < 1) phase += 5;
        // The most combed frame at the winning cadence place tells the field order.
        int32_t f = -1;
        double most = -1;
        // Starts at the first frame of the combed pair: best 0 gives place 3, best 4 gives place
        // 4. Place 0 is skipped, as frame 0 of the clip has no predecessor to compare with.
        for (int i = ((3 - best) % 5 + 5) % 5; i < int(values.size()); i += 5) {
            if (i == 0) continue;
            if (values[size_t(i)] > most) most = values[size_t(i)], f = start + i;
        }
        found->phase = phase;
        // Order 1 stands when no frame qualifies or a comparison frame cannot be had; the phase
        // still counts as found.
        found->fieldOrder = 1;
        if (f > 0) {
            ZTBitmap *previous = AllocBitmapZT(clip_->width, clip_->height, 32);
            if (previous && read(f, frame_) && read(f - 1, previous)) {
                // The first combed frame repeats one field of its predecessor, the one that comes
                // first, so the parity that changed less decides: odd 200 against even 9000 gives
                // order 2.
                uint64_t even = fieldDifference(frame_, previous, 0), odd = fieldDifference(frame_, previous, 1);
                found->fieldOrder = odd <= even ? 2 : 1;
            }
            FreeBitmapZT(previous);
        }
        return true;
    }

private:
    ZTClip *clip_;
    ZTBitmap *frame_;
    FrameGeometry whole_;
};

}  // namespace

}  // namespace zt::media

int GuessPullDownZT(ZTClip *clip) {
    using namespace zt::media;
    if (!clip || clip->width <= 0 || clip->height <= 0) return 0;
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    if (!frame) return 0;
    zt::media::ClipReadingHold hold(clip);
    if (!hold.ready()) {
        FreeBitmapZT(frame);
        return 0;
    }
    // The frames must be judged without a cadence, so these settings are saved and neutralised;
    // every path below has to put them back or replace them.
    const int32_t pulldown = clip->pulldown, fieldOrder = clip->fieldOrder;
    const uint32_t flags = clip->flags;
    const double frameRate = clip->frameRate, fileRate = clip->fileRate;
    clip->frameRate = clip->fileRate = clip->openRate;
    clip->flags &= ~uint32_t(ZTCF_Averaged);
    clip->pulldown = 0;
    clip->fieldOrder = 0;

    Guesser guesser(clip, frame);
    Finding found;
    const int32_t frames = clip->sourceFrames;
    bool ok = guesser.examine(0, std::min(Window, frames), &found);
    // Later windows are tried only if the earlier ones fail. At 40 frames the middle window covers
    // 20 to 39, so it neither overlaps the first nor runs past the end.
    if (!ok && frames > 39) ok = guesser.examine(frames / 2, Window, &found);
    if (!ok && frames > 59) ok = guesser.examine(frames - Window, Window, &found);

    hold.release();
    // The saved flags come back; open state and a settled alpha are as they now stand.
    const uint32_t kept = ZTCF_Open | ZTCF_InIO | ZTCF_AlphaSettled;
    clip->flags = (flags & ~kept) | (clip->flags & kept);
    clip->frameRate = frameRate;
    clip->fileRate = fileRate;
    FreeBitmapZT(frame);
    if (!ok) {
        clip->pulldown = pulldown;
        clip->fieldOrder = fieldOrder;
        return 0;
    }
    // On success the old pulldown is not restored: the option call receives the new phase while
    // clip->pulldown is still 0.
    clip->fieldOrder = found.fieldOrder;
    SetClipOptionsZT(clip, ZTCO_PullDown, (unsigned long)found.phase, TagDone);
    return 1;
}
