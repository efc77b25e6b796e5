// Registry values files of any bytes: parsed, and what parses is written and
// read back unchanged.
#include <cstddef>
#include <cstdint>

#include "integration/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zt::registry::KeyValues values;
    if (!zt::registry::parseValues(reinterpret_cast<const char *>(data), size, &values)) return 0;
    std::string text = zt::registry::formatValues(values);
    zt::registry::KeyValues again;
    // Text the formatter wrote has to parse, so a refusal here traps, whereas a refusal of the raw
    // input above just ends the run.
    if (!zt::registry::parseValues(text.data(), text.size(), &again)) __builtin_trap();
    // With equal counts, finding every first-pass key below also rules out extra keys in the
    // second pass.
    if (again.values.size() != values.values.size()) __builtin_trap();
    for (const auto &[key, value] : values.values) {
        auto other = again.values.find(key);
        if (other == again.values.end() || other->second.type != value.type || other->second.data != value.data ||
            other->second.number != value.number)
            __builtin_trap();
    }
    return 0;
}
