// The calculator's arithmetic: the entry, the accumulator with its pending
// operation, the memory, and in time mode an eight-digit register shown as
// timecode or as a frame count. No palette or gadget is involved here.
#ifndef ZT_GUI_CALCULATOR_ENGINE_H
#define ZT_GUI_CALCULATOR_ENGINE_H

#include <cstdint>
#include <string>

namespace zt::gui {

enum class CalcMode { Real, Integer, Time };

// What a key did to the calculator.
enum class CalcKey { Ignored, Handled, Confirm, Cancel };

class Calculator {
public:
    // rate, units and zeroBased matter in time mode only (units as ZTTimeUnits).
    explicit Calculator(CalcMode mode, double rate = 0.0, int units = 1, bool zeroBased = false);

    void load(double value);         // the entry shows the value
    void digit(int d);
    void point();                    // "." (two zeros in time mode)
    void backspace();
    void operation(char op);         // '+', '-', '*', '/' or '='
    void negate();                   // "+/-"
    void reciprocal();               // "1/x" (not in time mode)
    void percent();                  // "%" (not in time mode)
    void clear();                    // "C"
    void memoryClear();
    void memoryRecall();
    void memoryStore();
    void memoryAdd();
    void switchForm();               // "F/TC": timecode <-> frames (time mode)
    // Return, Enter or "o": true when confirmed, false when this press only computed.
    bool confirm();
    // Completes any pending operation (the OK button).
    void complete();

    // A key event's character and code; repeats and releases are the caller's to drop.
    CalcKey key(uint32_t character, uint32_t code);

    double value() const;            // the current value (frames in time mode)
    std::string display() const;
    char pending() const { return pending_; }
    bool memoryShown() const { return memorySet_; }
    bool resultShown() const { return result_; }
    bool timecodeForm() const { return timecode_; }
    bool dropFrame() const { return drop_; }
    CalcMode mode() const { return mode_; }
    // A frame count as the time display shows it (the limits and current value).
    std::string timeText(double frames) const;

private:
    double operand() const;
    void showNumber(double v);
    void setRegister(double frames);
    bool registerZero() const;
    int64_t registerNumber() const;

    CalcMode mode_;
    std::string entry_ = "0";
    double accumulator_ = 0.0;
    char pending_ = 0;               // 0, '+', '-', '*', '/'
    bool result_ = false;            // the display shows a result
    bool fresh_ = false;             // the next digit starts a new entry
    double memory_ = 0.0;
    bool memorySet_ = false;
    // Time mode.
    int64_t rate_ = 0;               // whole frames per second
    bool drop_ = false;
    bool timecode_ = true;
    int offset_ = 0;                 // 1 when frames are shown as numbers from 1
    char register_[9] = "00000000";
    bool negative_ = false;
};

}  // namespace zt::gui

#endif
