// The sequence check dialog's palette, for tests that drive it.
#ifndef ZT_GUI_DIALOGS_SEQUENCE_CHECK_DIALOG_H
#define ZT_GUI_DIALOGS_SEQUENCE_CHECK_DIALOG_H

#include "zt_gui.h"

namespace zt::gui {

// Gadget ids of the dialog.
enum : uint16_t {
    SeqWhole = 1,
    SeqSingle = 2,
    SeqRangeHeading = 3,
    SeqFirst = 4,
    SeqLast = 5,
    SeqCount = 6,
    SeqRateHeading = 7,
    SeqRateChoice = 8,
    SeqRate = 9,
    SeqConfirm = 10,
    SeqCancel = 11,
};

// Called once with the dialog's palette when it is on screen; null removes it.
void setSequenceDialogShownHook(void (*hook)(ZTPalette *palette));

// Without a display a dialog that hears no input for this many ticks is cancelled.
constexpr uint32_t SequenceDialogIdleTicks = 3;

}  // namespace zt::gui

#endif
