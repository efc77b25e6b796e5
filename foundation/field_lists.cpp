// Fields of comma- or bar-separated lists, counted from 1.
#include "zt_foundation.h"

namespace {
inline bool isSeparator(char c) { return c == ',' || c == '|'; }
}  // namespace

char *strcpycsv(char *to, const char *list, long field) {
    if (!to || !list) return nullptr;
    to[0] = 0;
    if (field < 1) return to;
    // For field 3 of "a,b|c" skip starts at 2, drops at the comma and at the bar, and leaves list
    // on "c". Too few fields give an empty result.
    for (long skip = field - 1; skip > 0; ++list) {
        if (!*list) return to;
        if (isSeparator(*list)) --skip;
    }
    if (*list == ',') return to;
    char *out = to;
    while (*list && !isSeparator(*list)) *out++ = *list++;
    *out = 0;
    return to;
}

// An empty list counts as one field, and "a,,b" as three.
long CSV_Entries(const char *list) {
    if (!list) return 0;
    long count = 1;
    for (; *list; ++list)
        if (isSeparator(*list)) ++count;
    return count;
}
