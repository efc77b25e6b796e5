// The event loop's state shared by the window layer's files: loop levels,
// busy count, mouse tracking and unlimited movement.
#ifndef ZT_GUI_LOOP_STATE_H
#define ZT_GUI_LOOP_STATE_H

#include <cstdint>

namespace zt::gui {

struct LoopState {
    int loopDepth = 0;           // nested HandleGUIZT levels
    int modalDepth = 0;
    bool modalEnd = false;       // the innermost modal loop is to end
    bool modalStepsJobs = false; // the next modal loop runs as an outermost one and steps jobs
    int nestedPumps = 0;         // AdvanceGUIZT calls in progress: no job steps meanwhile
    long busy = 0;               // BusyZT minus NotBusyZT
    bool tracking = false;       // TrackMouseZT
    bool infinite = false;       // InfiniteMouseMovesZT
    bool wrap = false;           // WrapMouseMovesZT
    long savedPointerX = 0, savedPointerY = 0;  // where unlimited movement began
    bool pointerSaved = false;
    long virtualX = 0, virtualY = 0;            // reported position while moving without limit
    long lastX = 0, lastY = 0;                  // pointer of the previous move (desktop)
    long exitCode = 0;           // the quit message's exit code
};

LoopState &loop();
// Resets the state for a fresh start of the user interface.
void resetLoop();

}  // namespace zt::gui

#endif
