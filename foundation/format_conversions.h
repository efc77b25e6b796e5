// The conversions of printf formats, as the argument each one reads. Texts
// that are formats come from translatable string files; a translation may be
// used only when it reads the same arguments as the original text.
#ifndef ZT_FOUNDATION_FORMAT_CONVERSIONS_H
#define ZT_FOUNDATION_FORMAT_CONVERSIONS_H

#include <cstdint>
#include <vector>

namespace zt::formats {

// What one conversion (or a "*" width or precision) takes from the arguments.
enum class Argument : uint8_t {
    Int,         // d i o u x X c, with hh or h; a "*" width or precision
    Long,        // l with d i o u x X
    LongLong,    // ll
    IntMax,      // j
    Size,        // z
    PtrDiff,     // t
    WideChar,    // lc
    Double,      // f F e E g G a A
    LongDouble,  // L with f F e E g G a A
    String,      // s
    WideString,  // ls
    Pointer,     // p
};

struct Conversions {
    bool valid = true;               // false: %n, a positional or unknown conversion, or a cut-off one
    std::vector<Argument> arguments; // in the order they are read
};

Conversions conversionsOf(const char *format);

// True when both formats are valid and read the same arguments in the same order.
bool sameConversions(const char *original, const char *translated);

}  // namespace zt::formats

#endif
