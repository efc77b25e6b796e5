// The library's own control set: single-line entries (text, integer, real),
// list boxes, drop-down lists, check boxes, owner-drawn buttons, group frames
// and scroll bars.
//
// Each control is a plain state record and functions that feed it input and
// paint it. Input is what the window system delivers: key codes with qualifier
// bits (key releases included), typed UTF-8 text, mouse presses, moves,
// releases and wheel notches at positions in the coordinates the control's
// bounds are given in, timer ticks (caret blink, auto-repeat, drag scrolling)
// and focus changes. Every input function answers a Reply: whether the control
// took the input, whether it must be repainted, and which notifications it
// raised. Painting goes through the Painter interface below, which the window
// layer implements over its raster and UI fonts; controls ask it for nothing
// but filled rectangles, text and clipping, in the style pens' colours.
//
// ControlHost keeps the controls of one window together: it routes input to
// the focused, captured or pointed-at control, keeps the Tab ring of entries,
// commits an entry when the focus leaves it, tracks the open drop-down list
// and collects notifications and the area to repaint.
//
// Implemented: everything above. The clipboard is reached through a pair of
// functions the window layer binds (desktopClipboard, over SDL); until then
// a process-local store stands in. Not provided: multi-line editing,
// multiple selection in lists, context menus on entries, input methods'
// preedit text (only committed text is taken).
//
// Main (GUI) thread only.
#ifndef ZT_PLATFORM_CONTROLS_H
#define ZT_PLATFORM_CONTROLS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "zt_keys.h"

namespace zt::controls {

// ---------------------------------------------------------------------------
// Geometry

// A rectangle with right and bottom exclusive.
struct Rect {
    long left = 0, top = 0, right = 0, bottom = 0;

