// Whether mouse input waits for the main thread: pointer moves, buttons or the
// wheel in the window system's queue, or moves held in the mouse queue.
#include "foundation/subsystem_hooks.h"
#include "gui/loop/mouse_queue.h"
#include "platform/platform.h"

namespace zt::hooks {

bool mouseInputWaiting() {
    namespace ws = zt::platform;
    constexpr uint32_t mouse = ws::messageBit(ws::MessageKind::MouseMove) | ws::messageBit(ws::MessageKind::ButtonDown) |
                               ws::messageBit(ws::MessageKind::ButtonUp) | ws::messageBit(ws::MessageKind::Wheel);
    return zt::gui::queuedMoves() > 0 || ws::messageWaiting(mouse);
}

}  // namespace zt::hooks
