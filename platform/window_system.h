// The window system: windows with backing bitmaps, the library's own message
// queue, the tick, cursors, capture, pointer warping, keyboard translation,
// text input and the display layout.
//
// Provided over SDL2. Without a display (neither DISPLAY nor WAYLAND_DISPLAY
// set) SDL's offscreen driver is used, so everything here works headless:
// windows, surfaces and presentation exist in memory and input arrives only
// through injected SDL events.
//
// Implemented:
// - main, tool, popup and child windows; child windows are composited by this
//   layer inside their parent's surface, with a title bar, border, close box,
//   moving, resizing and activation of their own;
// - a 32-bit backing bitmap (rows bottom-up) per window; only the rectangles
//   marked changed are presented;
// - scroll bars drawn and operated by the layer in the window's frame;
// - paint and tick messages produced when the queue is otherwise empty, as
//   low-priority messages are;
// - keyboard translation to the library's key codes and qualifier bits, typed
//   characters as Unicode code points;
// - system cursors (arrow, I-beam, hourglass, sizing) and colour cursors,
//   hiding, capture and warping; the pointer position is tracked by the layer
//   so that it stays right where the driver cannot report it (offscreen).
// Not implemented: window minimising and maximising under the offscreen
// driver only change the recorded state; enabling and always-on-top follow the
// window manager's rules under X11.
//
// Every function runs on the thread that started the window system, except
// postMessage, postQuit and wakeMessageLoop, which any thread may call.
#ifndef ZT_PLATFORM_WINDOW_SYSTEM_H
#define ZT_PLATFORM_WINDOW_SYSTEM_H

#include <cstdint>

#include "zt_imaging.h"

