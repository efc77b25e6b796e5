// Calculator arithmetic and the time register's two text forms.
#include "gui/value_entry/calculator_engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zt::gui {

namespace {

// Does the arithmetic of a four-function calculator on what its display shows. Real and integer
// modes edit a text entry; time mode edits eight digits read as hours, minutes, seconds and frames
// or as a frame count. Keys go through key() to the editing methods, and operation() reads the
// display with operand(), folds it into the accumulator under the pending operator and shows the
// total. result_ marks a display that already equals the accumulator, so it is not folded in
// twice; fresh_ marks a computed operand that the next digit replaces.
constexpr size_t MaxEntry = 40;  // digits beyond what a double holds change nothing

// Zero is left out of the set on purpose of the callers: "0" and "-" count as an empty entry,
// while "0." does not.
bool hasDigitOrPoint(const std::string &s) { return s.find_first_of(".123456789") != std::string::npos; }

// Converting an out-of-range double to an integer is undefined, so such values are cut first. NaN
// fails the first comparison and gives 0. The halved limits leave room for setRegister() to add
// the offset and negate.
int64_t truncated(double v) {
    if (!(v > -9.2e18)) return v != v ? 0 : INT64_MIN / 2;
    if (v >= 9.2e18) return INT64_MAX / 2;
    return int64_t(v);
}

std::string formatG(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v == 0.0 ? 0.0 : v);  // no "-0"
    return buffer;
}

// Drop-frame labels skip two frame numbers at every minute but each tenth.
int64_t dropFrameLabels(int64_t n) {
    if (n < 1800) return n;
    int k = 0;
    int64_t rest = n;
    while (rest >= 1800) {
        // Each ordinary minute uses up 1798 frames. Frame 1800 becomes label 1802, or 00:01:00:02;
        // frame 17982 gains 2 in nine minutes and nothing in the tenth, giving 18000, or
        // 00:10:00:00.
        if (++k == 10)
            k = 0;
        else {
            rest += 2;
            n += 2;
        }
        rest -= 1800;
    }
    return n;
}

}  // namespace

Calculator::Calculator(CalcMode mode, double rate, int units, bool zeroBased) : mode_(mode) {
    if (mode_ != CalcMode::Time) return;
    // 29.97 is kept as 30 and 23.976 as 24. A rate outside the range becomes 0, which display()
    // shows as dashes.
    rate_ = rate > 0 && rate < 1e6 ? int64_t(std::lround(rate)) : 0;
    drop_ = rate_ == 30 && std::fabs(rate - 29.97) < 0.0001;
    timecode_ = units == 1;
    // The offset is added on the way into the register and taken off in operand(), so values
    // outside the class keep counting from 0.
    offset_ = units == 3 && !zeroBased ? 1 : 0;
}

void Calculator::load(double value) {
    if (mode_ == CalcMode::Time)
        setRegister(value);
    else
        entry_ = formatG(mode_ == CalcMode::Integer ? double(truncated(value)) : value);
}

// The ninth byte stays the terminator, because the writes to the register touch just the first
// eight.
bool Calculator::registerZero() const { return std::strspn(register_, "0") == 8; }

int64_t Calculator::registerNumber() const { return std::strtoll(register_, nullptr, 10); }

void Calculator::setRegister(double frames) {
    int64_t n = truncated(frames);
    if (!timecode_) n += offset_;
    negative_ = n < 0;
    int64_t a = n < 0 ? -n : n;
    if (timecode_) {
        // The divisions below need a rate of at least 1.
        if (rate_ < 1) {
            std::memcpy(register_, "00000000", 8);
            return;
        }
        if (drop_) a = dropFrameLabels(a);
        // At 25 frames per second 90061 frames give 1, 0, 2 and 11, shown as 01:00:02:11. Hours
        // wrap at 60, like minutes and seconds.
        int64_t parts[4] = {(a / (3600 * rate_)) % 60, (a / (60 * rate_)) % 60, (a / rate_) % 60, a % rate_};
        for (int i = 0; i < 4; ++i) {
            register_[2 * i] = char('0' + (parts[i] / 10) % 10);
            register_[2 * i + 1] = char('0' + parts[i] % 10);
        }
    } else {
        char buffer[32];
        // The remainder keeps the low eight digits, so the text fills the register exactly.
        std::snprintf(buffer, sizeof buffer, "%08lld", (long long)(a % 100000000));
        std::memcpy(register_, buffer, 8);
    }
    // Wrapping can leave only zeros, which must not carry a minus sign.
    if (registerZero()) negative_ = false;
}

