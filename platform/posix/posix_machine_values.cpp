/*
 * Looks up a named text value in a tree of plain files: the key path becomes folders below a root
 * taken from the environment or a fixed default, and the file's content without its line ending is
 * the value.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine_values.h"

namespace zt::platform {

namespace {

// A key path part may not climb out of the store.
bool safePart(const std::string &part) { return !part.empty() && part != "." && part != ".."; }

}  // namespace

bool readMachineValue(const char *keyPath, const char *name, size_t limit, std::string *text) {
    text->clear();
    if (!keyPath || !name || !*name || std::strchr(name, '/') || std::strcmp(name, "..") == 0) return false;
    const char *root = std::getenv("ZTLIB_REGISTRY_ROOT");
    std::string path = root && *root ? root : "/etc/xdg/ztlib/registry";
    if (path.back() != '/') path += '/';
    std::string part;
    for (const char *p = keyPath;; ++p) {
        // Both slashes separate parts and empty parts vanish: \Soft\\App/ becomes Soft/App/.
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (!part.empty()) {
                if (!safePart(part)) return false;
                path += part + '/';
            }
            part.clear();
            if (!*p) break;
        } else {
            part += *p;
        }
    }
    path += name;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Two spare bytes leave room for "\r\n". With limit 4, "abcd\r\n" yields "abcd", while "abcde"
    // stays too long and is refused.
    std::string value(limit + 2, '\0');
    size_t got = std::fread(value.data(), 1, value.size(), file);
    std::fclose(file);
    value.resize(got);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    if (value.size() > limit || value.find('\0') != std::string::npos) return false;
    *text = value;
    return true;
}

}  // namespace zt::platform
