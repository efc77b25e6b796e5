// Machine-wide named values of the file-backed settings store: a key is a
// folder under the store's root (its path parts separated by "\" or "/"),
// each value a file in it whose contents are the value's text.
//
// The root is the folder named by the environment variable
// ZTLIB_REGISTRY_ROOT when it is set, else /etc/xdg/ztlib/registry/.
#ifndef ZT_PLATFORM_MACHINE_VALUES_H
#define ZT_PLATFORM_MACHINE_VALUES_H

#include <cstddef>
#include <string>

namespace zt::platform {

// The text of value `name` of `keyPath`, at most `limit` bytes (a trailing
// line end dropped); false when the key or value is missing, unreadable or longer.
bool readMachineValue(const char *keyPath, const char *name, size_t limit, std::string *text);

}  // namespace zt::platform

#endif
