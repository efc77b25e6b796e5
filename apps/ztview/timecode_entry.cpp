/*
 * Turns typed text into a frame number: blanks at the ends are trimmed, the rest is split at
 * separators, and the fields are weighted from the right by the frames their unit holds. *frame is
 * written only on success and *reason only on failure.
 */
#include "timecode_entry.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ztview {

namespace {

constexpr long MaxFrames = 2147483647L;

bool separator(char c) { return c == ':' || c == ';' || c == '.'; }

}  // namespace

bool readTypedTime(const char *text, double rate, long *frame, std::string *reason) {
    std::string t = text ? text : "";
    size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    const char *usage = "type a timecode (HH:MM:SS:FF) or a frame count";
    if (t.empty()) {
        *reason = std::string("no time typed: ") + usage;
        return false;
    }
    // Each separator opens a new field, so "1::5" gives three, the middle one empty.
    std::vector<std::string> fields(1);
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            fields.back() += c;
        } else if (separator(c)) {
            fields.emplace_back();
        } else {
            *reason = "\"" + t + "\" is not a time: " + usage;
            return false;
        }
    }
    if (fields.size() > 4) {
        *reason = "\"" + t + "\" has more than four fields: " + usage;
        return false;
    }
    // Timecode counts whole frames per second: 23.976 becomes 24, and a rate rounding to 0 becomes
    // 1.
    long n = std::max(1L, long(std::lround(rate)));
    // Frames, seconds, minutes, hours from the right; an empty field counts as 0.
    const long unit[] = {1, n, 60 * n, 3600 * n};
    // The 0 leaves hours without an upper bound.
    const long limit[] = {n, 60, 60, 0};
    const char *name[] = {"frames", "seconds", "minutes", "hours"};
    double total = 0;
    size_t count = fields.size();
    for (size_t k = 0; k < count; ++k) {
        const std::string &f = fields[count - 1 - k];
        // Nine digits, leading zeros included, keep std::stol within even a 32-bit long.
        if (f.size() > 9) {
            *reason = "\"" + t + "\" is too long a time";
            return false;
        }
        long v = f.empty() ? 0 : std::stol(f);
        // A lone count is a frame count of any size; in timecode each field keeps to its range.
        if (count > 1 && limit[k] && v >= limit[k]) {
            *reason = "\"" + t + "\": " + std::to_string(v) + " " + name[k] + " is out of range (0 to " +
                      std::to_string(limit[k] - 1) + ")";
            return false;
        }
        // At 24 frames per second "1:02:03" adds 3 + 48 + 1440 = 1491.
        total += double(v) * double(unit[k]);
    }
    if (total > double(MaxFrames)) {
        *reason = "\"" + t + "\" is too long a time";
        return false;
    }
    *frame = long(total);
    return true;
}

}  // namespace ztview
