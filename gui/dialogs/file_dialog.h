// The file and folder dialog palette: a modal palette of the library's own
// gadgets that browses folders and returns the path the user chose.
#ifndef ZT_GUI_FILE_DIALOG_H
#define ZT_GUI_FILE_DIALOG_H

#include <string>
#include <vector>

#include "gui/dialogs/file_filters.h"

namespace zt::dialogs {

enum class DialogKind { Open, Save, Folder };

struct DialogRequest {
    DialogKind kind = DialogKind::Open;
    std::string title;                // empty: the standard title
    std::string folder;               // where it starts, ending with "/"
    std::string name;                 // the initial name
    std::vector<Filter> filters;      // at least one
    size_t filterIndex = 0;
};

struct DialogAnswer {
    bool accepted = false;
    std::string path;                 // a file, or a folder ending with "/"
    size_t filterIndex = 0;
};

// Shows the dialog and returns when the user chose or cancelled. Saving asks
// before an existing file is replaced; answering no leaves the dialog open.
DialogAnswer runFileDialog(const DialogRequest &request);

// Gadget ids of the dialog palette.
enum : unsigned short {
    FD_Folder = 1,    // the folder shown
    FD_Up = 2,
    FD_Hidden = 3,
    FD_List = 4,
    FD_Message = 5,   // why the folder or name cannot be used
    FD_Name = 6,
    FD_Type = 7,
    FD_Accept = 8,
    FD_Cancel = 9,
};

// The palette id of the dialog shown now.
constexpr unsigned short FileDialogPaletteId = 32590;

// What the dialog shown now shows: its folder and its message line (empty
// when none). Empty texts without a dialog.
std::string shownFolder();
std::string shownMessage();
// Sees every event of the dialog before the dialog handles it (tests drive
// the dialog from its ticks), and ZTEV_Shown once the dialog was first painted
// whole; null removes it.
using DialogObserver = void (*)(ZTPalette *dialog, ZTEvent *event);
void setDialogObserver(DialogObserver observer);

}  // namespace zt::dialogs

#endif
