// The viewer's menu bar: File (Open..., Close, Quit), View (playing and
// stepping) and Help (About). Every item carries the action its shortcut in
// ztview.keys has, so the labels show those keys and both reach doAction.
#include "key_actions.h"
#include "viewer.h"

namespace ztview {

namespace {

enum : long { FileMenuId = 1, ViewMenuId, HelpMenuId };
// Named because updateMenus addresses these two items again after the menus are built.
enum : long { CloseItemId = 1002, MuteItemId = 1110 };

unsigned long section() { return reinterpret_cast<unsigned long>(keySections()); }

}  // namespace

// Each menu is collected between InitMenuZT and EndMenuZT. If one of them fails, the function
// returns before MakeMenuBarZT.
bool buildMenus() {
    InitMenuZT();
    AddMenuItemZT(1001, "Open...", ActionOpen, TagDone);
    AddMenuItemZT(CloseItemId, "Close", ActionClose, TagDone);
    AddMenuItemZT(1003, "", 0, ZTMN_Separator, 1UL, TagDone);
    AddMenuItemZT(1004, "Quit", ActionQuit, TagDone);
    if (!EndMenuZT(FileMenuId, "File", ZTMN_KeySection, section(), TagDone)) return false;
    InitMenuZT();
    AddMenuItemZT(1101, "Play/Pause", ActionPlayPause, TagDone);
    AddMenuItemZT(1102, "", 0, ZTMN_Separator, 1UL, TagDone);
    AddMenuItemZT(1103, "Next Frame", ActionNextFrame, TagDone);
    AddMenuItemZT(1104, "Previous Frame", ActionPreviousFrame, TagDone);
    AddMenuItemZT(1105, "Next Second", ActionNextSecond, TagDone);
    AddMenuItemZT(1106, "Previous Second", ActionPreviousSecond, TagDone);
    AddMenuItemZT(1107, "First Frame", ActionFirstFrame, TagDone);
    AddMenuItemZT(1108, "Last Frame", ActionLastFrame, TagDone);
    AddMenuItemZT(1109, "", 0, ZTMN_Separator, 1UL, TagDone);
    AddMenuItemZT(MuteItemId, "Mute", ActionMute, ZTMN_Checkable, 1UL, TagDone);
    AddMenuItemZT(1111, "Full Screen", ActionFullScreen, TagDone);
    AddMenuItemZT(1112, "Actual Size", ActionActualSize, TagDone);
    AddMenuItemZT(1113, "Fit to Screen", ActionFitToWindow, TagDone);
    if (!EndMenuZT(ViewMenuId, "View", ZTMN_KeySection, section(), TagDone)) return false;
    InitMenuZT();
    AddMenuItemZT(1201, "About ztview", ActionAbout, TagDone);
    if (!EndMenuZT(HelpMenuId, "Help", ZTMN_KeySection, section(), TagDone)) return false;
    MakeMenuBarZT();
    updateMenus();
    return true;
}

// Derives the item states from the viewer and the audio mute state, so it has to run again after
// either changes. The test is on the palette, not the clip: without one, Close and the whole View
// menu are disabled.
void updateMenus() {
    Viewer &v = viewer();
    EnableMenuZT(CloseItemId, v.palette != nullptr);
    EnableMenusZT(FindMenuZT(ViewMenuId), v.palette != nullptr);
    SelectMenuZT(MuteItemId, GetAudioMuteStateZT());
}

// Playing stops before the clip it reads is closed, and the palette pointer is cleared before
// updateMenus tests it. v.path is not reset here.
void closeViewer() {
    Viewer &v = viewer();
    setPlaying(false);
    closeClip();
    if (v.palette) ClosePaletteZT(v.palette);
    v.palette = nullptr;
    v.shown = -1;
    v.wanted = 0;
    v.fullScreen = false;
    v.notice.clear();
    updateMenus();
}

void openAnother() {
    Viewer &v = viewer();
    // Start in the folder of the clip shown, with a filter per format module.
    char folder[1024] = "";
    size_t slash = v.path.rfind('/');
    // For "/a/b.ei" the slash is at 2 and three characters, "/a/", are copied. copy() adds no
    // terminator; the zero-filled array supplies it, and the size test leaves room for it. A
    // longer folder name leaves the buffer empty.
    if (slash != std::string::npos && slash + 1 < sizeof folder) v.path.copy(folder, slash + 1);
    PlayingHeld held;
    char *spec = AskFileNameZT(ZTFD_Folder, reinterpret_cast<unsigned long>(folder), ZTFD_FormatModules, 1UL,
                               ZTFD_Title, reinterpret_cast<unsigned long>("Open a clip"), TagDone);
    if (!spec) return;  // cancelled: plays on
    // The destructor of held runs when this function returns, after the new reader was started, so
    // it must not resume playing for the old clip.
    held.stayPaused();
    // Copied because spec is freed on the next line while the name is still needed for v.path and
    // the message.
    std::string path = spec;
    FreeFileSpecZT(spec);
    // The old clip goes only once a new one is picked, so cancelling leaves it open. If
    // startReader then fails, nothing is left open.
    closeViewer();
    v.path = path;
    v.pickedInViewer = true;
    if (!startReader()) UserMessageZT("Not enough memory to open %s.", path.c_str());
}

}  // namespace ztview