namespace zt::platform {

// ---------------------------------------------------------------------------
// Start and stop

// Starts the video layer (offscreen without a display). False when SDL cannot start.
bool startWindowSystem();
// Destroys every window and cursor left and stops the video layer.
void stopWindowSystem();
bool windowSystemRunning();
// True when running without a display (the offscreen driver).
bool windowSystemHeadless();
// Name of the driver in use ("x11", "wayland", "offscreen").
const char *windowSystemDriver();

// ---------------------------------------------------------------------------
// Displays

// Number of displays (at least 1 while running).
int displayCount();
// Bounds of display `index` on the desktop; the primary display is index 0.
bool displayBounds(int index, ZTRectT<long> *bounds);
// The part of display `index` that windows may take (without the desktop's
// panels and docks); the whole display where the system says nothing else.
bool displayUsableBounds(int index, ZTRectT<long> *bounds);
// Union of all display bounds.
void desktopBounds(ZTRectT<long> *bounds);
// Bits per pixel of the desktop (32 for true-colour displays).
int displayBitsPerPixel();
// Replaces the display layout reported while headless (tests); count 0 restores the driver's.
void setHeadlessDisplays(const ZTRectT<long> *bounds, int count, int bitsPerPixel);

// ---------------------------------------------------------------------------
// Windows

struct Window;

enum class WindowKind : uint8_t {
    Main,   // application window, with minimise and maximise boxes
    Tool,   // tool palette window owned by the main window
    Popup,  // borderless, above all others, never in the task bar
    Child,  // composited inside its parent's client area (document windows)
};

enum : uint32_t {
    WindowResizable = 0x1,   // sizing frame
    WindowNoTitle = 0x2,     // thin border, no title bar
    WindowNoClose = 0x4,     // no close box
    WindowTopMost = 0x8,     // above all others
    WindowHScroll = 0x10,    // horizontal scroll bar in the frame
    WindowVScroll = 0x20,    // vertical scroll bar in the frame
    WindowMaximized = 0x40,  // shown maximised
    WindowNoActivate = 0x80, // showing does not take the focus
};

struct WindowDesc {
    WindowKind kind = WindowKind::Tool;
    uint32_t style = 0;
    Window *parent = nullptr;  // Child: the window it lives in; others: owner (may be null)
    long x = 0, y = 0;         // client area: desktop position, or parent client position for a child
    long width = 1, height = 1;  // client size
    const char *title = nullptr;
    void *user = nullptr;      // returned by windowUserData
};

// Creates a hidden window; null when the platform refuses (or not running).
Window *createWindow(const WindowDesc &desc);
// Destroys the window and its children; messages still queued for it are dropped.
void destroyWindow(Window *window);
void *windowUserData(const Window *window);
void setWindowUserData(Window *window, void *user);
WindowKind windowKind(const Window *window);
uint32_t windowStyle(const Window *window);
Window *windowParent(const Window *window);
// Changes the style; scroll bar and frame changes re-lay the frame at once.
void setWindowStyle(Window *window, uint32_t style);

void showWindow(Window *window, bool show);
bool windowShown(const Window *window);
void setWindowTitle(Window *window, const char *title);
const char *windowTitle(const Window *window);

// Client position (desktop, or the parent's client area for a child) and size.
void moveWindow(Window *window, long x, long y);
void resizeWindow(Window *window, long width, long height);
// Client rectangle on the desktop.
void windowClientRect(const Window *window, ZTRectT<long> *rect);
// Outer rectangle (frame included) on the desktop.
void windowFrameRect(const Window *window, ZTRectT<long> *rect);
// Frame thickness a window of this kind and style gets around its client area.
struct FrameInsets {
    long left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets frameInsets(WindowKind kind, uint32_t style);
// Smallest and largest client size the user can size the window to (0: no limit).
void setWindowSizeLimits(Window *window, long minWidth, long minHeight, long maxWidth, long maxHeight);

void raiseWindow(Window *window);   // to the front and active
void minimizeWindow(Window *window);
void restoreWindow(Window *window);
void maximizeWindow(Window *window);
bool windowMinimized(const Window *window);
// A disabled window gets no input messages (paint and activation still arrive).
void enableWindow(Window *window, bool enable);
bool windowEnabled(const Window *window);
void setWindowTopMost(Window *window, bool on);
// The window that has the keyboard focus (a child window when its frame has it), or null.
Window *activeWindow();
// Active child of a window hosting child windows, or null.
Window *activeChild(const Window *parent);
// Draws the frame of a child window active or inactive without moving the focus.
void setChildLooksActive(Window *child, bool active);

// Topmost shown window (or child) whose client area holds the desktop point, or null.
Window *windowAtPoint(long x, long y);

// ---------------------------------------------------------------------------
// Surfaces and presentation

// The window's 32-bit backing bitmap, client-sized, rows bottom-up. Valid until
// the window is resized or destroyed.
ZTNativeBitmap *windowSurface(Window *window);
// The rectangle changed in the backing bitmap; it reaches the screen at the next presentWindows.
void markChanged(Window *window, const ZTRectT<long> &rect);
// Asks for a paint message for the rectangle (null: the whole client area).
void invalidateWindow(Window *window, const ZTRectT<long> *rect);
// Asks for a paint message for every window, child windows included.
void invalidateAllWindows();
// Puts every changed rectangle of every window on the screen.
void presentWindows();
// The colour (0x00RRGGBB) last presented at a client point of a top-level
// window, read back from the presentation surface; false outside it.
bool presentedPixel(Window *window, long x, long y, uint32_t *colour);

// ---------------------------------------------------------------------------
// Scroll bars (in the frame of windows with WindowHScroll / WindowVScroll)

enum class ScrollBar : uint8_t { Horizontal, Vertical };
enum class ScrollAction : uint8_t { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, EndScroll };

void setScrollBar(Window *window, ScrollBar bar, long minimum, long maximum, long page, long position);
// Width of a vertical bar and height of a horizontal one.
long scrollBarSize();

// ---------------------------------------------------------------------------
// Messages

enum class MessageKind : uint16_t {
    None,
    KeyDown,      // keyCode, modifiers, repeat, characterFollows, modifierKey
    KeyUp,        // keyCode, modifiers, modifierKey
    Character,    // character (Unicode code point) typed into the focused window
    MouseMove,    // x, y in the window's client area; screenX, screenY; buttons
    ButtonDown,   // button 1 left, 2 middle, 3 right; clicks 2 for a double click
    ButtonUp,
    Wheel,        // wheelX, wheelY in notches
    MouseLeave,   // the pointer left the window
    Tick,         // the tick timer
    Paint,        // rect (client coordinates) to repaint into the backing bitmap
    Activate,     // the window (or child) became the active one
    Deactivate,
    Close,        // the user asks to close the window
    Moved,        // x, y: new client position
    Resized,      // x, y: new client width and height
    Scroll,       // scrollBar, scrollAction, scrollPosition
    User,         // param1, param2 as posted
    Quit,         // param1: exit code
};

struct Message {
    MessageKind kind = MessageKind::None;
    Window *window = nullptr;
    uint32_t time = 0;          // milliseconds since the window system started
    long x = 0, y = 0;
    long screenX = 0, screenY = 0;
    uint32_t buttons = 0;       // held after this message: 1 left, 2 middle, 4 right
    uint32_t modifiers = 0;     // qualifier bits of Caps Lock, Ctrl, Shift, Alt
    int button = 0;
    int clicks = 0;
    uint32_t keyCode = 0;       // library key code; 0 for keys without one
    uint32_t character = 0;
    bool repeat = false;
    bool characterFollows = false;  // a Character message for this key comes next
    bool modifierKey = false;       // Shift, Ctrl, Alt or Caps Lock itself
    long wheelX = 0, wheelY = 0;
    ZTRectT<long> rect{};
    ScrollBar scrollBar = ScrollBar::Vertical;
    ScrollAction scrollAction = ScrollAction::EndScroll;
    long scrollPosition = 0;
    uint64_t param1 = 0, param2 = 0;
};

// Kind masks for the queue look-ups below.
constexpr uint32_t messageBit(MessageKind kind) { return 1u << unsigned(kind); }
constexpr uint32_t KeyAndButtonMessages = messageBit(MessageKind::KeyDown) | messageBit(MessageKind::KeyUp) |
                                          messageBit(MessageKind::Character) |
                                          messageBit(MessageKind::ButtonDown) | messageBit(MessageKind::ButtonUp);

// Gathers what the platform has and copies the first message without removing it.
bool peekMessage(Message *message);
// Removes the first message into *message, waiting up to timeoutMs (negative:
// without limit) for one. False when none arrived in time.
bool getMessage(Message *message, long timeoutMs);
// True when a message of one of the kinds in `mask` waits.
bool messageWaiting(uint32_t mask);
// Removes the first waiting message of one of the kinds in `mask`.
bool takeMessage(uint32_t mask, Message *message);
// Appends a message. Any thread.
void postMessage(const Message &message);
// Appends a quit message with the exit code. Any thread.
void postQuit(long exitCode);
// Ends a wait in getMessage. Any thread.
void wakeMessageLoop();

// Tick messages every intervalMs (0 stops them). At most one tick waits at a time.
void startTick(long intervalMs);

// Milliseconds since the window system started.
uint32_t messageTime();
// True on the thread that started the window system, while it runs.
bool onWindowSystemThread();

// ---------------------------------------------------------------------------
// Keyboard

// Qualifier bits of the modifier keys now (0x100 Caps Lock, 0x200 Ctrl, 0x400 Shift, 0x800 Alt).
uint32_t keyboardModifiers();

// ---------------------------------------------------------------------------
// Pointer and cursors

enum class CursorShape : uint8_t { Arrow, IBeam, Wait, Hand, Crosshair, SizeWE, SizeNS, SizeNWSE, SizeNESW, SizeAll, No };
struct Cursor;

// A colour cursor from 0xAARRGGBB pixels, rows top-down; null on failure.
Cursor *createCursor(const uint32_t *pixels, long width, long height, long hotX, long hotY);
void destroyCursor(Cursor *cursor);
void setCursor(CursorShape shape);
void setCursor(Cursor *cursor);
// The shape last set (Arrow after setCursor(Cursor*)), and the colour cursor if one is set.
CursorShape currentCursorShape();
Cursor *currentCursor();
void showPointer(bool show);
bool pointerShown();

// Mouse messages go to `window` (in its client coordinates) until released.
void captureMouse(Window *window);
void releaseMouse();
Window *mouseCapture();

// Pointer position on the desktop.
void pointerPosition(long *x, long *y);
// Moves the pointer to a desktop position; the move message that may follow
// reports the new position with no movement since the previous one.
void warpPointer(long x, long y);

}  // namespace zt::platform

#endif
