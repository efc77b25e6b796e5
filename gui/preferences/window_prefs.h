// The window preferences in memory, their text file, and where that file lives.
#ifndef ZT_GUI_WINDOW_PREFS_H
#define ZT_GUI_WINDOW_PREFS_H

#include <string>

#include "zt_files.h"
#include "zt_gui.h"

namespace zt::prefs {

// One remembered window: node.id is the pseudo window's id, 0 for a real window.
struct WindowEntry {
    Node node;
    List palettes;             // PaletteEntry
    int32_t x, y;              // client position
};

// One remembered palette: node.name is its preferences name (or title).
struct PaletteEntry {
    Node node;
    int32_t active;            // it was its window's shown palette
    int32_t hidden;            // it was closed when saved
    int32_t width, height;     // floaters: the tab strip is included in the height
};

// The application window's outer rectangle and state when saved.
struct AppPlacement {
    bool known = false;
    int32_t maximised = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct Preferences {
    List *windows;             // WindowEntry
    AppPlacement *app;
    long screenWidth = 0, screenHeight = 0;
};

// Reads the text form into the preferences. False, with the reason, when the
// header or the screen line is missing; entries read so far are kept then and
// the caller frees them.
bool readPreferences(ZTFileInfo *file, Preferences *into, const char **reason);
// Writes the text form; false when a write failed.
bool writePreferences(ZTFileInfo *file, const Preferences &from);
void freeWindowEntries(List *windows);

// The environment's preferences and the application window placement.
Preferences environmentPreferences();
// The file of the running application under the user's configuration folder;
// empty without an application name or a home.
std::string preferencesPath();
// Makes the folders above a file path.
void makeFolders(const std::string &file);

}  // namespace zt::prefs

#endif
