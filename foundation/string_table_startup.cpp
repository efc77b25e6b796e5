// The library's own string file, loaded at start-up: from the program's home
// folder when it has one there, otherwise from the installed data folder.
#include <string>

#include "foundation/string_table_store.h"
#include "foundation/string_tables.h"
#include "foundation/subsystem_hooks.h"
#include "zt_files.h"

namespace zt::hooks {

namespace {

constexpr const char *LibraryStringFile = "Locale/ZTLibStr.txt";

#ifdef ZT_DATA_INSTALL_DIR
constexpr const char *InstalledDataFolder = ZT_DATA_INSTALL_DIR;
#else
constexpr const char *InstalledDataFolder = "";
#endif

bool holdsStringFile(const std::string &folder) {
    std::string path = folder + LibraryStringFile;
    return FileExistsZT(path.data()) != 0;
}

}  // namespace

void loadLibraryStrings() {
    if (!ZTEnv) return;
    std::string home = ZTEnv->homeFolder ? ZTEnv->homeFolder : "";
    if (holdsStringFile(home))
        zt::strings::appendStringFile(home, LibraryStringFile);
    else if (*InstalledDataFolder && holdsStringFile(InstalledDataFolder))
        zt::strings::appendStringFile(InstalledDataFolder, LibraryStringFile);
}

void freeStringTable() { zt::strings::freeTable(); }

}  // namespace zt::hooks