double Calculator::operand() const {
    switch (mode_) {
    case CalcMode::Real: return std::strtod(entry_.c_str(), nullptr);
    case CalcMode::Integer: return double(std::strtoll(entry_.c_str(), nullptr, 10));
    case CalcMode::Time: break;
    }
    int64_t frames = 0;
    if (timecode_) {
        auto pair = [&](int i) { return int64_t((register_[2 * i] - '0') * 10 + (register_[2 * i + 1] - '0')); };
        int64_t hh = pair(0), mm = pair(1), ss = pair(2), ff = pair(3);
        // Typed fields are not range-checked: 90 in the seconds place counts as 90 seconds.
        frames = ff + ss * rate_ + mm * 60 * rate_ + hh * 3600 * rate_;
        // Undoes dropFrameLabels(): 00:01:00:02 is 1802 - 2 = 1800, and a full hour drops 54 times
        // 2, or 108.
        if (drop_) frames -= 2 * (mm - mm / 10) + 108 * hh;
    } else {
        frames = registerNumber();
    }
    if (negative_) frames = -frames;
    if (!timecode_) frames -= offset_;
    return double(frames);
}

double Calculator::value() const { return operand(); }

void Calculator::showNumber(double v) {
    if (mode_ == CalcMode::Time)
        setRegister(v);
    else
        entry_ = formatG(v);
}

void Calculator::digit(int d) {
    if (d < 0 || d > 9) return;
    char c = char('0' + d);
    if (mode_ == CalcMode::Time) {
        if (result_ || fresh_ || registerZero()) {
            std::memcpy(register_, "00000000", 8);
            negative_ = false;
        }
        // Digits enter at the right and push the leftmost out: 1, 2, 3 gives 00000123, in timecode
        // 00:00:01:23.
        std::memmove(register_, register_ + 1, 7);
        register_[7] = c;
    } else if (result_ || fresh_ || !hasDigitOrPoint(entry_)) {
        entry_ = std::string(1, c);
    } else if (entry_.size() < MaxEntry) {
        entry_ += c;
    }
    result_ = fresh_ = false;
}

void Calculator::point() {
    if (mode_ == CalcMode::Time) {
        digit(0);
        digit(0);
        return;
    }
    if (result_ || fresh_)
        entry_ = "0.";
    else if (entry_.find('.') != std::string::npos)
        return;
    else if (entry_.size() < MaxEntry)
        entry_ += '.';
    result_ = fresh_ = false;
}

void Calculator::backspace() {
    // A result cannot be edited, since the accumulator would no longer match the display.
    if (result_) return;
    if (mode_ == CalcMode::Time) {
        std::memmove(register_ + 1, register_, 7);
        register_[0] = '0';
        if (registerZero()) negative_ = false;
        return;
    }
    if (!entry_.empty()) entry_.pop_back();
    if (!hasDigitOrPoint(entry_)) entry_ = "0";
}

void Calculator::operation(char op) {
    if (op != '+' && op != '-' && op != '*' && op != '/' && op != '=') return;
    // A second operator in a row just replaces the pending one. Otherwise work runs left to right
    // without precedence: 2 + 3 * 4 = goes 2, 5, 20.
    if (!result_) {
        double x = operand();
        switch (pending_) {
        case '+': accumulator_ += x; break;
        case '-': accumulator_ -= x; break;
        case '*': accumulator_ *= x; break;
        // Division by zero gives 0, as does an overflow below.
        case '/': accumulator_ = x == 0.0 ? 0.0 : accumulator_ / x; break;
        default: accumulator_ = x; break;
        }
        if (!std::isfinite(accumulator_)) accumulator_ = 0.0;
    }
    pending_ = op == '=' ? 0 : op;
    // The entry shows six significant digits but the accumulator keeps the full double, so 1 / 3 =
    // * 3 = shows 1.
    showNumber(accumulator_);
    result_ = true;
    fresh_ = false;
}

