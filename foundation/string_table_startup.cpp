// The library's own string file, loaded at start-up: from the program's home
// folder when it has one there, otherwise from the installed data folder (found
// beside the installed library first, then where it was configured to go).
#include <new>
#include <string>

#include "foundation/data_folders.h"
#include "foundation/string_table_store.h"
#include "foundation/string_tables.h"
#include "foundation/subsystem_hooks.h"
#include "zt_files.h"

namespace zt::hooks {

namespace {

constexpr const char *LibraryStringFile = "Locale/ZTLibStr.txt";

bool holdsStringFile(const std::string &folder) {
    std::string path = folder + LibraryStringFile;
    return FileExistsZT(path.data()) != 0;
}

// The library string file loaded at the start; empty when none was found.
std::string loadedFrom;

}  // namespace

bool loadLibraryStrings() {
    if (!ZTEnv) return false;
    try {
        std::string home = ZTEnv->homeFolder ? ZTEnv->homeFolder : "";
        for (const std::string &folder : {home, zt::data::folderBesideLibrary(), zt::data::installedFolder()}) {
            if (!folder.empty() && holdsStringFile(folder)) {
                loadedFrom = folder + LibraryStringFile;
                // A file that cannot be read or parsed was reported; only running out of memory stops the start.
                return zt::strings::appendStringFile(folder, LibraryStringFile) || GetErrorZT() != ZTERR_General;
            }
        }
    } catch (const std::bad_alloc &) {
        ZTEnv->errorCode = ZTERR_General;
        return false;
    }
    return true;
}

void freeStringTable() {
    zt::strings::freeTable();
    loadedFrom.clear();
}

}  // namespace zt::hooks

const char *LibraryStringFileZT(void) { return zt::hooks::loadedFrom.c_str(); }
