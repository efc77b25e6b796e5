// Numbered-file patterns as users type them for other tools, turned into the
// library's templates: "take%04d.ei" and "frame.#.png" (one "#" standing for
// four digits) become "take[####].ei" and "frame.[####].png".
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "zt_media.h"

namespace {

constexpr int MaxDigits = 9;  // frame numbers up to 2^31 - 1

bool put(const std::string &text, char *out, unsigned long size) {
    if (!out || text.size() + 1 > size) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// "%0Nd" or "%Nd" (N 1 to 9); a second "%" makes the name ambiguous.
bool fromPrintfForm(const std::string &name, std::string *result) {
    size_t at = name.find('%');
    if (at == std::string::npos) return false;
    size_t i = at + 1;
    if (i < name.size() && name[i] == '0') ++i;
    size_t digitsAt = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == digitsAt || i - digitsAt > 1 || i >= name.size() || name[i] != 'd') return false;
    int digits = name[digitsAt] - '0';
    if (digits < 1 || digits > MaxDigits) return false;
    if (name.find('%', i + 1) != std::string::npos) return false;
    *result = name.substr(0, at) + "[" + std::string(size_t(digits), '#') + "]" + name.substr(i + 1);
    return true;
}

// One run of bare "#" in the file name: each stands for four digits.
bool fromHashForm(const std::string &name, std::string *result) {
    size_t slash = name.find_last_of('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t first = name.find('#', base);
    if (first == std::string::npos) return false;
    size_t end = first;
    while (end < name.size() && name[end] == '#') ++end;
    if (name.find('#', end) != std::string::npos) return false;  // two runs: which one counts?
    int digits = int(end - first) * 4;
    if (digits > MaxDigits) return false;
    *result = name.substr(0, first) + "[" + std::string(size_t(digits), '#') + "]" + name.substr(end);
    return true;
}

}  // namespace

int SequencePatternToTemplateZT(const char *pattern, char *out, unsigned long size) {
    if (!pattern || !out || size == 0) return 0;
    std::string name(pattern), result;
    try {
        if (IsSequenceZT(pattern)) return put(name, out, size) ? 1 : 0;
        if (name.find('[') != std::string::npos || name.find(']') != std::string::npos) return 0;
        if (fromPrintfForm(name, &result) || fromHashForm(name, &result)) return put(result, out, size) ? 1 : 0;
    } catch (const std::bad_alloc &) {
    }
    return 0;
}
