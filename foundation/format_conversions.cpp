// Reading the conversions of a printf format.
#include "foundation/format_conversions.h"

#include <cstring>

namespace zt::formats {

namespace {

enum class Length { None, hh, h, l, ll, j, z, t, L };

// strchr would find the terminator itself: a cut-off conversion is none of these.
bool oneOf(const char *set, char c) { return c && std::strchr(set, c) != nullptr; }
bool integerConversion(char c) { return oneOf("diouxX", c); }
bool realConversion(char c) { return oneOf("fFeEgGaA", c); }

}  // namespace

// "%-*.2lf of %s" yields Int, Double, String. After an invalid conversion the arguments found so
// far stay in the result, so valid must be checked first. A null format is valid and reads
// nothing.
Conversions conversionsOf(const char *format) {
    Conversions out;
    if (!format) return out;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // The second percent sign is consumed here, so it cannot start a conversion.
        if (*p == '%') continue;
        if (!*p) {  // a lone % at the end
            out.valid = false;
            return out;
        }
        // Flags.
        while (oneOf("-+ #0'", *p)) ++p;
        // Width.
        if (*p == '*') {
            // The star reads its int before the value itself, so it is recorded first.
            out.arguments.push_back(Argument::Int);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') ++p;
        }
        // In "%1$s" the digit has just been passed as a width, which leaves the dollar sign here.
        if (*p == '$') {  // positional arguments reorder what is read
            out.valid = false;
            return out;
        }
        // Precision.
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                out.arguments.push_back(Argument::Int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') ++p;
            }
        }
        Length length = Length::None;
        switch (*p) {
        case 'h':
            // Looking one character ahead is within the text, since the current one is not the
            // terminator.
            length = p[1] == 'h' ? Length::hh : Length::h;
            p += length == Length::hh ? 2 : 1;
            break;
        case 'l':
            length = p[1] == 'l' ? Length::ll : Length::l;
            p += length == Length::ll ? 2 : 1;
            break;
        case 'j': length = Length::j; ++p; break;
        case 'z': length = Length::z; ++p; break;
        case 't': length = Length::t; ++p; break;
        case 'L': length = Length::L; ++p; break;
        default: break;
        }
        char c = *p;
        Argument a = Argument::Int;
        if (integerConversion(c)) {
            switch (length) {
            case Length::None: case Length::hh: case Length::h: a = Argument::Int; break;
            case Length::l: a = Argument::Long; break;
            case Length::ll: a = Argument::LongLong; break;
            case Length::j: a = Argument::IntMax; break;
            case Length::z: a = Argument::Size; break;
            case Length::t: a = Argument::PtrDiff; break;
            case Length::L: out.valid = false; return out;
            }
        } else if (realConversion(c) && (length == Length::None || length == Length::l || length == Length::L)) {
            // An l changes nothing for reals: "%lf" and "%f" both read a double.
            a = length == Length::L ? Argument::LongDouble : Argument::Double;
        } else if (c == 'c' && (length == Length::None || length == Length::l)) {
            // A plain character is passed as an int, so "%c" and "%d" count as the same argument.
            a = length == Length::l ? Argument::WideChar : Argument::Int;
        } else if (c == 's' && (length == Length::None || length == Length::l)) {
            a = length == Length::l ? Argument::WideString : Argument::String;
        } else if (c == 'p' && length == Length::None) {
            a = Argument::Pointer;
        } else {
            // %n writes through an argument; anything else (or the end of the text) is no conversion.
            out.valid = false;
            // Stops at once, as what later conversions would read is no longer known.
            return out;
        }
        out.arguments.push_back(a);
    }
    return out;
}

// Compares what is read, not how it is shown: "%5d" matches "%i", but "%d %s" does not match "%s
// %d", which would take a number for a pointer.
bool sameConversions(const char *original, const char *translated) {
    Conversions a = conversionsOf(original), b = conversionsOf(translated);
    return a.valid && b.valid && a.arguments == b.arguments;
}

}  // namespace zt::formats
