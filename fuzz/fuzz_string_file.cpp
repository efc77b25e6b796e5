// The string file loader over hostile input: the input is a header, a zero
// byte, then the string file (without a zero byte both are the input).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/string_tables.h"
#include "zt_foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) return 0;
    SetErrorModeZT(2);  // messages answered unseen
    std::string_view input(reinterpret_cast<const char *>(data), size);
    size_t split = input.find('\0');
    std::string_view header = split == std::string_view::npos ? input : input.substr(0, split);
    std::string_view file = split == std::string_view::npos ? input : input.substr(split + 1);
    // Twice, so that appending to an existing table and duplicates are exercised.
    for (int pass = 0; pass < 2; ++pass) zt::strings::appendTexts(file, header, "fuzz.txt");
    for (uint32_t id = 0; id < 64; ++id) {
        const char *text = GetStringZT(id);
        if (!text || std::strlen(text) > size) __builtin_trap();
    }
    CleanUpZT();
    return 0;
}
