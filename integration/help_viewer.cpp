// Help files of the folder "Help/" in the home folder, opened by the desktop's viewer.
#include <cstdlib>
#include <string>

#include "foundation/subsystem_hooks.h"
#include "platform/processes.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_integration.h"
#include "Locale/ZTLibStr.h"

namespace {

constexpr const char *HelpFolder = "Help/";
constexpr const char *DefaultViewer = "xdg-open";

// The viewer is a command run with the file as its one argument; no shell
// reads the setting, so it names a program and nothing more.
bool openInViewer(const char *spec) {
    const char *setting = std::getenv("ZTLIB_HELP_COMMAND");
    std::string command = setting && *setting ? setting : DefaultViewer;
    std::string program = zt::platform::findInPath(command);
    if (program.empty()) return false;
    return zt::platform::startProcess(program, {command, spec}) == 0;
}

}  // namespace

int HelpZT(char *name, TagItem *) {
    if (!name || !ZTEnv || !ZTEnv->homeFolder) return 0;
    std::string path = std::string(ZTEnv->homeFolder) + HelpFolder + name;
    char *spec = MakeFileSpecZT(path.c_str());
    if (!spec) return 0;
    int found = FileExistsZT(spec);
    if (found) {
        if (!openInViewer(spec)) UserMessageZT(ZTStringId(ZTS_HelpFailed));
    } else {
        UserMessageZT(ZTStringId(ZTS_HelpMissing));
    }
    FreeFileSpecZT(spec);
    return found ? 1 : 0;
}

int HelpZT(char *name, ZTTagArg, ...) { return HelpZT(name, static_cast<TagItem *>(nullptr)); }

namespace zt::hooks {

// The desktop's viewer runs on its own and is not the application's to close.
void closeHelp() {}

}  // namespace zt::hooks
