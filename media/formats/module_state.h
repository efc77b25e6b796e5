// The per-clip state record of a built-in module that reads one open file:
// attached to the clip's module data on open, detached and freed on close.
#ifndef ZT_MEDIA_FORMATS_MODULE_STATE_H
#define ZT_MEDIA_FORMATS_MODULE_STATE_H

#include <new>

#include "files/system_errors.h"
#include "zt_files.h"
#include "zt_media.h"

namespace zt::media {

template <class State>
State *moduleState(ZTClip *clip) {
    return static_cast<State *>(clip->moduleData);
}

template <class State>
void closeModuleState(ZTClip *clip) {
    State *state = moduleState<State>(clip);
    if (!state) return;
    CloseFileZT(state->file);
    delete state;
    clip->moduleData = nullptr;
}

// Opens the clip's file for reading and attaches a fresh state holding it;
// null (with the error set) when either fails.
template <class State>
State *openModuleState(ZTClip *clip) {
    if (!clip->fileSpec) return nullptr;
    ZTFileInfo *file = OpenFileZT(clip->fileSpec, ZTFileRead);
    if (!file) return nullptr;
    auto *state = new (std::nothrow) State;
    if (!state) {
        CloseFileZT(file);
        ::zt::files::setError(ZTERR_General);
        return nullptr;
    }
    state->file = file;
    clip->moduleData = state;
    return state;
}

}  // namespace zt::media

#endif
