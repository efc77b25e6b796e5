// Registry values kept in files. Each key is a folder of the store named by
// its path ("Software\Orvane\Ondra" -> software/orvane/ondra/, matched without
// regard to ASCII case), and its values are lines of the file "values" there:
//   name=text:escaped text | name=number:decimal | name=binary:hex digits
// "@" names the key's default (unnamed) value; "#" starts a comment line.
// Two stores exist: the user's ($XDG_CONFIG_HOME/ztlib/registry, else
// ~/.config/ztlib/registry) and the machine's (/etc/xdg/ztlib/registry).
// ZTLIB_REGISTRY_ROOT, when set, replaces both: R/user and R/machine.
#ifndef ZT_INTEGRATION_REGISTRY_STORE_H
#define ZT_INTEGRATION_REGISTRY_STORE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace zt::registry {

enum class Scope { User, Machine };
enum class ValueType { Text, Number, Binary };

struct Value {
    ValueType type = ValueType::Text;
    std::string data;     // text or binary bytes
    uint32_t number = 0;  // a number value
};

// Values of one key by their lower-cased name ("" for the default value);
// each keeps the name as written in `names`.
struct KeyValues {
    std::map<std::string, Value> values;
    std::map<std::string, std::string> names;
};

// Parses the text of a values file. False (and nothing kept) when any line is
// malformed: a damaged file reads as a key that cannot be read.
bool parseValues(const char *text, size_t length, KeyValues *out);
std::string formatValues(const KeyValues &values);

// The store's folder for a scope, ending with "/"; empty when it cannot be told.
std::string storeFolder(Scope scope);
// The folder of a key, ending with "/"; empty for an unfit path ("..", ".",
// or no name at all).
std::string keyFolder(Scope scope, const char *keyPath);

bool keyExists(Scope scope, const char *keyPath);
// Reads a key's values; false when the key is missing or cannot be read.
bool readKey(Scope scope, const char *keyPath, KeyValues *out);
// Creates the key (and those above it) when missing.
bool createKey(Scope scope, const char *keyPath);
// Reads one value (null or empty name: the default value).
bool readValue(Scope scope, const char *keyPath, const char *name, Value *out);
// Stores one value, replacing the file as a whole so that readers never see
// half of it; the key is created when missing.
bool writeValue(Scope scope, const char *keyPath, const char *name, const Value &value);
bool deleteValue(Scope scope, const char *keyPath, const char *name);

// The value as an application sees it: the user's store first, then the machine's.
bool findValue(const char *keyPath, const char *name, Value *out);

}  // namespace zt::registry

#endif
