// Time values: timecode text both ways, frame numbers, and the clip conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/time_conversions.h"
#include "zt_media.h"

namespace {

std::string format(double value, double rate, ZTTimeUnits units = ZTUnitsTimecode, int zeroBased = 0) {
    char text[32];
    // The filler has no zero byte, so the text ends in the right place only if the library writes
    // its own terminator.
    std::memset(text, '#', sizeof text);
    ZTTimeValue time{value, rate};
    TimecodeToStringZT(text, &time, units, zeroBased);
    return text;
}

long parse(const char *text, double rate, ZTTimeUnits units = ZTUnitsTimecode, int zeroBased = 0) {
    return StringToTimecodeZT(text, rate, units, zeroBased);
}

TEST(Timecode, FormatsAndParsesBack) {
    struct {
        double value, rate;
        const char *text;
    } rows[] = {
        {1511, 25, "00:01:00:11"},     {90061, 25, "01:00:02:11"},     {0, 25, "00:00:00:00"},
        {1799, 29.97, "00;00;59;29"},  {1800, 29.97, "00;01;00;02"},   {17982, 29.97, "00;10;00;00"},
        {1800, 30, "00:01:00:00"},     {107892, 29.97, "01;00;00;00"}, {1799.9999999, 25, "00:01:12:00"},
        {24, 24, "00:00:01:00"},       {3599, 59.94, "00:00:59:59"},
    };
    for (const auto &row : rows) {
        // At 25, 1511 frames are 60 seconds (1500) and 11 frames. At 29.97 the labels 00 and 01
        // are skipped at each minute except every tenth, so 1800 reads 00;01;00;02 and 17982 reads
        // exactly ten minutes. Semicolons mark this counting; 59.94 counts 60 to the second with
        // colons.
        EXPECT_EQ(format(row.value, row.rate), row.text) << row.value << " at " << row.rate;
        // The small addition matches the formatter's tolerance, so 1799.9999999 is expected back
        // as 1800.
        EXPECT_EQ(parse(row.text, row.rate), long(row.value + 1e-7)) << row.text;
    }
}

TEST(Timecode, DropFrameRoundTripsEveryFrame) {
    // 40000 frames are a little over 22 minutes, enough to cross two of the tenth minutes where no
    // label is skipped, at 17982 and 35964.
    for (long frame = 0; frame < 40000; ++frame) {
        std::string text = format(double(frame), 29.97);
        ASSERT_EQ(parse(text.c_str(), 29.97), frame) << text;
    }
}

TEST(Timecode, InvalidTimesShowDashes) {
    EXPECT_EQ(format(-1, 25), "--:--:--:--");
    EXPECT_EQ(format(5, 0), "--:--:--:--");
    // The separator still follows the rate when there is no time to show.
    EXPECT_EQ(format(-5, 29.97), "--;--;--;--");
    EXPECT_EQ(format(5, 0.2), "--:--:--:--");  // rounds to no whole frame per second to count in
    EXPECT_EQ(format(5, 0.7), "00:00:05:00");  // rounds to one frame per second
    // A plain count needs no whole frames per second, only a rate above zero.
    EXPECT_EQ(format(5, 0.2, ZTUnitsFrames), "5");
    EXPECT_EQ(format(5, 0, ZTUnitsFrames), "-");
    EXPECT_EQ(format(5, -1, ZTUnitsFrameNumbers), "-");
    EXPECT_EQ(format(60.0 * 3600 * 25, 25), "00:00:00:00");  // hours wrap at 60
}

TEST(Timecode, FrameCountsAndNumbers) {
    // Frame numbers start at 1 unless zeroBased is set; frame counts are never shifted.
    EXPECT_EQ(format(0, 25, ZTUnitsFrameNumbers), "1");
    EXPECT_EQ(format(0, 25, ZTUnitsFrameNumbers, 1), "0");
    EXPECT_EQ(format(41.9999999, 25, ZTUnitsFrames), "42");
    EXPECT_EQ(format(-3, 25, ZTUnitsFrames), "-3");
    EXPECT_EQ(format(7, 25, ZTUnitsDefault), "00:00:00:07");

    EXPECT_EQ(parse("1", 25, ZTUnitsFrameNumbers), 0);
    EXPECT_EQ(parse("1", 25, ZTUnitsFrameNumbers, 1), 1);
    EXPECT_EQ(parse("00:00:00:01", 25, ZTUnitsFrameNumbers), 1);  // timecode is not shifted
    // Empty text reads as 0, and the shift for one-based numbers makes it -1.
    EXPECT_EQ(parse("", 25, ZTUnitsFrameNumbers), -1);
    EXPECT_EQ(parse("", 25), 0);
}

TEST(Timecode, ParsingFieldsFromTheRight) {
    struct {
        const char *text;
        long frames;
    } rows[] = {
        {"12", 12},   {":12", 12},        {"12:", 300},       {"1::", 1500},     {"1:2:3:4", 93079},
        {"a1b", 25},  {"99:99:99:99", 9061074}, {"1:0:0:0:0", 0}, {"x", 0}, {"::1:", 25},
    };
    // The last field is frames, the one before it seconds, so "12:" is 12 * 25 = 300. Any other
    // character separates like a colon: "a1b" is one second and no frames. Fields are not limited
    // to 59, and a fifth field from the right is ignored.
    for (const auto &row : rows) EXPECT_EQ(parse(row.text, 25), row.frames) << row.text;
    std::string longRun(300, '9');
    EXPECT_EQ(parse(longRun.c_str(), 25), 2147483647);  // clamped
}

TEST(TimeValues, SecondsFramesAndFields) {
    ZTClip clip{};
    clip.frameRate = 25;
    clip.startTime = {10, 25};  // frame 0 is at 0.4 s
    ZTTimeValue t{0.8, 1};
    EXPECT_DOUBLE_EQ(zt::media::TimeToSeconds(&t), 0.8);
    // Both times become seconds first: (0.8 - 0.4) * 25 = 10 frames, or 20 fields. A time before
    // the start gives a negative index.
    EXPECT_EQ(zt::media::TimeToFrameIndex(&t, &clip), 10);
    EXPECT_EQ(zt::media::TimeToFieldIndex(&t, &clip), 20);
    ZTTimeValue before{0, 25};
    EXPECT_EQ(zt::media::TimeToFrameIndex(&before, &clip), -10);
    ZTTimeValue zeroRate{5, 0};
    // A zero rate yields 0 seconds instead of a division by zero.
    EXPECT_EQ(zt::media::TimeToSeconds(&zeroRate), 0.0);
    // Just below a whole frame by rounding error still counts as that frame.
    clip.startTime = {0, 25};
    ZTTimeValue ntsc{1001.0 / 30000.0 * 3, 1};
    clip.frameRate = 30000.0 / 1001.0;
    EXPECT_EQ(zt::media::TimeToFrameIndex(&ntsc, &clip), 3);
    EXPECT_TRUE(zt::media::isDropFrameRate(29.97));
    EXPECT_TRUE(zt::media::isDropFrameRate(30000.0 / 1001.0));  // within 0.0001 of 29.97
    EXPECT_FALSE(zt::media::isDropFrameRate(29.98));
    EXPECT_FALSE(zt::media::isDropFrameRate(30));
    // Halves round away from zero.
    EXPECT_EQ(zt::media::roundNearest(-2.5), -3);
    // Plain truncation would give -2; a value this close to a whole number counts as that number.
    EXPECT_EQ(zt::media::truncateTolerant(-2.9999999), -3);
}

}  // namespace
