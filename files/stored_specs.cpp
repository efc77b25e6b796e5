// The stored form of a spec inside the library's files: a big-endian length N
// (the text, its zero and a pad byte to an even size), then N bytes.
#include <cstring>

#include "files/spec_validation.h"
#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "zt_files.h"

namespace {

// N values a stored path of at most ZTMaxStoredPath characters can have;
// anything larger is still skipped as a whole, only its text is cut.
constexpr long StoredTextRoom = ZTMaxStoredPath + 1;

}  // namespace

int WriteFileSpecZT(ZTFileInfo *file, const char *spec) {
    if (!file || !spec) return 0;
    size_t length = std::strlen(spec);
    if (length > 0x7FFFFFF0u) return 0;
    long stored = long((length + 2) & ~size_t(1));
    if (!PutLongZT(file, stored)) return 0;
    static const char pad[2] = {0, 0};
    if (!WriteFileZT(file, spec, length)) return 0;
    return WriteFileZT(file, pad, static_cast<unsigned long>(stored) - length);
}

char *ReadFileSpecZT(ZTFileInfo *file, TagItem *tags) {
    if (!file) return nullptr;
    long stored = 0;
    if (!GetLongZT(file, &stored)) return nullptr;
    if (stored < 0) {
        zt::files::setError(ZTERR_BadFormat);
        return nullptr;
    }
    unsigned long after = SeekFileZT(file, 0, 1);
    char path[StoredTextRoom + 1];
    long wanted = stored < StoredTextRoom ? stored : StoredTextRoom;
    bool complete = ReadFileZT(file, path, static_cast<unsigned long>(wanted)) != 0;
    char *result = nullptr;
    if (complete) {
        path[wanted] = 0;
        path[ZTMaxStoredPath] = 0;
        result = zt::files::validateSpec(path, tags);
    }
    SeekFileZT(file, long(after + static_cast<unsigned long>(stored)), 0);
    return result;
}

char *ReadFileSpecZT(ZTFileInfo *file, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, ReadFileSpecZT(file, zt_tags));
}
