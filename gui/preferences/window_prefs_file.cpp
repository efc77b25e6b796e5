// The application's window preferences file: read once at start-up, written
// when the library stops and whenever the application asks, and the exported
// look-up of a palette's entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/subsystem_hooks.h"
#include "gui/palettes/palette_internal.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/preferences/window_prefs.h"
#include "gui/windows/window_layer.h"
#include "platform/window_system.h"

namespace zt::prefs {

namespace {

constexpr long MaxFileBytes = 1L << 20;  // far beyond any real file; larger ones are not ours

// The one placement shared by reading, saving and freeing. Each Preferences made by
// environmentPreferences points at this same object, so a change through one is seen by the next.
AppPlacement &appPlacement() {
    static AppPlacement placement;
    return placement;
}

// The application name as one safe path component.
std::string folderName(const char *appName) {
    std::string name;
    // Separators become underscores, so "a/b" gives the single folder "a_b". An empty name, "."
    // and ".." get a leading underscore below, since as path components they would not name a
    // folder of their own.
    for (const char *p = appName; *p; ++p) name += (*p == '/' || *p == '\\') ? '_' : *p;
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

}  // namespace

// Parents are made before their children: "/a/b/c.txt" makes "/a", then "/a/b". The search starts
// at 1 to pass over the root's slash, and the part after the last slash is taken as the file and
// not made.
void makeFolders(const std::string &file) {
    for (size_t at = 1; (at = file.find('/', at)) != std::string::npos; ++at)
        mkdir(file.substr(0, at).c_str(), 0700);  // existing folders simply stay
}

namespace {

void ignored(const std::string &path, const char *reason) {
    std::fprintf(stderr, "ZTLib: window preferences %s ignored: %s\n", path.c_str(), reason);
}

}  // namespace

// Hands out pointers, not copies: what readPreferences stores through them lands directly in the
// environment's list and the shared placement. ZTEnv must be set. The screen size stays 0 until
// the caller or the reader fills it.
Preferences environmentPreferences() {
    Preferences p;
    p.windows = &ZTEnv->windowPrefList;
    p.app = &appPlacement();
    return p;
}

std::string preferencesPath() {
    ZTEnvironment *env = ZTEnv;
    if (!env || !env->appName || !*env->appName) return {};
    std::string base;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // An absolute path is required here and for HOME, since a relative one would make the file's
    // place depend on the current folder. With HOME "/home/u" and the application "Demo" the
    // result is "/home/u/.config/Demo/WindowPrefs.txt".
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.config";
    }
    return base + "/" + folderName(env->appName) + "/WindowPrefs.txt";
}

}  // namespace zt::prefs

namespace zt::hooks {

void readWindowPreferences() {
    using namespace zt::prefs;
    // Cleared before the early returns, so that none of them leaves a placement from an earlier
    // start behind.
    appPlacement() = {};
    std::string path = preferencesPath();
    if (path.empty()) return;
    ZTFileInfo *file = OpenFileZT(path.data(), ZTFilePermission(0));
    if (!file) {
        ZTEnv->errorCode = ZTERR_None;  // no file yet: nothing to restore
        return;
    }
    if (GetFileLengthZT(file) > MaxFileBytes) {
        CloseFileZT(file);
        ignored(path, "it is too large");
        return;
    }
    Preferences prefs = environmentPreferences();
    const char *reason = nullptr;
    bool ok = readPreferences(file, &prefs, &reason);
    CloseFileZT(file);
    if (!ok) {
        // The reader adds to the live list as it goes, so a failed read may have left windows and
        // a placement there. Both are emptied: the file counts as a whole or not at all.
        freeWindowEntries(prefs.windows);
        appPlacement() = {};
        ignored(path, reason);
    }
    // Reached after a good and a failed read alike, so an unusable file does not show up as a
    // start-up error.
    ZTEnv->errorCode = ZTERR_None;
}

void freeWindowPreferences() {
    if (ZTEnv) zt::prefs::freeWindowEntries(&ZTEnv->windowPrefList);
    // Reset even without an environment, as the placement lives outside it.
    zt::prefs::appPlacement() = {};
}

void saveWindowPreferences() {
    std::string path = zt::prefs::preferencesPath();
    if (path.empty()) return;
    // A program that never showed a named palette leaves no file behind.
    zt::gui::recordWindowPositions();
    // Tested after the recording, which works on this same list.
    if (List_Empty(&ZTEnv->windowPrefList)) return;
    zt::prefs::makeFolders(path);
    // Written beside and renamed over, so a failed write never leaves half a file.
    std::string temporary = path + ".new";
    ZTFileInfo *file = CreateFileZT(temporary.data(), ZTFilePermission(1), 0, 0);
    if (!file) return;
    SaveWindowPositionsZT(file);
    CloseFileZT(file);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

}  // namespace zt::hooks

using namespace zt::prefs;

int SaveWindowPositionsZT(ZTFileInfo *file) {
    ZTEnvironment *env = ZTEnv;
    if (!env || !file) return 0;
    // Recording comes before marking, so the hidden flags are set on the list as it will be
    // written.
    zt::gui::recordWindowPositions();
    zt::gui::markClosedPalettes();
    AppPlacement &app = appPlacement();
    // Without a main window of positive width, the placement known so far, such as the one read at
    // start-up, is kept and written again.
    if (ZTWindow *main = zt::wl::mainWindow(); main && main->width > 0) {
        ZTRectT<long> outer;
        GetWindowRectZT(main, &outer);
        app.known = true;
        app.maximised = zt::gui::mainWindowMaximised() ? 1 : 0;
        app.x = int32_t(outer.x);
        app.y = int32_t(outer.y);
        app.width = int32_t(outer.width);
        app.height = int32_t(outer.height);
    }
    Preferences prefs = environmentPreferences();
    ZTRectT<long> screen = zt::gui::screenOfMonitors();
    prefs.screenWidth = screen.width;
    prefs.screenHeight = screen.height;
    writePreferences(file, prefs);
    return 1;
}

int GetPalettePrefsZT(const char *name, int *visible, ZTWindow **window, unsigned long *windowId, unsigned long *x,
                      unsigned long *y, unsigned long *width, unsigned long *height, int *active) {
    // Set before any check, so a palette without an entry counts as visible. The other outputs are
    // optional too and stay untouched when 0 is returned.
    if (visible) *visible = 1;
    ZTEnvironment *env = ZTEnv;
    if (!env || !name) return 0;
    WindowEntry *holder = nullptr;
    PaletteEntry *entry = zt::gui::findEntry(name, &holder);
    if (!entry) return 0;
    ZTRectT<long> at = zt::gui::restoredPosition(holder, entry);
    // A negative coordinate, as on a monitor left of the origin, wraps to a large unsigned value;
    // casting it back to long restores it.
    if (x) *x = (unsigned long)at.x;
    if (y) *y = (unsigned long)at.y;
    if (width) *width = (unsigned long)(long)entry->width;
    if (height) *height = (unsigned long)(long)entry->height;
    if (active) *active = entry->active;
    if (visible) *visible = !entry->hidden;
    if (windowId) *windowId = holder->node.id;
    if (window) *window = zt::gui::windowOfEntry(holder);
    return 1;
}

// Frees the entries only. The application window's placement stays, unlike in
// freeWindowPreferences.
void FreeWindowPrefsZT(void) {
    if (ZTEnv) freeWindowEntries(&ZTEnv->windowPrefList);
}
