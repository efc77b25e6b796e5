// The string file loader over hostile input: the input is a header, a zero
// byte, then the string file (without a zero byte both are the input).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/string_table_store.h"
#include "foundation/string_tables.h"
#include "zt_foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Started once: the start-up would otherwise be nearly all of the time.
    static ZTEnvironment *env = [] {
        ZTEnvironment *e = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        SetErrorModeZT(2);  // messages answered unseen
        std::atexit(CleanUpZT);
        return e;
    }();
    if (!env) return 0;
    // Each input starts from an empty table, as a fresh start would.
    zt::strings::freeTable();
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
    return 0;
}
