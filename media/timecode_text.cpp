// Timecode and frame numbers as text, and back.
#include <algorithm>
#include <cstring>

#include "media/time_conversions.h"

namespace {

using zt::media::isDropFrameRate;
using zt::media::roundNearest;
using zt::media::truncateTolerant;

constexpr int MaxRunDigits = 200;
// Bounds the place value so that a long digit run cannot overflow the 64-bit sum.
constexpr long long RunValueCap = 1000000000000000LL;  // far beyond any 32-bit count

// Keeps the last two digits only, and expects a value that is not negative.
void writeTwoDigits(char *at, int64_t value) {
    at[0] = char('0' + (value / 10) % 10);
    at[1] = char('0' + value % 10);
}

// Drop-frame labels skip ;00 and ;01 at the start of every minute but each tenth.
int64_t dropFrameLabels(int64_t frames) {
    // Turns a count of real frames into the label count that 30-per-second arithmetic can split.
    // Frame 1800 becomes 1802, shown as 00;01;00;02, and frame 17982 becomes 18000, exactly ten
    // minutes.
    if (frames < 1800) return frames;
    int minute = 0;
    int64_t rest = frames;
    do {
        if (++minute == 10)
            minute = 0;
        else {
            frames += 2;
            // The skipped labels use up part of the next minute too, so the remainder grows with
            // the total.
            rest += 2;
        }
        rest -= 1800;
    } while (rest >= 1800);
    return frames;
}

}  // namespace

// Timecode fills eleven characters and a terminator, so `text` needs at least 12 bytes. Frame
// units write a plain number, or "-" when the rate is not positive.
void TimecodeToStringZT(char *text, ZTTimeValue *time, ZTTimeUnits units, int zeroBased) {
    if (!text) return;
    double value = time ? time->value : 0.0, rate = time ? time->rate : 0.0;
    if (units == ZTUnitsFrames || units == ZTUnitsFrameNumbers) {
        if (!(rate > 0)) {
            std::strcpy(text, "-");
            return;
        }
        ItoStr(units == ZTUnitsFrameNumbers && !zeroBased ? value + 1.0 : value, text);
        return;
    }
    int64_t frames = truncateTolerant(value);
    int64_t nominal = roundNearest(rate);
    bool drop = isDropFrameRate(rate);
    char separator = drop ? ';' : ':';
    text[2] = text[5] = text[8] = separator;
    text[11] = 0;
    if (drop) frames = dropFrameLabels(frames);
    // A rate that rounds to 0 frames per second (below 0.5) has no frames field to count in.
    if (!(rate > 0) || nominal < 1 || frames < 0) {
        // The separators are already in place, so an unusable rate or a negative time still gives
        // a full-width field of dashes.
        for (int at : {0, 1, 3, 4, 6, 7, 9, 10}) text[at] = '-';
        return;
    }
    // Hours wrap at 60 like the other fields, so hour 60 shows as 00.
    writeTwoDigits(text + 0, (frames / (3600 * nominal)) % 60);
    writeTwoDigits(text + 3, (frames / (60 * nominal)) % 60);
    writeTwoDigits(text + 6, (frames / nominal) % 60);
    writeTwoDigits(text + 9, frames % nominal);
}

// Reads from the right, so the last digit run is frames, then seconds, minutes and hours, and
// short forms need no leading fields. Any character that is not a digit separates, a minus sign
// included.
long StringToTimecodeZT(const char *text, double rate, ZTTimeUnits units, int zeroBased) {
    int64_t nominal = roundNearest(rate);
    bool drop = isDropFrameRate(rate);
    double sum = 0;
    bool timecode = false;
    int field = 0;
    long long run = 0, scale = 1;
    int digits = 0;

    auto closeRun = [&] {
        if (digits) {
            double v = double(run);
            switch (field) {
            case 0: sum += v; break;
            case 1: sum += v * double(nominal); break;
            case 2:
                sum += v * double(nominal) * 60;
                // Takes back two labels for each minute but every tenth: 12 minutes give 1 - 12 =
                // -11, thus 22 frames less.
                if (drop) sum += 2.0 * double(run / 10 - run);
                break;
            case 3:
                sum += v * double(nominal) * 3600;
                // An hour has 54 minutes that skip two labels, hence 108.
                if (drop) sum -= 108.0 * v;
                break;
            default: break;
            }
            if (field >= 1 && field <= 3) timecode = true;
        }
        // An empty run still moves to the next field, so "1::5" reads as one minute and five
        // frames.
        ++field;
        run = 0;
        scale = 1;
        digits = 0;
    };

    size_t length = text ? std::strlen(text) : 0;
    for (size_t i = length; i-- > 0;) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (digits < MaxRunDigits) {
                if (scale <= RunValueCap) run = std::min(run + (c - '0') * scale, RunValueCap);
                if (scale <= RunValueCap) scale *= 10;
                ++digits;
            }
            // The leftmost run has no separator before it and must be closed here.
            if (i == 0) closeRun();
        } else {
            closeRun();
        }
    }
    // Only a plain frame number is one-based: "5" gives 4, but "0:05" counts as timecode and stays
    // 5.
    if (units == ZTUnitsFrameNumbers && !timecode && !zeroBased) sum -= 1;
    sum = std::clamp(sum, -2147483648.0, 2147483647.0);
    return long(int32_t(sum));
}