    long width() const { return right - left; }
    long height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(long x, long y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The overlap of two rectangles (empty when they do not meet).
Rect intersect(const Rect &a, const Rect &b);
// The smallest rectangle holding both; an empty one adds nothing.
Rect unite(const Rect &a, const Rect &b);
// The rectangle moved inwards by d on every side.
Rect inset(const Rect &r, long d);

// ---------------------------------------------------------------------------
// Input

// Key codes and qualifier bits as the event loop delivers them (zt_keys.h),
// under short names: a character key is its character (letters in lower
// case), the keys without a character have codes from FirstSpecial on.
namespace key {
constexpr uint32_t Space = ZTKEY_Space;
constexpr uint32_t FirstSpecial = ZTKEY_F1;
constexpr uint32_t F4 = ZTKEY_F1 + 3;
constexpr uint32_t Left = ZTKEY_Left;
constexpr uint32_t Right = ZTKEY_Right;
constexpr uint32_t Up = ZTKEY_Up;
constexpr uint32_t Down = ZTKEY_Down;
constexpr uint32_t Delete = ZTKEY_Delete;
constexpr uint32_t Backspace = ZTKEY_Backspace;
constexpr uint32_t Return = ZTKEY_Return;
constexpr uint32_t Home = ZTKEY_Home;
constexpr uint32_t End = ZTKEY_End;
constexpr uint32_t Tab = ZTKEY_Tab;
constexpr uint32_t PageUp = ZTKEY_PageUp;
constexpr uint32_t PageDown = ZTKEY_PageDown;
constexpr uint32_t Escape = ZTKEY_Escape;
constexpr uint32_t KeypadEnter = ZTKEY_KeypadEnter;
}  // namespace key

namespace qual {
constexpr uint32_t Control = ZTQ_Control;
constexpr uint32_t Shift = ZTQ_Shift;
constexpr uint32_t Alt = ZTQ_Alt;
constexpr uint32_t Repeat = ZTQ_Repeat;
constexpr uint32_t Released = ZTQ_Released;
}  // namespace qual

struct MouseInput {
    long x = 0, y = 0;        // in the coordinates of the controls' bounds
    int button = 1;           // 1 left, 2 middle, 3 right
    int clicks = 1;           // 2 for a double click, 3 for a triple click
    uint32_t qualifiers = 0;  // qualifier bits (Shift extends a selection)
    uint32_t time = 0;        // milliseconds, the clock ticks are given in
};

// ---------------------------------------------------------------------------
// Output

// Notifications, in the order a host reports them when one input raises several.
enum Note : uint32_t {
    NoteEntered = 0x1,         // the control gained the focus (entries and lists)
    NoteOpened = 0x2,          // a drop-down list opened its list
    NoteSelected = 0x4,        // a list's selection changed by a click or a key
    NoteDragged = 0x8,         // a list's selection followed the pointer while a button is held
    NoteChanged = 0x10,        // an entry's text changed by the user
    NoteScrolled = 0x20,       // a scroll bar or list moved its position
    NoteActivated = 0x40,      // a button or check box was operated; a list row double-clicked
    NoteCommitted = 0x80,      // an entry was committed; a drop-down choice was confirmed
    NoteClosed = 0x100,        // a drop-down list closed its list
    NoteFocusNext = 0x200,     // Tab: the focus moves to the next entry (handled by the host)
    NoteFocusPrevious = 0x400, // Shift+Tab (handled by the host)
    NoteFocusRelease = 0x800,  // Return: the focus goes back to the window (handled by the host)
};

struct Reply {
    bool handled = false;  // the control took the input (it is not passed on as a key event)
    bool redraw = false;   // the control's look changed
    uint32_t notes = 0;    // Note bits
};

// ---------------------------------------------------------------------------
// Text measuring and painting

enum class Font : uint8_t { Standard, Small, Bold };

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Advance width of `length` bytes of UTF-8 text.
    virtual long textWidth(Font font, const char *text, size_t length) const = 0;
    // Height of a text line (the font's cell height).
    virtual long lineHeight(Font font) const = 0;
};

// Colours are 0x00RRGGBB. Every operation is clipped to the current clip.
class Painter : public TextMeasure {
public:
    virtual void fillRect(const Rect &rect, uint32_t colour) = 0;
    // Text with its cell's top-left corner at (x, y), background untouched.
    virtual void drawText(Font font, long x, long y, const char *text, size_t length, uint32_t colour) = 0;
    // Narrows the clip to its overlap with `rect` until the matching popClip.
    virtual void pushClip(const Rect &rect) = 0;
    virtual void popClip() = 0;
};

// ---------------------------------------------------------------------------
// Clipboard

struct ClipboardFunctions {
    bool (*getText)(std::string *text);   // false when the clipboard holds no text
    void (*setText)(const std::string &text);
};

// Binds the clipboard entries cut, copy and paste through; null restores the
// process-local store. The functions must stay valid while bound.
void bindClipboard(const ClipboardFunctions *functions);
bool clipboardText(std::string *text);
void setClipboardText(const std::string &text);
// The desktop's clipboard, reached through the window system while it runs.
const ClipboardFunctions *desktopClipboard();

// ---------------------------------------------------------------------------
// Scroll bars

enum class ScrollPart : uint8_t { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Position runs from minimum to maximum - page (the visible amount); "up" is
// left for a horizontal bar.
struct ScrollBar {
    Rect bounds;
    bool vertical = true;
    bool enabled = true;
    long minimum = 0, maximum = 100, page = 10, position = 0;
    long line = 1;  // what an arrow moves

