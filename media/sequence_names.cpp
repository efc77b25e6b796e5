// Image sequence names: templates such as frame[####].tga, the numbers of
// plain frame names, and the conversions between them.
#include <cstring>

#include "media/sequence_groups.h"
#include "zt_files.h"
#include "zt_media.h"

namespace zt::media {

// Tries each "[" in turn until one is followed by nothing but "#" and then "]": "[##x[#]" gives
// open 4 and close 6. An empty "[]" also counts as a group, with zero digits.
bool findTemplateGroup(const char *name, size_t *open, size_t *close) {
    if (!name) return false;
    for (const char *at = std::strchr(name, '['); at; at = std::strchr(at + 1, '[')) {
        const char *end = at + 1;
        while (*end == '#') ++end;
        if (*end == ']') {
            *open = size_t(at - name);
            *close = size_t(end - name);
            return true;
        }
        // Only "#" lay between this "[" and the end of the name, so no later "[" can exist.
        if (!*end) return false;
    }
    return false;
}

// Only a strictly longer run replaces the best one, so the first of equals wins: "a12b34" gives
// start 1, length 2, while "shot2_0010" gives start 6, length 4.
bool findNumberRun(const char *name, size_t *start, size_t *length) {
    if (!name) return false;
    size_t bestStart = 0, bestLength = 0;
    for (size_t i = 0; name[i];) {
        if (name[i] < '0' || name[i] > '9') {
            ++i;
            continue;
        }
        size_t runStart = i;
        while (name[i] >= '0' && name[i] <= '9') ++i;
        if (i - runStart > bestLength) {
            bestStart = runStart;
            bestLength = i - runStart;
        }
    }
    if (!bestLength) return false;
    *start = bestStart;
    *length = bestLength;
    return true;
}

}  // namespace zt::media

using zt::media::findNumberRun;
using zt::media::findTemplateGroup;

namespace {

constexpr size_t MaxWorkingName = 255;

// Folds ASCII letters only, so comparisons do not depend on the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

}  // namespace

int IsSequenceZT(const char *name) {
    size_t open, close;
    return findTemplateGroup(name, &open, &close) ? 1 : 0;
}

int SequenceDigitsZT(const char *name) {
    size_t open, close;
    return findTemplateGroup(name, &open, &close) ? int(close - open - 1) : 0;
}

// Cuts the group out in place, brackets included; the moved tail carries its terminator along.
int RemoveSequenceNumberingZT(char *name) {
    size_t open, close;
    if (!findTemplateGroup(name, &open, &close)) return 0;
    std::memmove(name + open, name + close + 1, std::strlen(name + close + 1) + 1);
    return 1;
}

// Works in place and makes the name two characters longer, so the caller's buffer needs that room.
// Without a digit the name is left alone and 0 returned.
int FileNameToSequenceNameZT(char *name) {
    size_t start, length;
    if (!findNumberRun(name, &start, &length)) return 0;
    size_t end = start + length;  // one past the run
    // The tail must move before the brackets are written, or "]" would overwrite it. In "f07.tga"
    // the tail goes from 3 to 5, then "[" lands at 1, "#" at 2 and 3, and "]" at 4.
    std::memmove(name + end + 2, name + end, std::strlen(name + end) + 1);
    name[start] = '[';
    std::memset(name + start + 1, '#', length);
    name[end + 1] = ']';
    return 1;
}

// A name without digits also gives 0, the same as frame 0; callers that must tell them apart look
// for a run first.
long NameToSequenceNumberZT(const char *name) {
    size_t start, length;
    if (!findNumberRun(name, &start, &length)) return 0;
    unsigned long value = 0;  // wraps like the unchecked decimal reading it stands for
    for (size_t i = start; i < start + length; ++i) value = value * 10 + static_cast<unsigned long>(name[i] - '0');
    return long(value);
}

// Replaces the template group with the number, in place. A name without a group gets five more
// characters instead, which the buffer must have room for. `dropDigits` shortens the padded width
// from the group's size.
int SequenceNumberToNameZT(char *name, long number, long dropDigits) {
    if (!name) return 0;
    size_t open, close;
    if (!findTemplateGroup(name, &open, &close)) {
        // No template: a fixed five-digit number before a short extension, or at the end.
        size_t length = std::strlen(name), at = length;
        // Looks for a "." among the last four characters only: ".tga" is found and the number goes
        // before it, while after ".tiff" it goes at the end.
        for (size_t i = length; i > 0 && length - i < 4; --i) {
            if (name[i - 1] == '.') {
                at = i - 1;
                break;
            }
        }
        // Negating as unsigned keeps the lowest long from overflowing. The sign is dropped, and
        // only the last five digits are written: 123456 becomes 23456.
        unsigned long value = number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
        char digits[5];
        for (int i = 4; i >= 0; --i, value /= 10) digits[i] = char('0' + value % 10);
        std::memmove(name + at + 5, name + at, length - at + 1);
        std::memcpy(name + at, digits, 5);
        return 1;
    }
    if (number < 0) return 0;
    long hashes = long(close - open - 1);
    long drop = dropDigits < 0 ? 0 : dropDigits > hashes ? hashes : dropDigits;
    unsigned long value = static_cast<unsigned long>(number);
    // Digits from the right, ending `drop` places before "]"; "0" fills the rest.
    for (size_t pos = close - 1 - size_t(drop); pos > open; --pos) {
        name[pos] = char('0' + value % 10);
        value /= 10;
    }
    // What is left did not fit the width, as with 123 in "[##]". The group has been overwritten by
    // then, so the name is no longer a template after this failure.
    if (value) return 0;
    size_t keepEnd = close - size_t(drop);  // the written digits end here
    // Closes the gaps left by "[" and by the dropped places. "f[####].tga" with number 7 and drop
    // 1 has "007" at 2 to 4; it moves to 1, the tail follows at 4, and the result is "f007.tga".
    std::memmove(name + open, name + open + 1, keepEnd - open - 1);
    std::memmove(name + keepEnd - 1, name + close + 1, std::strlen(name + close + 1) + 1);
    return 1;
}

// Looks for an existing file at ever narrower padding: 7 in "[####]" tries 0007, 007, 07 and 7.
// The name changes only when a file is found.
int SequenceNumberToNameValidateZT(char *name, long number) {
    if (!name) return 0;
    size_t length = std::strlen(name);
    if (length > MaxWorkingName) return 0;
    int digits = SequenceDigitsZT(name);
    for (int drop = 0; drop < digits; ++drop) {
        char work[MaxWorkingName + 8];
        std::memcpy(work, name, length + 1);
        // Each try consumes the template, hence the fresh copy per round. Once the number does not
        // fit, narrower widths cannot hold it either, so the search ends.
        if (!SequenceNumberToNameZT(work, number, drop)) return 0;
        if (FileExistsZT(work)) {
            std::strcpy(name, work);
            return 1;
        }
    }
    return 0;
}

// Orders names without regard to ASCII case or to the count of "#" right after a "[", so
// "f[#].tga" equals "F[####].TGA". A null name sorts before any other, and two nulls are equal.
int SequenceCmpZT(const char *a, const char *b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;;) {
        unsigned char ca = static_cast<unsigned char>(upper(*a));
        unsigned char cb = static_cast<unsigned char>(upper(*b));
        if (ca != cb) return int(ca) - int(cb);
        if (!ca) return 0;
        ++a;
        ++b;
        if (ca == '[') {
            while (*a == '#') ++a;
            while (*b == '#') ++b;
        }
    }
}
