// Calculator key sequences with results worked by hand.
#include <gtest/gtest.h>

#include <string>

#include "gui/value_entry/calculator_engine.h"

namespace {

using zt::gui::CalcKey;
using zt::gui::CalcMode;
using zt::gui::Calculator;

// Keys as typed: digits, . + - * / = as themselves; R Return, B Backspace,
// C clear, N +/-, I 1/x, P %, S MS, A M+, M MR, X MC, T F/TC. The last key's answer.
CalcKey type(Calculator &c, const std::string &keys) {
    CalcKey last = CalcKey::Ignored;
    for (char k : keys) {
        switch (k) {
        case 'R': last = c.key(13, 310); break;
        case 'B': last = c.key(8, 309); break;
        case 'C': last = c.key(99, 99); break;
        case 'N': c.negate(); break;
        case 'I': c.reciprocal(); break;
        case 'P': c.percent(); break;
        case 'S': c.memoryStore(); break;
        case 'A': c.memoryAdd(); break;
        case 'M': c.memoryRecall(); break;
        case 'X': c.memoryClear(); break;
        case 'T': last = c.key('f', 'f'); break;
        default: last = c.key(uint32_t(uint8_t(k)), uint32_t(uint8_t(k))); break;
        }
    }
    return last;
}

struct Sequence {
    const char *keys;
    const char *display;
    double value;
};

TEST(CalculatorKeys, RealSequences) {
    const Sequence cases[] = {
        {"12.5", "12.5", 12.5},
        {"0007", "7", 7},
        {"1..2", "1.2", 1.2},          // a second point is ignored
        {"12B", "1", 1},
        {"5B", "0", 0},
        {"5NB", "0", 0},               // "-5" less its digit leaves no number
        {"2+3=", "5", 5},
        {"2+3*4=", "20", 20},          // left to right: (2+3)*4
        {"1/0=", "0", 0},              // division by 0 gives 0
        {"9-12=", "-3", -3},
        {"2+3=.5", "0.5", 0.5},        // after a result "." restarts as "0."
        {"2+3=7", "7", 7},             // a digit after a result starts anew
        {"6++2=", "8", 8},             // a second operator only replaces the first
        {"4I", "0.25", 0.25},
        {"4I5", "5", 5},               // 1/x without a result: the next digit starts anew
        {"200+10P", "20", 20},         // 200 x 10 x 0.01
        {"200+10P=", "220", 220},
        {"3=N", "-3", -3},             // +/- on a result negates the accumulator too
        {"3=N+1=", "-2", -2},
        {"5S2", "52", 52},             // MS keeps the entry going
        {"5SC2*M=", "10", 10},         // memory in, 2 x memory
        {"5S3AXM", "0", 0},            // M+ then MC empties it
        {"5SC3AC9*M=", "72", 72},      // memory 5 + 3; C keeps the memory
        {"12+3C", "0", 0},
        {"12+3C4=", "4", 4},           // C dropped the pending +
    };
    for (const Sequence &s : cases) {
        Calculator c(CalcMode::Real);
        type(c, s.keys);
        EXPECT_EQ(c.display(), s.display) << s.keys;
        EXPECT_DOUBLE_EQ(c.value(), s.value) << s.keys;
    }
}

TEST(CalculatorKeys, ReturnComputesFirstThenConfirms) {
    Calculator c(CalcMode::Real);
    EXPECT_EQ(type(c, "2+3R"), CalcKey::Handled);
    EXPECT_EQ(c.display(), "5");
    EXPECT_EQ(c.pending(), 0);
    EXPECT_EQ(type(c, "R"), CalcKey::Confirm);
    EXPECT_DOUBLE_EQ(c.value(), 5);

    Calculator d(CalcMode::Real);
    EXPECT_EQ(type(d, "2+R"), CalcKey::Confirm) << "no operand after the operator: completed and confirmed";
    EXPECT_DOUBLE_EQ(d.value(), 2);
    EXPECT_EQ(d.key(27, 316), CalcKey::Cancel);
    EXPECT_EQ(d.key('q', 'q'), CalcKey::Ignored);
}

TEST(CalculatorKeys, IntegerModeReadsWholeOperands) {
    Calculator c(CalcMode::Integer);
    type(c, "7.9+1=");
    EXPECT_EQ(c.display(), "8");
    type(c, "C250");
    EXPECT_DOUBLE_EQ(c.value(), 250);
    Calculator d(CalcMode::Integer);
    d.load(41.7);
    EXPECT_EQ(d.display(), "41");
}

struct TimeSequence {
    double rate;
    int units;
    const char *keys;
    const char *display;
    double frames;
};

TEST(CalculatorKeys, TimeSequences) {
    const TimeSequence cases[] = {
        {25, 1, "1205", "00:00:12:05", 305},
        {25, 1, "1205T", "00000305 Frm ND", 305},
        {25, 1, "1205TT", "00:00:12:05", 305},
        {25, 1, "1.", "00:00:01:00", 25},            // "." enters two zeros
        {25, 1, "1205B", "00:00:01:20", 45},         // backspace shifts right
        {25, 1, "99", "00:00:00:99", 99},            // a pair may exceed its range
        {25, 1, "9900", "00:00:99:00", 2475},
        {25, 1, "1.+1.=", "00:00:02:00", 50},
        {25, 1, "1.-2.=", "-00:00:01:00", -25},
        {25, 2, "305", "00000305 Frm ND", 305},
        {25, 3, "305", "00000305 Frm ND", 304},      // frame numbers count from 1
        {29.97, 1, "10002", "00:01:00;02", 1800},    // drop frame
        {29.97, 1, "10002T", "00001800 Frm DF", 1800},
        {29.97, 1, "1000000", "01:00:00;00", 107892},
        {30, 1, "10000", "00:01:00:00", 1800},       // 30 exactly is not drop frame
        {0.4, 1, "12", "--:--:--:--", 0},
    };
    for (const TimeSequence &s : cases) {
        Calculator c(CalcMode::Time, s.rate, s.units, false);
        type(c, s.keys);
        EXPECT_EQ(c.display(), s.display) << s.rate << " " << s.keys;
        if (s.rate >= 1) {
            EXPECT_DOUBLE_EQ(c.value(), s.frames) << s.rate << " " << s.keys;
        }
    }
}

TEST(CalculatorKeys, TimeDisplayOfFrameCounts) {
    Calculator drop(CalcMode::Time, 29.97, 1, false);
    EXPECT_EQ(drop.timeText(1800), "00:01:00;02");
    EXPECT_EQ(drop.timeText(17982), "00:10:00;00");  // the tenth minute keeps its labels
    EXPECT_EQ(drop.timeText(1799), "00:00:59;29");
    Calculator pal(CalcMode::Time, 25, 1, false);
    EXPECT_EQ(pal.timeText(90000), "01:00:00:00");
    EXPECT_EQ(pal.timeText(-30), "-00:00:01:05");
    Calculator numbers(CalcMode::Time, 25, 3, false);
    EXPECT_EQ(numbers.timeText(99), "100");
    numbers.load(99);
    EXPECT_EQ(numbers.display(), "00000100 Frm ND");
    EXPECT_DOUBLE_EQ(numbers.value(), 99);
}

}  // namespace