    // Interaction state.
    ScrollPart pressed = ScrollPart::None;
    bool pointerInPressed = false;
    long pointerX = 0, pointerY = 0;
    long thumbGrab = 0;       // pointer offset into the thumb while dragging it
    uint32_t nextRepeat = 0;  // when a held arrow or track steps again
};

constexpr long ScrollBarThickness = 16;
constexpr uint32_t RepeatDelayMs = 400;     // first repeat of a held arrow or track
constexpr uint32_t RepeatIntervalMs = 50;   // following repeats

// Sets range and position (clamped); true when the position changed.
bool scrollSetRange(ScrollBar &bar, long minimum, long maximum, long page, long position);
// Moves the position to `position` clamped; true when it changed.
bool scrollTo(ScrollBar &bar, long position);
// The highest position (never below minimum).
long scrollLimit(const ScrollBar &bar);
// True when there is something to scroll and the bar is enabled.
bool scrollActive(const ScrollBar &bar);
// The part under a point, and the rectangle of a part (empty when not shown).
ScrollPart scrollPartAt(const ScrollBar &bar, long x, long y);
Rect scrollPartRect(const ScrollBar &bar, ScrollPart part);

Reply scrollMouseDown(ScrollBar &bar, const MouseInput &in);
Reply scrollMouseMove(ScrollBar &bar, const MouseInput &in);
Reply scrollMouseUp(ScrollBar &bar, const MouseInput &in);
// notches > 0 scrolls up (or left), three lines a notch.
Reply scrollWheel(ScrollBar &bar, long notches);
Reply scrollTick(ScrollBar &bar, uint32_t now);
void paintScrollBar(const ScrollBar &bar, Painter &painter);

// ---------------------------------------------------------------------------
// Single-line entries

enum class EntryKind : uint8_t {
    Text,     // any printable character
    Integer,  // digits and minus
    Real,     // digits, minus and the decimal point
};

enum class EntryDrag : uint8_t { None, Characters, Words };

// Text is UTF-8; caret and anchor are byte offsets on character boundaries and
// the selection lies between them.
struct Entry {
    Rect bounds;
    EntryKind kind = EntryKind::Text;
    Font font = Font::Standard;
    bool enabled = true;
    bool focused = false;
    size_t maxBytes = 255;  // the text never grows beyond this many bytes
    std::string text;
    size_t caret = 0;
    size_t anchor = 0;
    long scrollX = 0;  // text pixels scrolled out at the left

    // Interaction state.
    EntryDrag drag = EntryDrag::None;
    size_t wordStart = 0, wordEnd = 0;  // the word a double-click drag started on
    long pointerX = 0;                  // last pointer position while dragging
    bool caretOn = false;               // blink phase
    bool restartBlink = false;          // the next tick starts a blink period (after input)
    uint32_t blinkStart = 0;
    uint32_t nextDragScroll = 0;
    // One level of undo, as desktop entries have: Ctrl+Z swaps with it.
    bool canUndo = false;
    bool typing = false;  // the last edit was typing that a following character joins
    std::string undoText;
    size_t undoCaret = 0, undoAnchor = 0;
};

constexpr uint32_t CaretBlinkMs = 500;

// Whether an entry of the kind accepts the typed character (a code point).
bool entryAccepts(EntryKind kind, uint32_t character);
// Replaces the text without notification (cut to maxBytes on a character
// boundary; bytes that are not UTF-8 are dropped); the caret goes to the end.
// Setting the text it already has changes nothing, selection included.
void entrySetText(Entry &entry, const TextMeasure &measure, const char *text);
// Selects from anchor to caret (both moved back onto character boundaries).
void entrySelect(Entry &entry, const TextMeasure &measure, size_t anchor, size_t caret);
void entrySelectAll(Entry &entry, const TextMeasure &measure);
bool entryHasSelection(const Entry &entry);
std::string entrySelectedText(const Entry &entry);
// The text area inside border and margin.
Rect entryTextArea(const Entry &entry);

Reply entryKey(Entry &entry, const TextMeasure &measure, uint32_t code, uint32_t qualifiers);
Reply entryText(Entry &entry, const TextMeasure &measure, const char *utf8);
Reply entryMouseDown(Entry &entry, const TextMeasure &measure, const MouseInput &in);
Reply entryMouseMove(Entry &entry, const TextMeasure &measure, const MouseInput &in);
Reply entryMouseUp(Entry &entry, const TextMeasure &measure, const MouseInput &in);
Reply entryTick(Entry &entry, const TextMeasure &measure, uint32_t now);
Reply entryFocus(Entry &entry, bool focused, uint32_t now);
void paintEntry(const Entry &entry, Painter &painter);

// ---------------------------------------------------------------------------
// List boxes

// Typing finds rows by their first characters: characters typed within
// TypeAheadMs of each other make one prefix; the same character again steps
// through the rows it starts.
struct TypeAhead {
    std::string typed;
    uint32_t last = 0;
};

constexpr uint32_t TypeAheadMs = 1000;

// The row the typed text leads to from `selected`, or -1 when none matches.
int typeAheadFind(TypeAhead &state, const std::vector<std::string> &items, int selected, const char *utf8,
                  uint32_t now);

struct ListBox {
    Rect bounds;
    Font font = Font::Standard;
    bool enabled = true;
    bool focused = false;
    bool border = true;          // sunken border; without it a one-pixel frame (opened drop-down lists)
    bool followPointer = false;  // the selection follows the pointer with no button held
    std::vector<std::string> items;
    int selected = -1;  // index, -1 for none
    int top = 0;        // first visible row
    ScrollBar scroll;   // placed by the list at its right edge

