/*
 * Ties the names of the viewer's actions to their Action codes and picks the shortcut file to
 * load. main passes the results of keyFilePath and keySections to the library together.
 */
#include "key_actions.h"

#include <unistd.h>

#include <string>

namespace ztview {

namespace {

const ZTKeyActionName ActionNames[] = {
    {"PlayPause", ActionPlayPause},   {"NextFrame", ActionNextFrame},
    {"PreviousFrame", ActionPreviousFrame}, {"NextSecond", ActionNextSecond},
    {"PreviousSecond", ActionPreviousSecond}, {"FirstFrame", ActionFirstFrame},
    {"LastFrame", ActionLastFrame},   {"Quit", ActionQuit},
    {"Open", ActionOpen},             {"Close", ActionClose},
    {"About", ActionAbout},           {"Mute", ActionMute},
    {"FullScreen", ActionFullScreen}, {"ActualSize", ActionActualSize},
    {"FitToWindow", ActionFitToWindow},
    {nullptr, 0},
};

}  // namespace

ZTKeySection *keySections() {
    // Static, so the pointer stays good after the return and each call hands out the same section.
    static ZTKeySection viewer{nullptr, "Viewer", 0, ActionNames, nullptr, nullptr, nullptr, nullptr};
    return &viewer;
}

const char *keyFilePath(const char *homeFolder) {
    static const char *const candidates[] = {KeyFileName, "../share/ztview/ztview.keys"};
    // The name is appended directly, so homeFolder must end in a slash; a null one skips the
    // checks.
    for (const char *name : candidates)
        if (homeFolder && access((std::string(homeFolder) + name).c_str(), R_OK) == 0) return name;
    return KeyFileName;  // the library reports the missing file
}

}  // namespace ztview
