/*
 * Blends the frames that a span of time covers into one bitmap, each weighted by its share of the
 * span. averageFrames turns the times into frame positions, reads the frames one by one into a
 * scratch bitmap, and has Accumulator sum the weighted bytes. The result is stored after the last
 * frame, either from whole frames or with separate weights for the two fields.
 */
#include "media/frame_averaging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/pulldown.h"
#include "media/time_conversions.h"

namespace zt::media {

namespace {

// A 16.16 weight word: trunc(weight x 65536).
uint32_t weightWord(double weight) { return weight <= 0 ? 0 : uint32_t(weight * 65536.0); }

// Clips with pulldown go through the film reader; the alpha mode and geometry are the same on both
// ways.
int readWhole(ZTClip *clip, int32_t index, ZTBitmap *bitmap, const FrameGeometry &g) {
    if (clip->pulldown) return readFilmFrame(clip, index, bitmap, ReadInterpretAlpha, g.x, g.y, g.width, g.height);
    return readFrame(clip, index, bitmap, ReadInterpretAlpha, g);
}

// Sums of weighted bytes, one per byte of the bitmap.
class Accumulator {
public:
    // Sized from the destination. Frames added later must have the same row length and byte count,
    // since both are walked with these values.
    explicit Accumulator(const ZTBitmap *b) : sums_(b->byteSize, 0), width_(size_t(b->bytesPerRow)) {}

    void addFrame(const ZTBitmap *frame, uint32_t word) {
        const uint8_t *p = frame->pixels + frame->firstRowOffset;
        // The product is cut, not rounded: a byte of 200 at half weight (32768) adds 100. Even 255
        // at full weight fits in 32 bits.
        for (size_t i = 0; i < sums_.size(); ++i) sums_[i] += (uint32_t(p[i]) * word) >> 16;
    }

    // Each row takes its own field's value with `own` and the other field's,
    // interpolated from the rows above and below, with `other`.
    void addFields(const ZTBitmap *frame, int firstFieldParity, uint32_t firstWord, uint32_t secondWord) {
        const uint8_t *p = frame->pixels + frame->firstRowOffset;
        const int rows = frame->height;
        for (int y = 0; y < rows; ++y) {
            bool first = (y & 1) == firstFieldParity;
            uint32_t own = first ? firstWord : secondWord, other = first ? secondWord : firstWord;
            const uint8_t *row = p + size_t(y) * width_;
            const uint8_t *above = y > 0 ? row - width_ : nullptr;
            const uint8_t *below = y + 1 < rows ? row + width_ : nullptr;
            uint32_t *sum = sums_.data() + size_t(y) * width_;
            for (size_t i = 0; i < width_; ++i) {
                // The top and bottom rows have one neighbour and use it alone, and a single row
                // uses itself. Neighbours of 100 and 103 give 101.
                uint32_t neighbour = above && below ? (uint32_t(above[i]) + below[i]) >> 1
                                     : above        ? above[i]
                                     : below        ? below[i]
                                                    : row[i];
                sum[i] += ((uint32_t(row[i]) * own) >> 16) + ((neighbour * other) >> 16);
            }
        }
    }

    void store(ZTBitmap *bitmap) const {
        uint8_t *p = bitmap->pixels + bitmap->firstRowOffset;
        for (size_t i = 0; i < sums_.size(); ++i) p[i] = uint8_t(std::min<uint32_t>(sums_[i], 255));
    }

private:
    std::vector<uint32_t> sums_;
    size_t width_;
};

// The overlap of [a, b] with [c, d].
double overlap(double a, double b, double c, double d) { return std::max(0.0, std::min(b, d) - std::max(a, c)); }

}  // namespace

int averageFrames(ZTClip *clip, ZTBitmap *bitmap, const ZTTimeValue &time, const ZTTimeValue &duration,
                  const FrameGeometry &g, bool byFields) {
    const double start = TimeToSeconds(&clip->startTime);
    double s = (TimeToSeconds(&time) - start) * clip->frameRate;
    double e = (TimeToSeconds(&time) + TimeToSeconds(&duration) - start) * clip->frameRate;
    s = std::max(s, 0.0);
    e = std::min(e, double(clip->frameCount));
    // Written as a negation so that an undefined span fails too. Spans under a twentieth of a
    // frame, including those outside the clip, give the fill colour and return 0.
    if (!(e - s >= 0.05)) {
        FillBitmapZT(bitmap, clip->fillColour);
        return 0;
    }
    const int32_t a = int32_t(s), b = int32_t(e);
    // Scales the weights to a total of about 1. From s = 1.25 to e = 3.5, frames 1, 2 and 3 count
    // 0.75, 1 and 0.5 of 2.25: about 0.333, 0.444 and 0.222.
    const double k = 1.0 / (e - s);

    ZTBitmap *frame = AllocBitmapZT(bitmap->width, bitmap->height, 32);
    if (!frame) return 0;
    Accumulator sums(bitmap);
    // Parity 1 puts the first field on the odd rows.
    const int firstParity = clip->fieldOrder == 2 ? 1 : 0;
    int result = 1;
    for (int32_t f = a; f <= b; ++f) {
        double whole, firstField, secondField;
        if (f == a) {
            // The smaller end point covers a span that begins and ends inside one frame. The
            // fields take the halves 0 to 0.5 and 0.5 to 1 of the frame, so a start at 0.25 leaves
            // them 0.25 and 0.5.
            whole = (std::min(e, double(a) + 1) - s) * k;
            firstField = overlap(s - a, std::min(1.0, e - a), 0.0, 0.5) * k;
            secondField = overlap(s - a, std::min(1.0, e - a), 0.5, 1.0) * k;
        } else if (f < b) {
            whole = k;
            firstField = secondField = 0.5 * k;
        } else {
            whole = (e - b) * k;
            // When the span ends exactly on a frame boundary, b names the frame after it with
            // weight 0. Stopping here avoids reading that frame, which at the clip's end would not
            // exist.
            if (whole <= 0.01) break;
            firstField = std::min(e - b, 0.5) * k;
            secondField = std::max(e - b - 0.5, 0.0) * k;
        }
        // A failed read makes the final result 0, but the remaining frames are still processed and
        // the bitmap is still stored.
        if (!readWhole(clip, f, frame, g)) result = 0;
        if (byFields)
            sums.addFields(frame, firstParity, weightWord(firstField), weightWord(secondField));
        else
            sums.addFrame(frame, weightWord(whole));
    }
    sums.store(bitmap);
    FreeBitmapZT(frame);
    return result;
}

}  // namespace zt::media
