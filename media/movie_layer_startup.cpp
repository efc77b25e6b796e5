// The movie layer that stands for QuickTime.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void startMovieLayer() {}
void stopMovieLayer() {}

}  // namespace zt::hooks
