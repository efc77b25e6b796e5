// GUI: windows and the event loop, palettes, gadgets, layout, menus, messages, dialogs, style pens.
#ifndef ZT_GUI_H
#define ZT_GUI_H

#include "zt_foundation.h"
#include "zt_imaging.h"

// ---------------------------------------------------------------------------
// User messages. Texts are printf formats (at most 4096 characters once
// formatted); the string-id forms take the format from the string table and
// show nothing when the id is unknown. The error mode (SetErrorModeZT) answers
// them unseen. GUI thread only.

// Shows the message with one button.
ZT_API void UserMessageZT(const char *format, ...);
ZT_API void UserMessageZT(unsigned long stringId, ...);
// Asks with two buttons (null texts: the default texts 500000 and 500001);
// 1 for the first button, 0 for the second. The id form answers 1 for an unknown id.
ZT_API int AskUser2ZT(const char *button1, const char *button2, const char *format, ...);
ZT_API int AskUser2ZT(unsigned long button1Id, unsigned long button2Id, unsigned long formatId, ...);

// ---------------------------------------------------------------------------
// File and folder dialogs

enum : unsigned long {
    ZTFD_Folder = 2048,         // char* buffer: start folder in, chosen folder out
    ZTFD_FileName = 2049,       // char*: the initial name
    ZTFD_Save = 2050,           // presence: a save dialog
    ZTFD_Title = 2051,          // char*: the dialog's title
    ZTFD_FileTypes = 2052,      // ZTFileTypeDescriptor*: one filter per row
    ZTFD_FormatModules = 2054,  // presence: one filter per suitable format module
    ZTFD_Format = 2056,         // ZTFormatDesc**: module of the filter, in and out
    ZTFD_FileType = 2057,       // ZTFileTypeDescriptor**: row of the filter, in and out
};

// Lets the user pick a file to open or save; returns a new file spec
// (FreeFileSpecZT), or null when the user cancels or memory runs out. GUI thread.
ZT_API char *AskFileNameZT(TagItem *tags);
ZT_API char *AskFileNameZT(unsigned long tag1, ...);

// ---------------------------------------------------------------------------
// Style pens: the seventeen colours the interface is painted in, referenced as
// colour words 0xFF000001 to 0xFF000011. Main thread.

// A colour word wrapped in a class.
class ZTLONGCOLOR {
public:
    ZTLONGCOLOR() = default;
    ZTLONGCOLOR(unsigned long colour) : value(uint32_t(colour)) {}
    operator unsigned long() const { return value; }
    uint32_t value = 0;
};

// Sets a style pen (0xFF000001 to 0xFF000011; other words are ignored) to a
// colour 0x00RRGGBB and re-makes its shared brush. Nothing is repainted until RefreshUIZT.
ZT_API void SetStylePenZT(unsigned long pen, unsigned long colour);
ZT_API void SetStylePenZT(unsigned long pen, ZTLONGCOLOR colour);
// The colour as doubles 0.0 to 1.0, each channel truncated from value x 255; alpha unused.
ZT_API void SetStylePenZT(unsigned long pen, ZTFloatRGB *colour);
// Plain integer colours pick the colour word form (a literal 0 would otherwise also match the pointer form).
inline void SetStylePenZT(unsigned long pen, int colour) { SetStylePenZT(pen, (unsigned long)(unsigned)colour); }
inline void SetStylePenZT(unsigned long pen, unsigned colour) { SetStylePenZT(pen, (unsigned long)colour); }
inline void SetStylePenZT(unsigned long pen, long colour) { SetStylePenZT(pen, (unsigned long)colour); }
// Repaints the main window and every palette window.
ZT_API void RefreshUIZT(void);

// ---------------------------------------------------------------------------
// The event loop's helpers: timers, busy cursor, mouse tracking. Main thread.

// Stores a millisecond stamp of a monotonic clock.
ZT_API void StartTimerZT(long *start);
// Milliseconds since the stamp.
ZT_API long ElapsedTimeZT(long start);
// Nested busy cursor: the hourglass shows while more BusyZT than NotBusyZT calls were made.
ZT_API void BusyZT(void);
ZT_API void NotBusyZT(void);
// Collects mouse moves: while on and no key or button message waits, waiting moves
// go from the window system into the mouse queue (200 moves; the oldest are dropped).
ZT_API void TrackMouseZT(int on);
ZT_API long QueuedMouseMessagesZT(void);
ZT_API void DequeueMouseQueueZT(void);
// While on, the pointer is hidden and wraps at the screen edges so a drag can go on
// without limit; switching off puts it back where it was when switched on.
ZT_API void InfiniteMouseMovesZT(int on);
// The wrapping alone; ignored while unlimited movement is on.
ZT_API void WrapMouseMovesZT(int on);
// The desktop rectangle (the union of all monitors).
ZT_API void GetScreenRectZT(ZTRectT<long> *rect);

#endif
