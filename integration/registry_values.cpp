// GetRegistryValueZT over the file-backed registry store.
#include <cstring>

#include "integration/registry_store.h"
#include "zt_integration.h"

namespace {

constexpr size_t ValueRoom = 255;

}  // namespace

int GetRegistryValueZT(char *value, const char *keyPath) {
    if (value) *value = 0;
    if (!value || !keyPath) return 0;
    zt::registry::Value found;
    if (!zt::registry::findValue(keyPath, nullptr, &found) || found.type != zt::registry::ValueType::Text)
        return 0;
    // The text and its terminator must fit; a text holding a zero ends there.
    std::string text = found.data.substr(0, found.data.find('\0'));
    if (text.size() + 1 > ValueRoom) return 0;
    std::memcpy(value, text.c_str(), text.size() + 1);
    return 1;
}
