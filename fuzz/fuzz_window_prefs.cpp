// Window preferences text of any bytes read into entries, written back out and
// looked up by name.
#include <cstdint>
#include <cstdlib>

#include "gui/preferences/palette_prefs.h"
#include "gui/preferences/window_prefs.h"
#include "zt_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Built on the first input and kept for the later ones; the clean-up waits for process exit.
    static ZTEnvironment *env = [] {
        ZTEnvironment *e = InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr));
        std::atexit(CleanUpZT);
        return e;
    }();
    // Inputs above 1,048,576 bytes are skipped, so the cast of size to long below cannot overflow.
    if (!env || size > (1u << 20)) return 0;

    ZTFileInfo *in = OpenFileinMemoryZT(const_cast<uint8_t *>(data), long(size), ZTFilePermission(0));
    if (!in) return 0;
    zt::prefs::Preferences prefs = zt::prefs::environmentPreferences();
    const char *reason = nullptr;
    bool ok = zt::prefs::readPreferences(in, &prefs, &reason);
    CloseFileZT(in);
    if (ok) {
        // Static, so the 65,536 bytes stay off the stack; the buffer is not cleared between
        // inputs.
        static uint8_t out[1 << 16];
        if (ZTFileInfo *file = OpenFileinMemoryZT(out, sizeof out, ZTFilePermission(1))) {
            zt::prefs::writePreferences(file, prefs);
            CloseFileZT(file);
        }
        int visible = 0, active = 0;
        unsigned long x, y, w, h, id;
        ZTWindow *window = nullptr;
        GetPalettePrefsZT("Tools", &visible, &window, &id, &x, &y, &w, &h, &active);
    }
    // Reached whether or not the text parsed, since the environment outlives this input.
    FreeWindowPrefsZT();
    return 0;
}
