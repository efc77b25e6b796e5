/*
 * Matches a name against a wildcard pattern from left to right, remembering only the latest star.
 */
#include "files/name_patterns.h"

namespace zt::files {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

}  // namespace

// Greedy matching with one backtrack point: linear in practice, never exponential.
bool matchesPattern(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0;
    size_t starAt = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The star takes one more character and matching resumes behind it: "aab" against
            // "*ab" fails at index 1, then succeeds from there.
            p = starAt + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // A name that ends early leaves pattern characters over and fails.
    return p == pattern.size();
}

}  // namespace zt::files
