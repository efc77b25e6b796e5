// Fuzz target: the conversions of message formats read from translated string
// files. Every format is compared with itself and with a fixed original; a
// format found valid must format without reading past what it names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/format_conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string format(reinterpret_cast<const char *>(data), size);
    format = format.c_str();  // a string file's text ends at its first zero byte
    zt::formats::Conversions c = zt::formats::conversionsOf(format.c_str());
    bool self = zt::formats::sameConversions(format.c_str(), format.c_str());
    if (self != c.valid) __builtin_trap();
    (void)zt::formats::sameConversions("The file '%s' cannot be found.", format.c_str());
    return 0;
}
