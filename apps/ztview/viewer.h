// The viewer's state: the open clip, the frame on show and what is wanted next,
// and the palette that shows it. One viewer per process, on the main thread.
#ifndef ZTVIEW_VIEWER_H
#define ZTVIEW_VIEWER_H

#include <ztlib.h>

#include <string>

#include "command_line.h"

namespace ztview {

constexpr unsigned short PaletteId = 1;

// Gadget ids of the viewer palette.
enum : unsigned short {
    FrameViewId = 1,
    PlayButtonId,
    FrameSliderId,
    TimecodeId,
    InfoTextId,
};

struct Viewer {
    Options options;
    std::string path;             // the clip being shown
    ZTClip *clip = nullptr;       // open and inside a transfer bracket
    long frameCount = 0;
    double rate = 0;              // frames per second the clip plays at
    double displayWidth = 0;      // the frame's width on screen at actual size (pixel aspect applied)
    long viewWidth = 0, viewHeight = 0;  // the frame as shown: fitted into the frame area
    long areaWidth = 0, areaHeight = 0;  // the frame area the palette gives the picture
    // The area the viewer itself last sized the window for: there the picture
    // keeps at most its own size; an area the user made otherwise it fills.
    long chosenAreaWidth = 0, chosenAreaHeight = 0;
    ZTBitmap *frame = nullptr;    // the frame read, at the view's size
    ZTNativeBitmap *backdrop = nullptr;  // chequerboard behind transparent parts
    ZTNativeBitmap *view = nullptr;      // the frame blended over the backdrop
    ZTPalette *palette = nullptr;
    ZTWindow *window = nullptr;   // the main window the palette is shown in, when it has one
    bool fullScreen = false;
    long windowedWidth = 0, windowedHeight = 0;  // the palette's size before full screen
    std::string notice;           // shown in the info line instead of what the clip is

    long shown = -1;              // frame in `view`, -1 none yet
    bool viewStale = false;       // `view` was made anew at another size and waits for its frame
    long wanted = 0;              // frame the user asked for
    bool playing = false;
    long playClock = 0;           // StartTimerZT stamp of the frame playing started at
    long playFrom = 0;
    bool editingTime = false;     // the timecode field holds a time not yet committed
    bool timeFocused = false;     // the timecode field has the keyboard focus: playing leaves it alone

    ZTJob *job = nullptr;         // opens the clip, reads wanted frames, plays
    bool opened = false;
    bool pickedInViewer = false;  // the clip came from File > Open, not the command line
    long headlessStep = 0;        // frames stepped through so far in headless mode
    long settlePasses = 0;        // passes since the last headless frame was shown
    int exitCode = 0;
    long unreadFrames = 0;        // frames that could not be read (shown in the fill colour)
};

Viewer &viewer();

// Reading (clip_reader.cpp): the job that opens the clip and reads frames.
bool startReader();
// Asks for a frame (clamped to the clip); the reader job shows it when idle.
void wantFrame(long frame);
void setPlaying(bool on);
// Pauses playing while a dialog is up and plays on afterwards when the same
// clip is still shown: the loop reads no frames and refills no sound while a
// dialog is modal, so pictures would stand still while the sound ran on.
class PlayingHeld {
public:
    PlayingHeld();
    ~PlayingHeld();
    PlayingHeld(const PlayingHeld &) = delete;
    PlayingHeld &operator=(const PlayingHeld &) = delete;
    void stayPaused() { wasPlaying_ = false; }

private:
    bool wasPlaying_;
    const void *clip_;
};
// Frees the clip and bitmaps.
void closeClip();
// Brings the view bitmaps to the size the frame area asks for; true when they
// changed (the frame shown is then read again).
bool fitViewToArea();

// The palette (viewer_palette.cpp).
bool buildPalette();
// Shows a text in the info line (empty: what the clip is again).
void showNotice(const std::string &text);
// Paints the view into the frame gadget and brings slider, timecode and button in line.
void showFrame();
void updatePlayButton();
// The application's event callback.
void handleEvent(ZTEvent *event);
// Carries out an action of the key file or the menus.
void doAction(unsigned long action);

// The menu bar (viewer_menus.cpp): File, View and Help.
bool buildMenus();
// Brings the items in line with the viewer (Close only while a clip is open).
void updateMenus();
// File > Open...: asks for a clip and shows it instead of the one open.
void openAnother();
// File > Close: closes the clip and its window; the menu bar stays.
void closeViewer();

}  // namespace ztview

#endif
