// Existence, deletion and renaming of files and folders.
#include <cstring>

#include "files/system_errors.h"
#include "platform/platform.h"
#include "zt_files.h"

namespace {

// Tests, deletes and renames paths through the platform layer, whose result of 0 means success,
// and reports 1 or 0 to the caller. A failed deletion or rename stores the platform's error code
// first.
constexpr size_t RenameNameMax = 299;

// Copies a name without its trailing "/" (the root keeps it); false when too long.
bool withoutTrailingSeparator(const char *name, char (&to)[RenameNameMax + 1]) {
    size_t length = std::strlen(name);
    if (length > RenameNameMax) return false;
    std::memcpy(to, name, length + 1);
    // Only one slash goes: "a//" becomes "a/".
    if (length > 1 && to[length - 1] == '/') to[length - 1] = 0;
    return true;
}

}  // namespace

int FileExistsZT(const char *name) {
    if (!name || !*name) return 0;
    zt::platform::PathInfo info;
    return zt::platform::pathInfo(name, true, &info) == 0 ? 1 : 0;
}

int DeleteFileZT(const char *name) {
    if (!name) return 0;
    if (int error = zt::platform::removeFile(name)) {
        zt::files::setSystemError(error);
        return 0;
    }
    return 1;
}

int RenameFileZT(const char *from, const char *to) {
    if (!from || !to) return 0;
    char source[RenameNameMax + 1], target[RenameNameMax + 1];
    // A name of 300 characters or more ends here, with no system error stored; 299 characters plus
    // the zero fill the buffer exactly.
    if (!withoutTrailingSeparator(from, source) || !withoutTrailingSeparator(to, target)) return 0;
    if (int error = zt::platform::renamePath(source, target)) {
        zt::files::setSystemError(error);
        return 0;
    }
    return 1;
}