    // Interaction state.
    TypeAhead typeAhead;
    bool dragging = false;
    bool scrollCaptured = false;  // the press went to the scroll bar
    int dragDirection = 0;        // -1 above, +1 below the rows while dragging
    uint32_t nextDragScroll = 0;
};

long listRowHeight(const TextMeasure &measure, Font font);
// The area rows are drawn in, and how many whole rows it shows (at least 1).
Rect listRowArea(const ListBox &list);
int listVisibleRows(const ListBox &list, const TextMeasure &measure);
// The row index under a point, -1 when none.
int listRowAt(const ListBox &list, const TextMeasure &measure, long x, long y);
// Places the scroll bar and clamps the first visible row; input and painting
// functions do this themselves, call it after changing bounds or items directly.
void listLayout(ListBox &list, const TextMeasure &measure);
// Replaces the items; the selection stays when still in range, else none.
void listSetItems(ListBox &list, const TextMeasure &measure, std::vector<std::string> items);
// Selects a row (-1: none) and scrolls it into view; true when the selection changed.
bool listSelect(ListBox &list, const TextMeasure &measure, int index);
void listEnsureVisible(ListBox &list, const TextMeasure &measure, int index);

Reply listKey(ListBox &list, const TextMeasure &measure, uint32_t code, uint32_t qualifiers);
// Typed text selects a row by its first characters (see TypeAhead).
Reply listText(ListBox &list, const TextMeasure &measure, const char *utf8, uint32_t now);
Reply listMouseDown(ListBox &list, const TextMeasure &measure, const MouseInput &in);
Reply listMouseMove(ListBox &list, const TextMeasure &measure, const MouseInput &in);
Reply listMouseUp(ListBox &list, const TextMeasure &measure, const MouseInput &in);
Reply listWheel(ListBox &list, const TextMeasure &measure, long notches);
Reply listTick(ListBox &list, const TextMeasure &measure, uint32_t now);
Reply listFocus(ListBox &list, bool focused);
void paintListBox(const ListBox &list, Painter &painter);

// ---------------------------------------------------------------------------
// Drop-down lists

struct DropDown {
    Rect bounds;
    Font font = Font::Standard;
    bool enabled = true;
    bool focused = false;
    std::vector<std::string> choices;
    int selected = -1;   // index, -1 for none
    int maxVisible = 8;  // rows the opened list shows before it scrolls
    bool open = false;
    ListBox popup;  // the opened list; its bounds lie below (or above) the field

