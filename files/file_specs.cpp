// Making, copying and taking apart file specs.
#include <cstring>

#include "files/path_parts.h"
#include "files/system_errors.h"
#include "zt_files.h"

namespace {

// The error is set before the allocation and cleared only on success, so a failed one leaves the
// general error behind. The length excludes the final NUL.
char *allocSpec(size_t length) {
    zt::files::setError(ZTERR_General);
    auto *spec = static_cast<char *>(AllocMemoryZT(length + 1, 0));
    if (spec) zt::files::setError(ZTERR_None);
    return spec;
}

}  // namespace

char *MakeFileSpecZT(const char *path) {
    if (!path) return nullptr;
    size_t length = std::strlen(path);
    char *spec = allocSpec(length);
    if (spec) std::memcpy(spec, path, length + 1);
    return spec;
}

char *CopyFileSpecZT(const char *spec) { return MakeFileSpecZT(spec); }

void FreeFileSpecZT(char *spec) { FreeMemoryZT(spec); }

// The extension is given without its ".": "a.txt" with "bak" gives "a.bak", and a null or empty
// extension gives "a.". The result is a new spec.
char *MakeNewFileSpecZT(const char *spec, const char *extension) {
    if (!spec) return nullptr;
    if (!extension) extension = "";
    size_t length = std::strlen(spec);
    // A "." among the last five characters (and within the name part) starts the old extension.
    size_t keep = length;
    size_t nameStart = zt::files::namePartOffset(spec);
    // The dot of "photo.jpeg" is the fifth character from the end and is still found; "a.config"
    // has it further left and becomes "a.config.bak".
    for (size_t i = length; i > 0 && length - i < 5; --i) {
        // Keeps a dot in a folder name from being taken: "/a.b/c" becomes "/a.b/c.bak".
        if (i - 1 < nameStart) break;
        if (spec[i - 1] == '.') {
            keep = i - 1;
            break;
        }
    }
    size_t extensionLength = std::strlen(extension);
    char *result = allocSpec(keep + 1 + extensionLength);
    if (!result) return nullptr;
    std::memcpy(result, spec, keep);
    result[keep] = '.';
    std::memcpy(result + keep + 1, extension, extensionLength + 1);
    return result;
}

void GetFileNameZT(const char *spec, char *to) {
    if (!to) return;
    if (!spec) {
        *to = 0;
        return;
    }
    // The caller's buffer must hold the name and its NUL. A spec ending in "/" gives an empty
    // name.
    std::strcpy(to, spec + zt::files::namePartOffset(spec));
}

int GetPathZT(const char *spec, char *to) {
    if (!to) return 1;
    if (!spec) {
        *to = 0;
        return 1;
    }
    size_t name = zt::files::namePartOffset(spec);
    // A spec without "/" is copied whole instead of giving an empty path.
    if (name == 0) {
        std::memmove(to, spec, std::strlen(spec) + 1);
    } else {
        // Uses memmove because the target may be the spec itself.
        std::memmove(to, spec, name);
        to[name] = 0;
    }
    return 1;
}

int FileSpecCompareZT(const char *a, const char *b) {
    // Two null specs count as equal, a null and a real one as different.
    if (!a || !b) return a == b ? 1 : 0;
    return CompareNamesZT(a, b) == 0 ? 1 : 0;
}

void TruncateExtensionZT(char *spec) {
    if (!spec) return;
    if (char *dot = std::strrchr(spec, '.')) *dot = 0;
}

void ConvertDOStoPathZT(char *) {}

void ConvertPathtoDOSZT(char *) {}

void FileSpecToDosZT(char *to, const char *spec) {
    if (!to) return;
    if (!spec) {
        *to = 0;
        return;
    }
    std::memmove(to, spec, std::strlen(spec) + 1);
}
