// Number formatting, copies, trimming, shortening and word parsing.
#include <cstdint>
#include <cstring>

#include "zt_foundation.h"

// Turns numbers into text and copies, trims, shortens and splits zero-terminated strings. Apart
// from AllocString, which returns a new block, the functions write into memory the caller provides
// and check no capacity.
short ItoStr(double value, char *to) {
    // Lifts values just under a whole number: 2.9999999999 gives 3, not 2.
    value += value >= 0 ? 0.0000001 : -0.0000001;
    // truncation toward zero into 32 bits; values outside saturate instead of wrapping
    int64_t whole;
    if (!(value == value))
        whole = 0;
    else if (value >= 2147483647.0)
        whole = INT32_MAX;
    else if (value <= -2147483648.0)
        whole = INT32_MIN;
    else
        whole = static_cast<int32_t>(value);

    char digits[16];
    int count = 0;
    // Negating in 64 bits keeps -2147483648 exact.
    uint64_t magnitude = whole < 0 ? uint64_t(-whole) : uint64_t(whole);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    short written = 0;
    if (whole < 0) to[written++] = '-';
    while (count) to[written++] = digits[--count];
    to[written] = 0;
    return written;
}

char *AllocString(const char *text) {
    if (!text) return nullptr;
    size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(AllocMemoryZT(size, 0));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

void StripBlankZT(char *text) {
    for (char *p = text; *p; ++p)
        if (*p == '\t') *p = ' ';
    char *start = text;
    while (*start == ' ') ++start;
    size_t length = std::strlen(start);
    while (length && start[length - 1] == ' ') --length;
    // Source and target overlap when leading blanks go.
    std::memmove(text, start, length);
    text[length] = 0;
}

void ShortenString(char *text, long max) {
    long length = long(std::strlen(text));
    if (max < 5 || length <= max) return;
    // With length 20 and max 10, k is 5, h 10 and p 5: three characters stay, dots fill 3 to 5,
    // and the last four move to 6.
    long k = (length - max) / 2;
    long h = length / 2;
    long p = h - k;
    text[p - 2] = text[p - 1] = text[p] = '.';
    std::memmove(text + p + 1, text + k + h + 1, size_t(length - (k + h + 1)) + 1);
}

char *GetStringWithQuotes(char *to, char *from) {
    while (*from == ' ' || *from == '\t' || *from == '\n' || *from == '\r') ++from;
    char end = ' ';
    if (*from == '"') {
        end = '"';
        ++from;
    }
    while (*from && *from != end) *to++ = *from++;
    *to = 0;
    if (*from) ++from;  // past the closing quote or space
    // Where the next call can continue.
    return from;
}
