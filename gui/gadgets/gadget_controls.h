// The controls of the control set that show gadgets: which control a gadget
// type gets, how UpdateGadgetZT's per-type rules reach it, and how its
// notifications become gadget states, qualifiers and gadget events.
//
// The window layer keeps one controls::ControlHost per palette window, adds
// a gadget's control when it creates the gadget's native control (bounds in
// the window's client coordinates; group frames first), feeds the host the
// window's input before its own gadget handling (a key the host takes stays
// with the control unless the palette is modal), shows a popup window over
// hostPopupRect while a drop-down list is open and routes that window's
// pointer input to the host in the owner's coordinates, paints the host's
// dirty area, and calls deliverControlNotifications after each input it
// fed. The host must stay alive during that call even when a callback closes
// the palette (the controls of a closing palette are removed from it, which
// is safe).
#ifndef ZT_GUI_GADGET_CONTROLS_H
#define ZT_GUI_GADGET_CONTROLS_H

#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

enum class GadgetControl : uint8_t {
    None,      // the gadget draws itself through its custom function
    Entry,     // text, integer and real entries
    List,      // list gadgets
    DropDown,  // a cycle gadget that stayed type 4
    CheckBox,  // check boxes while the style's 3-D flag is clear
    Button,    // owner-drawn buttons: focus and the space bar
};

GadgetControl gadgetControlKind(const ZTItem *item);

// Adds the gadget's control to the host, filled from the gadget's state;
// null for gadgets without one.
controls::Control *createGadgetControl(controls::ControlHost &host, ZTItem *item, const controls::Rect &bounds);
// The gadget's control in the host, or null.
controls::Control *gadgetControl(controls::ControlHost &host, const ZTItem *item);
void destroyGadgetControl(controls::ControlHost &host, const ZTItem *item);
void moveGadgetControl(controls::ControlHost &host, const ZTItem *item, const controls::Rect &bounds);
void enableGadgetControl(controls::ControlHost &host, const ZTItem *item, bool enabled);
// The per-type rules of UpdateGadgetZT: check state, entry text from the
// buffer or the formatted value, list and drop-down contents (refilled when
// the choices changed) and selection.
void updateGadgetControl(controls::ControlHost &host, ZTItem *item);

// The titled frame of a group.
controls::Control *createGroupFrameControl(controls::ControlHost &host, ZTGroup *group, const controls::Rect &bounds);
void destroyGroupFrameControl(controls::ControlHost &host, const ZTGroup *group);

// Turns the host's notifications into gadget states and gadget events:
// entries update their value from the text (qualifier 0x10 while typing,
// 0x20 when committed) and report gaining the focus (0x8, the text
// re-formatted from the value); lists set the selected index (0x10 while a
// drag follows the pointer); drop-down lists take the confirmed choice's id;
// check boxes and buttons operated from the keyboard switch as a click does.
void deliverControlNotifications(controls::ControlHost &host);

// The value an entry's text stands for, stored into the gadget (at most 250
// characters are read): the text buffer, the integer state or the real value.
void storeEntryText(ZTItem *item, const char *text);
// The text an entry shows for the gadget's value ("%d", "%.2f" or the buffer).
std::string entryTextOf(const ZTItem *item);

}  // namespace zt::gui

#endif