    // Interaction state.
    TypeAhead typeAhead;        // while closed; the opened list has its own
    bool openingPress = false;  // the button that opened the list is still held
    bool pressInPopup = false;
};

// Replaces the choices; the selection stays when still in range, else none.
void dropDownSetChoices(DropDown &drop, std::vector<std::string> choices);
// Selects a choice (-1: none); true when it changed.
bool dropDownSelect(DropDown &drop, int index);
// The arrow button at the field's right.
Rect dropDownButtonRect(const DropDown &drop);
// Opens the list below the field, or above it when `limit` (a non-empty area
// the list must stay within) has more room there.
Reply dropDownOpen(DropDown &drop, const TextMeasure &measure, const Rect &limit);
// Closes the list without choosing.
Reply dropDownClose(DropDown &drop);

Reply dropDownKey(DropDown &drop, const TextMeasure &measure, uint32_t code, uint32_t qualifiers,
                  const Rect &limit);
Reply dropDownText(DropDown &drop, const TextMeasure &measure, const char *utf8, uint32_t now);
// While open, presses anywhere go here: outside field and list they close it.
Reply dropDownMouseDown(DropDown &drop, const TextMeasure &measure, const MouseInput &in, const Rect &limit);
Reply dropDownMouseMove(DropDown &drop, const TextMeasure &measure, const MouseInput &in);
Reply dropDownMouseUp(DropDown &drop, const TextMeasure &measure, const MouseInput &in);
Reply dropDownWheel(DropDown &drop, const TextMeasure &measure, long x, long y, long notches);
Reply dropDownTick(DropDown &drop, const TextMeasure &measure, uint32_t now);
Reply dropDownFocus(DropDown &drop, bool focused);
void paintDropDown(const DropDown &drop, Painter &painter);
// The opened list (nothing while closed).
void paintDropDownPopup(const DropDown &drop, Painter &painter);

// ---------------------------------------------------------------------------
// Check boxes and owner-drawn buttons

struct CheckBox {
    Rect bounds;
    Font font = Font::Standard;
    bool enabled = true;
    bool focused = false;
    std::string title;
    bool checked = false;

    // Interaction state.
    bool pressed = false;         // a button or the space bar is held on it
    bool pointerInside = false;   // while pressed with the mouse
    bool spaceHeld = false;
};

Reply checkKey(CheckBox &box, uint32_t code, uint32_t qualifiers);
Reply checkMouseDown(CheckBox &box, const MouseInput &in);
Reply checkMouseMove(CheckBox &box, const MouseInput &in);
Reply checkMouseUp(CheckBox &box, const MouseInput &in);
Reply checkFocus(CheckBox &box, bool focused);
void paintCheckBox(const CheckBox &box, Painter &painter);

struct Button;
using ButtonDrawFunction = void (*)(const Button &button, Painter &painter, void *user);

struct Button {
    Rect bounds;
    Font font = Font::Standard;
    bool enabled = true;
    bool focused = false;
    std::string title;
    bool on = false;                  // drawn as switched on (toggles)
    uint32_t onColour = 0xFF000011;   // face while on: a colour, or a style pen word
    ButtonDrawFunction draw = nullptr;  // the owner's drawing; null: the standard look
    void *drawUser = nullptr;

