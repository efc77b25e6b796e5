// The actions ztview's keyboard shortcut file binds keys to.
#ifndef ZTVIEW_KEY_ACTIONS_H
#define ZTVIEW_KEY_ACTIONS_H

#include <ztlib.h>

namespace ztview {

enum Action : uint32_t {
    ActionPlayPause = 1,
    ActionNextFrame,
    ActionPreviousFrame,
    ActionNextSecond,
    ActionPreviousSecond,
    ActionFirstFrame,
    ActionLastFrame,
    ActionQuit,
    ActionOpen,
    ActionClose,
    ActionAbout,
    ActionMute,
    ActionFullScreen,
    ActionActualSize,
    ActionFitToWindow,
};

// The name of the shortcut file, beside the program or in its data folder.
constexpr const char *KeyFileName = "ztview.keys";

// The section chain the shortcut file is read into.
ZTKeySection *keySections();

// The key file's name relative to the library's home folder (the program's
// folder): ztview.keys beside the program, else the installed data folder's.
const char *keyFilePath(const char *homeFolder);

}  // namespace ztview

#endif
