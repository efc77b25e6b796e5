// State of the SDL window layer shared by its files. Only platform/sdl/*.cpp,
// platform/sdl/message_queue.cpp and tests that inject SDL events include this.
#ifndef ZT_PLATFORM_SDL_STATE_H
#define ZT_PLATFORM_SDL_STATE_H

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "platform/window_system.h"

namespace zt::fonts {
struct UIFont;
}

namespace zt::platform {

struct ScrollInfo {
    long minimum = 0, maximum = 0, page = 0, position = 0;
};

// Where a point of a window's frame falls.
enum class FrameHit : uint8_t {
    None,
    Client,
    Caption,
    CloseBox,
    SizeLeft, SizeRight, SizeTop, SizeBottom,
    SizeTopLeft, SizeTopRight, SizeBottomLeft, SizeBottomRight,
    HScrollLeft, HScrollRight, HScrollPageLeft, HScrollPageRight, HScrollThumb,
    VScrollUp, VScrollDown, VScrollPageUp, VScrollPageDown, VScrollThumb,
    ScrollCorner,
};

struct Window {
    WindowKind kind = WindowKind::Tool;
    uint32_t style = 0;
    Window *parent = nullptr;            // Child: the host; others: the owner
    std::vector<Window *> children;      // back to front
    SDL_Window *sdl = nullptr;           // top-level windows only
    uint32_t sdlId = 0;
    void *user = nullptr;
    std::string title;
    long x = 0, y = 0;                   // client position (desktop, or the parent's client area)
    long width = 1, height = 1;          // client size
    bool shown = false, enabled = true, minimized = false, maximized = false, topMost = false;
    bool looksActive = false;            // child frames: drawn as the active one
    Window *activeChild = nullptr;       // hosts of child windows: the active one
    long minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    ScrollInfo hScroll, vScroll;

    // The client backing bitmap and its pixel block.
    ZTNativeBitmap surface{};
    std::unique_ptr<uint8_t[]> pixels;

    ZTRectT<long> changed{};             // client area waiting to be presented
    ZTRectT<long> invalid{};             // client area waiting for a paint message
    bool frameChanged = false;           // the frame waits to be presented
    bool destroyed = false;
};

struct LayerState {
    bool running = false;
    bool headless = false;
    std::string driver;
    std::vector<Window *> windows;       // every live window; top-level ones back to front
    Window *active = nullptr;            // window with the focus (a top-level one)
    Window *hover = nullptr;             // window last under the pointer
    Window *capture = nullptr;
    Window *pressed = nullptr;           // window that got the press while buttons are held
    uint32_t buttons = 0;                // buttons held, tracked from button events
    uint32_t modifiers = 0;              // modifier qualifiers, tracked from key events
    long pointerX = 0, pointerY = 0;     // desktop position, tracked
    bool pointerShown = true;
    uint32_t wakeEvent = 0;              // SDL user event that only ends a wait

    // Frame interactions in progress (moving or sizing a child, a scroll thumb).
    Window *dragWindow = nullptr;
    FrameHit dragHit = FrameHit::None;
    long dragStartX = 0, dragStartY = 0;   // desktop pointer at the press
    long dragOrigX = 0, dragOrigY = 0, dragOrigW = 0, dragOrigH = 0;
    long dragThumbOffset = 0;
    uint32_t dragRepeatAt = 0;             // when a held scroll arrow or track steps again

    std::vector<ZTRectT<long>> headlessDisplays;
    int headlessDepth = 0;

    fonts::UIFont *frameFont = nullptr;  // child window titles
    SDL_Cursor *systemCursors[11] = {};
    CursorShape cursorShape = CursorShape::Arrow;
    Cursor *cursor = nullptr;
    std::vector<Cursor *> cursors;

    long wmBorderLeft = 0, wmBorderTop = 0, wmBorderRight = 0, wmBorderBottom = 0;
};

LayerState &layer();

bool alive(const Window *window);
Window *windowFromSdlId(uint32_t id);
// The top-level window that holds `window` (itself when it is top-level).
Window *topLevelOf(Window *window);
// True when the window and every window it lives in are shown.
bool visibleChain(const Window *window);
// True when the window and every window it lives in are enabled.
bool enabledChain(const Window *window);

// Offset of the client area's top-left corner inside the window's outer rectangle.
FrameInsets insetsOf(const Window *window);
// Client area's top-left corner in its top-level window's surface coordinates.
void clientOriginInTop(const Window *window, long *x, long *y);
// Allocates the backing bitmap at the window's client size, keeping what fits of the old pixels.
bool resizeSurface(Window *window);
// Marks a rectangle of the top-level surface (outer coordinates) for presenting.
void markTopChanged(Window *top, const ZTRectT<long> &rect);
// Marks the whole window, frame included, for presenting.
void markOuterChanged(Window *window);

// Frames: hit testing, drawing and scroll bar geometry.
FrameHit hitFrame(const Window *window, long outerX, long outerY);
void drawFrame(Window *window, raster::Target &target, long outerX, long outerY);
void drawScrollBars(Window *window, raster::Target &target, long clientX, long clientY);
long scrollThumbPosition(const Window *window, ScrollBar bar, long pointerAlongTrack);
// Thumb start and length along the track, and the track's start and length.
void scrollThumb(const Window *window, ScrollBar bar, long *thumbStart, long *thumbLength, long *trackStart,
                 long *trackLength);

// A scroll bar arrow or track held in a frame steps again as the control
// set's scroll bars do: after a delay, then at an interval, while the pointer
// stays on the part. The time of the next step, or false when none is held.
void repeatFrameScroll();
bool frameRepeatDue(uint32_t *at);

// Queue internals used by the event translation.
void queueMessage(const Message &message);
void dropMessagesFor(const Window *window);
void postActivation(Window *from, Window *to);
// Translates one SDL event into messages.
void translateEvent(const SDL_Event &event);
void startMessageQueue();
void stopMessageQueue();

// Keyboard translation.
uint32_t keyCodeFor(SDL_Keycode key);
uint32_t modifiersFor(uint16_t sdlMod);
bool isModifierKey(SDL_Keycode key);
bool producesCharacter(SDL_Keycode key, uint16_t sdlMod);

void startCursors();
void stopCursors();

// Present one top-level window's changed rectangles.
void presentTopLevel(Window *top);

// Makes protocol errors of the X11 connection a message instead of the end of the program.
void keepX11ErrorsNonFatal();

}  // namespace zt::platform

#endif