    // Interaction state.
    bool pressed = false;
    bool pointerInside = false;
    bool spaceHeld = false;
};

// Activation (NoteActivated) comes on release inside or on release of the space bar.
Reply buttonKey(Button &button, uint32_t code, uint32_t qualifiers);
Reply buttonMouseDown(Button &button, const MouseInput &in);
Reply buttonMouseMove(Button &button, const MouseInput &in);
Reply buttonMouseUp(Button &button, const MouseInput &in);
Reply buttonFocus(Button &button, bool focused);
// True while the button is to be drawn pushed in (pressed with the pointer inside, or on).
bool buttonLooksPushed(const Button &button);
void paintButton(const Button &button, Painter &painter);
// The standard look, for owners that draw a little extra over it.
void paintStandardButton(const Button &button, Painter &painter);
// Only the focus mark (dotted, inside the border), for owners that paint the face.
void paintButtonFocus(const Button &button, Painter &painter);

// ---------------------------------------------------------------------------
// Group frames

struct GroupFrame {
    Rect bounds;
    Font font = Font::Standard;
    bool enabled = true;
    std::string title;
};

void paintGroupFrame(const GroupFrame &frame, Painter &painter);

// ---------------------------------------------------------------------------
// Controls of one window

enum class ControlKind : uint8_t { Entry, ListBox, DropDown, CheckBox, Button, GroupFrame, ScrollBar };

using ControlState = std::variant<Entry, ListBox, DropDown, CheckBox, Button, GroupFrame, ScrollBar>;

struct Control {
    uint32_t id = 0;     // the owner's id, reported with notifications
    uintptr_t group = 0;  // entries Tab between the entries of their group (any key, a pointer fits)
    void *user = nullptr;
    bool visible = true;
    ControlState state;
};

struct Notification {
    Control *control = nullptr;  // null once the control was removed
    uint32_t id = 0;
    uint32_t note = 0;  // one Note bit
};

struct ControlHost {
    const TextMeasure *measure = nullptr;  // must be set before input arrives
    std::vector<std::unique_ptr<Control>> controls;  // paint order: later ones on top
    Control *focus = nullptr;
    Control *capture = nullptr;     // receives the pointer until the button is released
    Control *popupOwner = nullptr;  // drop-down list whose list is open
    Rect popupLimit;                // where opened lists must stay (empty: anywhere)
    std::vector<Notification> notifications;
    Rect dirty;                     // area of the window to repaint
    bool popupDirty = false;        // the opened list must be repainted
    bool active = true;             // the window is the active one (the caret shows)
};

ControlKind controlKind(const Control &control);
Rect controlBounds(const Control &control);
bool controlEnabled(const Control &control);
// Focusable: visible, enabled entries, lists, drop-downs, check boxes and buttons.
bool controlFocusable(const Control &control);

template <class T>
T *controlAs(Control *control) {
    return control ? std::get_if<T>(&control->state) : nullptr;
}

Control *hostAdd(ControlHost &host, uint32_t id, ControlState state, uintptr_t group = 0);
// Removes and frees the control; references to it (focus, capture, pending
// notifications) are dropped first.
void hostRemove(ControlHost &host, Control *control);
Control *hostFind(ControlHost &host, uint32_t id);
// The topmost visible control under a point that takes pointer input (group
// frames do not), or null.
Control *hostControlAt(ControlHost &host, long x, long y);

// Moves the focus (null: to the window). The entry that loses it is committed
// (NoteCommitted); an entry that gains it has its text selected whole; entries
// and lists that gain it report NoteEntered.
void hostSetFocus(ControlHost &host, Control *control, uint32_t now);
void hostSetEnabled(ControlHost &host, Control *control, bool enabled);
void hostSetVisible(ControlHost &host, Control *control, bool visible);
void hostSetBounds(ControlHost &host, Control *control, const Rect &bounds);
// Marks the control for repainting (after its state was changed directly).
void hostInvalidate(ControlHost &host, Control *control);
// The window lost or regained activation: an open list closes, a held press
// ends, the caret stops showing.
void hostWindowActive(ControlHost &host, bool active, uint32_t now);

// Input for the window; true when a control took it.
bool hostKey(ControlHost &host, uint32_t code, uint32_t qualifiers, uint32_t now);
bool hostText(ControlHost &host, const char *utf8, uint32_t now);
bool hostMouseDown(ControlHost &host, const MouseInput &in);
bool hostMouseMove(ControlHost &host, const MouseInput &in);
bool hostMouseUp(ControlHost &host, const MouseInput &in);
bool hostWheel(ControlHost &host, long x, long y, long notches, uint32_t now);
void hostTick(ControlHost &host, uint32_t now);

// Paints every visible control meeting `area`, in order.
void hostPaint(ControlHost &host, Painter &painter, const Rect &area);
// The open list's rectangle (empty when none is open) and its painting.
Rect hostPopupRect(const ControlHost &host);
// Closes the open list without choosing (its window is going away).
void hostClosePopup(ControlHost &host, uint32_t now);
void hostPaintPopup(ControlHost &host, Painter &painter);

std::vector<Notification> hostTakeNotifications(ControlHost &host);
// The area to repaint since the last call (empty when none).
Rect hostTakeDirty(ControlHost &host);

}  // namespace zt::controls

#endif