void Calculator::negate() {
    if (mode_ == CalcMode::Time) {
        negative_ = !negative_;
    } else if (!entry_.empty() && entry_[0] == '-') {
        entry_.erase(0, 1);
    } else {
        entry_.insert(0, 1, '-');
    }
    // operation() skips the display while a result is shown, so the accumulator must change sign
    // too.
    if (result_) accumulator_ = -accumulator_;
}

void Calculator::reciprocal() {
    if (mode_ == CalcMode::Time) return;
    double v = operand();
    if (v == 0.0) return;
    v = 1.0 / v;
    showNumber(v);
    if (result_)
        accumulator_ = v;
    else
        fresh_ = true;
}

void Calculator::percent() {
    if (mode_ == CalcMode::Time) return;
    // Takes a percentage of the accumulator: 200 + 10 % shows 20, and = then gives 220.
    double v = accumulator_ * operand() * 0.01;
    showNumber(v);
    if (result_)
        accumulator_ = v;
    else
        fresh_ = true;
}

void Calculator::clear() {
    entry_ = "0";
    std::memcpy(register_, "00000000", 8);
    negative_ = false;
    accumulator_ = 0.0;
    pending_ = 0;
    result_ = fresh_ = false;
}

void Calculator::memoryClear() {
    memory_ = 0.0;
    memorySet_ = false;
}

void Calculator::memoryRecall() {
    showNumber(memory_);
    // Makes the recalled number an operand, so that 5 + followed by a recall and = adds it.
    result_ = false;
}

void Calculator::memoryStore() {
    memory_ = value();
    memorySet_ = true;
}

void Calculator::memoryAdd() {
    memory_ += value();
    memorySet_ = true;
}

void Calculator::switchForm() {
    if (mode_ != CalcMode::Time) return;
    // The frame count is read in the old form before the flag flips; at 25 frames per second
    // 00:00:02:00 becomes 00000050.
    double frames = value();
    timecode_ = !timecode_;
    setRegister(frames);
}

bool Calculator::confirm() {
    // With 2 + 3 entered, the first press shows 5 and the second confirms it. After 5 + with no
    // second operand, one press confirms 5.
    if (pending_ && !result_) {
        operation('=');
        return false;
    }
    complete();
    return true;
}

void Calculator::complete() {
    if (pending_) operation('=');
}

CalcKey Calculator::key(uint32_t character, uint32_t code) {
    switch (code) {
    case 308: clear(); return CalcKey::Handled;
    case 309: backspace(); return CalcKey::Handled;
    case 310:
    case 317: return confirm() ? CalcKey::Confirm : CalcKey::Handled;
    case 316: return CalcKey::Cancel;
    default: break;
    }
    // Events without a character fall back to their code, so digits and operators work either way.
    uint32_t c = character ? character : code;
    if (c >= '0' && c <= '9') {
        digit(int(c - '0'));
        return CalcKey::Handled;
    }
    switch (c) {
    case '.': point(); return CalcKey::Handled;
    case '+':
    case '-':
    case '*':
    case '/':
    case '=': operation(char(c)); return CalcKey::Handled;
    case 'f':
    case 'F':
        if (mode_ != CalcMode::Time) return CalcKey::Ignored;
        switchForm();
        return CalcKey::Handled;
    case 'c': clear(); return CalcKey::Handled;
    case 'o': return confirm() ? CalcKey::Confirm : CalcKey::Handled;
    default: return CalcKey::Ignored;
    }
}

std::string Calculator::timeText(double frames) const {
    char buffer[64];
    if (!timecode_) {
        std::snprintf(buffer, sizeof buffer, "%.0f", frames + offset_);
        return buffer;
    }
    // Formats on a copy, leaving the digits being typed untouched.
    Calculator shown(*this);
    shown.setRegister(frames);
    return shown.display();
}

std::string Calculator::display() const {
    if (mode_ != CalcMode::Time) return entry_;
    std::string out = negative_ ? "-" : "";
    if (timecode_) {
        const char *r = register_;
        bool dashes = rate_ < 1;
        for (int i = 0; i < 4; ++i) {
            if (i) out += (i == 3 && drop_) ? ';' : ':';
            out += dashes ? '-' : r[2 * i];
            out += dashes ? '-' : r[2 * i + 1];
        }
        return out;
    }
    out += std::string(register_, 8);
    out += " Frm ";
    out += drop_ ? "DF" : "ND";
    return out;
}

}  // namespace zt::gui
