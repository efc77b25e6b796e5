// ztview: shows the frames of a clip in a palette: the frame, a slider, a
// timecode field, play and pause, and what the clip is.
//
//   ztview [CLIP]
//   ztview --headless [--frames N] [--screenshot FILE.png] [CLIP]
#include <ztlib.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "command_line.h"
#include "key_actions.h"
#include "sample_clip.h"
#include "viewer.h"

namespace ztview {

Viewer &viewer() {
    static Viewer v;
    return v;
}

}  // namespace ztview

int main(int argc, char **argv) {
    using namespace ztview;
    Viewer &v = viewer();
    std::string error;
    if (!parseCommandLine(argc, argv, &v.options, &error)) {
        std::fprintf(stderr, "ztview: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (v.options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (v.options.headless) {
        // The window layer runs on the offscreen driver when no display is named.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // No class name: with one, a second viewer would hand its arguments to the
    // first and stop, and viewers of different clips are meant to run side by side.
    // No frame either: the one clip shows in the main window itself.
    ZTEnvironment *env = InitZT(handleEvent, "ztview", nullptr, nullptr, ZTI_NoFrame, 1UL, TagDone);
    if (!env) {
        std::fprintf(stderr, "ztview: the library did not start (error %lu)\n", GetErrorZT());
        return 1;
    }
    if (v.options.headless) SetErrorModeZT(1);  // nobody is there to answer a message
    if (v.options.mute) MuteAudioZT(1);
    SetKeyFileZT(keyFilePath(env->homeFolder), keySections());
    InitFormatModulesZT(nullptr);
    if (!buildMenus()) std::fprintf(stderr, "ztview: the menu bar cannot be made\n");

    v.path = v.options.clip;
    // A pattern typed as for other tools (take%04d.ei, frame.#.png) names its
    // sequence unless a file of that very name exists.
    if (char pattern[4096]; !v.path.empty() && access(v.path.c_str(), F_OK) != 0 &&
                            SequencePatternToTemplateZT(v.path.c_str(), pattern, sizeof pattern))
        v.path = pattern;
    if (v.path.empty()) {
        v.path = sampleClip(&error);
        if (v.path.empty()) {
            std::fprintf(stderr, "ztview: cannot make the sample clip: %s\n", error.c_str());
            CleanUpZT();
            return 1;
        }
    }
    if (!startReader()) {
        std::fprintf(stderr, "ztview: out of memory\n");
        CleanUpZT();
        return 1;
    }
    HandleGUIZT();
    closeClip();
    CleanUpZT();
    return v.exitCode;
}
