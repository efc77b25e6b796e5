// Stored specs over hostile input: each is read from a file in memory and
// validated without touching the disk beyond existence checks; the reader must
// always land inside or at the end of the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zt_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Started once: the start-up would otherwise be nearly all of the time.
    static ZTEnvironment *env = [] {
        ZTEnvironment *e = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        SetErrorModeZT(2);
        std::atexit(CleanUpZT);
        return e;
    }();
    if (!env) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ZTFileInfo *file = OpenFileinMemoryZT(bytes.data(), long(bytes.size()), ZTFileRead);
    if (file) {
        char stored[ZTMaxStoredPath + 1];
        int isSequence = 0;
        for (int i = 0; i < 16; ++i) {
            unsigned long before = SeekFileZT(file, 0, 1);
            char *spec = ReadFileSpecZT(file, ZTFS_NoCheck, 0UL, ZTFS_StoredPath,
                                        reinterpret_cast<unsigned long>(stored), ZTFS_IsSequence,
                                        reinterpret_cast<unsigned long>(&isSequence), TagDone);
            FreeFileSpecZT(spec);
            unsigned long after = SeekFileZT(file, 0, 1);
            if (after > bytes.size()) __builtin_trap();
            if (after == before) break;
        }
        SeekFileZT(file, 0, 0);
        char *spec = ReadFileSpecZT(file, TagDone);  // validated: the stored path as a real path
        FreeFileSpecZT(spec);
        CloseFileZT(file);
    }
    return 0;
}
