// Drawing contexts as the window layer opens them.
#ifndef ZT_IMAGING_DRAWING_CONTEXTS_H
#define ZT_IMAGING_DRAWING_CONTEXTS_H

#include "platform/platform.h"
#include "zt_imaging.h"

namespace zt::draw {

// Opens a context on a top-level window's surface with the origin given. All
// contexts open on one window share its device context. Null when memory runs out.
ZTDrawInfo *openOnSurface(ZTWindow *owner, platform::Window *native, ZTNativeBitmap *surface, long originX,
                          long originY);
// Number of contexts open on the window.
long openContexts(const ZTWindow *owner);
// The window is going away: contexts still open on it draw nothing from now on.
void forgetWindow(const ZTWindow *owner);

}  // namespace zt::draw

#endif
