// The movie layer that stands for QuickTime: started with the library; the
// QuickTime module is registered only when it started.
#include "foundation/subsystem_hooks.h"
#include "platform/movie_files.h"

namespace zt::hooks {

void startMovieLayer() {
    if (ZTEnv) ZTEnv->quickTimeStarted = zt::platform::movie::startMovieLayer() ? 1 : 0;
}

void stopMovieLayer() {
    if (ZTEnv && ZTEnv->quickTimeStarted) zt::platform::movie::stopMovieLayer();
    if (ZTEnv) ZTEnv->quickTimeStarted = 0;
}

}  // namespace zt::hooks
