// The start-up and shut-down steps that InitZT and CleanUpZT run on behalf of
// other subsystems, in the order the lifecycle fixes. Each is defined by the
// subsystem that owns it.
#ifndef ZT_FOUNDATION_SUBSYSTEM_HOOKS_H
#define ZT_FOUNDATION_SUBSYSTEM_HOOKS_H

#include "zt_foundation.h"

namespace zt::hooks {

// Window preferences file of the application (gui). A failure does not fail start-up.
void readWindowPreferences();
void freeWindowPreferences();
// Writes the window preferences file while the windows are still open (gui).
void saveWindowPreferences();
// Monitor count and rectangles from the display (imaging).
void readMonitorLayout();
// Window classes, main or frame window, fonts, tick (gui). False fails start-up.
bool startWindowLayer();
void stopWindowLayer();
// The library's own string file (foundation string tables); a missing file is no
// error. False when memory ran out: that fails start-up.
bool loadLibraryStrings();
void freeStringTable();
// Processor count and worker threads (tasks).
void startWorkers();
void stopWorkers();
// Stops sound playback and lets go of the playback buffer, which the
// application may free once the library is down (audio).
void stopAudioPlayback();
// The movie layer that stands for QuickTime (media).
void startMovieLayer();
void stopMovieLayer();
// Reads the key file at `path` into `section` (foundation key files).
void readKeyFile(ZTKeySection *section, const char *path);
void releaseKeySection(ZTKeySection *section);
// Help viewer (integration).
void closeHelp();
// Mail sending (integration): ends sendings still running on their threads and
// drops their texts; shows the texts background sendings queued (main thread,
// when the event loop takes a user message with param1 MailTextsMessage).
void finishMail();
void deliverMailTexts();
constexpr uint64_t MailTextsMessage = 0x5a544d61696c5478ull;
// Format modules and the scratch folder (media).
void releaseFormatModules();
void deleteScratchFolder();
// Palettes (gui): closes every palette, newest first.
void closeAllPalettes();
// Pseudo windows (gui): frees the records left after the palettes closed.
void freePseudoWindows();
// Menu bar (gui).
void removeMenuBar();
// Cached bitmaps of the icon cache (imaging).
void freeCachedBitmaps();
// Posts the quit message to the event loop (gui).
void postQuit();
// Whether mouse movement or button input waits in the main thread's queue (gui).
bool mouseInputWaiting();
// Sends a key action event (kind 24, data `action`) to `callback`, or to the
// application's event callback when it is null (gui).
void deliverKeyAction(void (*callback)(ZTEvent *), unsigned long action);
// Whether the application's menus hold a disabled item with this action id (gui menus).
bool menuActionDisabled(unsigned long action);
// A key file was read: menu items show the keys bound now (gui menus).
void keysChanged();

}  // namespace zt::hooks

#endif
