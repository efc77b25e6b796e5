// Helpers of the plug-in tests: the test modules built beside the tests, and
// damaged copies of them.
#ifndef ZT_TESTS_PLUGINS_PLUGIN_SUPPORT_H
#define ZT_TESTS_PLUGINS_PLUGIN_SUPPORT_H

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace zt::test {

inline std::string builtPlugin(const std::string &name) { return std::string(ZT_TEST_PLUGIN_DIR) + name; }

// A copy of `from` with `bytes` replaced at `offset` (or cut there when `bytes` is empty).
inline std::string alteredCopy(const TempFolder &folder, const std::string &from, const std::string &name,
                               size_t offset, const std::string &bytes) {
    std::string contents = readAll(from);
    if (bytes.empty()) contents.resize(offset);
    else contents.replace(offset, bytes.size(), bytes);
    return folder.write(name, contents);
}

// The same module built for another machine: its e_machine changed.
inline std::string foreignCopy(const TempFolder &folder, const std::string &from, const std::string &name) {
    return alteredCopy(folder, from, name, 18, std::string("\x15\x00", 2));  // 21: PowerPC 64
}

}  // namespace zt::test

#endif
