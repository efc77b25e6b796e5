// GUI: windows and the event loop, palettes, gadgets, layout, menus, messages, dialogs, style pens.
//
// Threads: everything here belongs to the thread that runs the event loop
// (the thread that called InitZT). There is no locking.
#ifndef ZT_GUI_H
#define ZT_GUI_H

#include "zt_foundation.h"
#include "zt_imaging.h"
#include "zt_keys.h"  // key codes and qualifier bits of events

struct ZTPalette;
struct ZTGroup;
struct ZTItem;
struct ZTWindow;
struct ZTMenu;

// ---------------------------------------------------------------------------
// Events delivered to palette and application callbacks.

enum : uint16_t {
    ZTEV_Key = 1,
    ZTEV_MouseMove = 2,
    ZTEV_MouseDown = 3,
    ZTEV_MouseUp = 4,
    ZTEV_Gadget = 5,          // data: the item
    ZTEV_Tick = 6,
    ZTEV_Opened = 7,          // data: the palette
    ZTEV_Closed = 8,
    ZTEV_Activated = 9,
    ZTEV_Deactivated = 10,
    ZTEV_DocActivated = 11,
    ZTEV_DocDeactivated = 12,
    ZTEV_None = 14,           // nothing is delivered
    ZTEV_Menu = 15,           // data: the menu item, code: its action id
    ZTEV_MenuInit = 16,
    ZTEV_Arguments = 18,      // data: the 2048-byte argument text
    ZTEV_HScroll = 20,        // data: the new position
    ZTEV_VScroll = 21,
    ZTEV_CloseRequest = 22,   // result starts at 1; set 0 to refuse
    ZTEV_PaletteMessage = 23,
    ZTEV_KeyAction = 24,      // data: the action id
    ZTEV_Quit = 25,
    ZTEV_Shown = 26,          // data: the palette
    ZTEV_Hidden = 27,
};

struct ZTEvent {
    uint16_t kind;
    unsigned long data;       // character, item, palette, action id, position or text pointer
    uint32_t qualifiers;
    int32_t x, y;             // pointer position
    int32_t dx, dy;           // movement since the previous mouse move
    uint32_t tick;            // 100-millisecond ticks since start
    uint32_t reserved1;
    uint32_t code;            // key code for key events, else 0
    ZTPalette *palette;       // the palette the event concerns
    int32_t result;           // set non-zero by a callback that handled the event
    uint32_t reserved2;
    uint16_t *pressure;       // pen pressure 0-65535; 65535 without a pen in proximity
};

typedef void (*ZTEventFunc)(ZTEvent *);

// ---------------------------------------------------------------------------
// Custom gadget protocol.

enum : uint16_t {
    ZTCE_Create = 100,        // the gadget was added
    ZTCE_Sized = 101,         // native control created or resized; width and height given
    ZTCE_KeepNative = 102,    // native control kept although it would be destroyed
    ZTCE_CleanUp = 103,       // the palette is closing
    ZTCE_Draw = 104,
    ZTCE_Update = 105,        // draw the changed state
    ZTCE_DrawDisabled = 106,
    ZTCE_MouseUp = 107,
    ZTCE_MouseDown = 108,
    ZTCE_MouseMove = 109,
    ZTCE_Enter = 110,         // pointer back inside while pressed
    ZTCE_Leave = 111,         // pointer outside while pressed, or left the gadget
    ZTCE_Tick = 113,
    ZTCE_SizeQuery = 114,     // width and height preset to the standard size
    ZTCE_SetState = 117,      // follow-up data: changed flag in, update answer out
    ZTCE_ContextClick = 118,
};

struct ZTCustomEvent {
    uint16_t kind;
    ZTItem *item;
    uint32_t reserved1;
    uint32_t qualifiers;
    union { int32_t x; int32_t width; };
    union { int32_t y; int32_t height; };
    int32_t dx, dy;
    uint32_t tick;
    uint32_t reserved2[2];
    uint16_t followKind;      // preset to ZTEV_None; an event kind the library sends after the call
    unsigned long followData; // that event's data (usually the item)
    uint32_t resultQualifiers;// ORed into the qualifiers after the call
};

typedef int (*ZTCustomFunc)(ZTCustomEvent *);

// ---------------------------------------------------------------------------
// Windows that show palettes.

constexpr uint32_t ZTWindowMarker = ZTFourCC("ZTWn");

struct ZTWindow {
    Node node;                 // id; name = the window's own title
    List palettes;             // hosted palettes, by order key (higher first)
    ZTPalette *shownPalette;
    char *title;               // own title (same text as node.name), null when none
    uint32_t mode;             // display mode of the palette it was made for
    uint32_t flags;            // palette flags it was made with
    int32_t y, x;              // client area position on the screen (or in the parent window)
    int32_t width, height;     // client size
    ZTWindow *parent;          // window this one is embedded in
    uint32_t marker;           // ZTWindowMarker
    ZTNativeWindow nativeWindow;
    ZTNativeWindow nativeParent;
    ZTHandle tabletContext;

    // Library bookkeeping.
    uint32_t state;            // ZTWS_ bits
    // Pseudo windows: placement word, relative id and own tag clone.
    uint16_t placement;
    uint16_t relativeId;
    TagItem *tags;
};

enum : uint32_t {
    ZTWS_PaletteWindow = 0x1,  // made for a palette: destroyed with its last palette
    ZTWS_Pseudo = 0x2,         // a pseudo window: a named area of the main window, no native window
};

// ---------------------------------------------------------------------------
// Palettes

// Display modes (ZTPA_Mode).
enum ZTDisplayMode : uint16_t {
    ZTModeDocument = 1,
    ZTModeModal = 2,
    ZTModeFloater = 3,
    ZTModeFixed = 4,
    ZTModeApplication = 5,
    ZTModePopup = 6,
};

// Palette flags.
enum : uint32_t {
    ZTPF_Hidden = 0x2,
    ZTPF_Resizable = 0x8,
    ZTPF_ResizeWidth = 0x10,
    ZTPF_ResizeHeight = 0x20,
    ZTPF_NoClose = 0x80,
    ZTPF_NoTitle = 0x100,
    ZTPF_HScroll = 0x200,
    ZTPF_VScroll = 0x400,
    ZTPF_NoActivate = 0x800,
    ZTPF_Hilite = 0x2000,
    ZTPF_Embedded = 0x8000,
    ZTPF_NoTabStrip = 0x10000,
    ZTPF_NoPrefs = 0x20000,
    ZTPF_NoDrag = 0x40000,
    ZTPF_FrameChild = 0x40000000,
    ZTPF_ClientChild = 0x80000000,
};

// Placement word: low byte places x, high byte places y.
enum : uint16_t {
    ZTPL_LeftOf = 0x01,        // r.x - w - g
    ZTPL_RightOf = 0x02,       // r.x + r.w + g
    ZTPL_CentreX = 0x03,       // centred in the container
    ZTPL_AlignLeft = 0x04,     // r.x
    ZTPL_CentreOnX = 0x05,     // centred on the reference
    ZTPL_AlignRight = 0x06,    // r.x + r.w - w
    ZTPL_OnLeftEdge = 0x07,    // r.x - w/2
    ZTPL_OnRightEdge = 0x08,   // r.x + r.w - w/2
    ZTPL_ContainerLeft = 0x09,
    ZTPL_ContainerRight = 0x0A,
    ZTPL_Above = 0x100,
    ZTPL_Below = 0x200,
    ZTPL_CentreY = 0x300,
    ZTPL_AlignTop = 0x400,
    ZTPL_CentreOnY = 0x500,
    ZTPL_AlignBottom = 0x600,
    ZTPL_OnTopEdge = 0x700,
    ZTPL_OnBottomEdge = 0x800,
    ZTPL_ContainerTop = 0x900,
    ZTPL_ContainerBottom = 0xA00,
};

// Tags of EndPaletteZT and DisplayPaletteZT. Data are unsigned long values;
// pointers and functions are passed cast to unsigned long.
enum : unsigned long {
    ZTPA_Cursor = 256,         // cursor id (End)
    ZTPA_Callback = 257,       // ZTEventFunc (End)
    ZTPA_Mode = 258,           // ZTDisplayMode, default 4
    ZTPA_Flags = 259,          // palette flag bits
    ZTPA_Placement = 260,      // placement word, default 0x0303
    ZTPA_RelativeTo = 261,     // palette id; 65535 = the palette displayed most recently
    ZTPA_Window = 262,         // ZTWindow* to embed in (with ZTPF_Embedded)
    ZTPA_WindowID = 263,       // the same by window id
    ZTPA_Activate = 264,       // boolean, default true
    ZTPA_ShareWindow = 265,    // ZTWindow* to put the palette into
    ZTPA_SharePalette = 266,   // palette id whose window the palette joins
    ZTPA_X = 267,
    ZTPA_Y = 268,
    ZTPA_Left = 269,
    ZTPA_Top = 270,
    ZTPA_XOffset = 271,
    ZTPA_YOffset = 272,
    ZTPA_MinWidth = 273,       // minimum content width (margins are added)
    ZTPA_MinHeight = 274,
    ZTPA_Width = 275,          // requested width; -1 natural
    ZTPA_Height = 276,
    ZTPA_OuterWidth = 277,     // requested width of the whole window
    ZTPA_OuterHeight = 278,
    ZTPA_PrefWidth = 279,
    ZTPA_PrefHeight = 280,
    ZTPA_KeySection = 281,     // ZTKeySection* (End)
    ZTPA_NoPrefs = 282,
    ZTPA_AutoFocus = 283,      // boolean, default true (End)
    ZTPA_PrefsName = 284,      // text
    ZTPA_Order = 285,          // signed order among palettes sharing a window
};

struct ZTPalette {
    Node node;                 // id (16 bits used); name = the title
    uint16_t placement;
    uint16_t relativePalette;
    TagItem *tags;             // own clone: End tags followed by display tags
    List groups;
    char *title;               // the node's name (same text, not a second copy)
    char *prefsName;
    uint16_t mode;
    uint16_t topMargin, bottomMargin, leftMargin, rightMargin;
    int32_t originX, originY;  // content origin within the window client area
    int32_t x, y;              // 0 in a window of its own; nested: relative to the parent's content
    int32_t width, height;     // including margins
    int32_t minWidth, minHeight;
    int32_t requestedWidth, requestedHeight;  // -1 natural
    ZTPalette *savedModal;
    ZTPalette *parent;
    ZTWindow *window;
    ZTKeySection *keySection;
    List children;
    void *userData;            // reserved for the object layer
    int32_t hScrollMin, hScrollMax, hScrollPage, hScrollPos;
    int32_t vScrollMin, vScrollMax, vScrollPage, vScrollPos;
    uint16_t cursor;
    uint32_t flags;
    ZTEventFunc callback;
    int32_t order;

    // Library bookkeeping; applications do not touch these.
    ZTWindow *targetWindow;    // window named by ZTPA_Window / ZTPA_WindowID at display
    ZTGroup *openGroup;        // between InitGroupZT and EndGroupZT
    int32_t gap;               // placement gap of the display
    uint32_t state;            // internal state bits
    int32_t autoFocus;
};

// ---------------------------------------------------------------------------
// Items and gadgets

enum : uint32_t {
    ZTItemGadget = 1,
    ZTItemText = 2,
    ZTItemImage = 3,
    ZTItemLine = 4,
};

enum ZTGadgetType : int32_t {
    ZTGadgetButton = 0,
    ZTGadgetToggle = 1,
    ZTGadgetCheckBox = 2,
    ZTGadgetRadio = 3,
    ZTGadgetCycle = 4,
    ZTGadgetText = 5,
    ZTGadgetInteger = 6,
    ZTGadgetReal = 7,
    ZTGadgetList = 8,
    ZTGadgetTextBox = 9,
    ZTGadgetPopup = 10,
    ZTGadgetType11 = 11,
    ZTGadgetType12 = 12,
    ZTGadgetHScroller = 13,
    ZTGadgetVScroller = 14,
    ZTGadgetCustom = 15,
    ZTGadgetTextView = 16,
    ZTGadgetSplitter = 17,
    ZTGadgetLabel = 18,
};

enum ZTGadgetSize : int32_t {
    ZTSizeStandard = 0,        // one third
    ZTSizeSixth = 1,
    ZTSizeQuarter = 2,
    ZTSizeThird = 3,
    ZTSizeHalf = 4,
    ZTSizeTwoThirds = 5,
    ZTSizeFiveSixths = 6,
};

// Item flags.
enum : uint32_t {
    ZTIF_Disabled = 0x1,
    ZTIF_Hidden = 0x2,
    ZTIF_Recreate = 0x4,       // set by layout when the rectangle changed
    ZTIF_Exclusive = 0x8,      // member of an exclusion set: a press only switches it on
    ZTIF_ChoicesChanged = 0x10,
    ZTIF_PointerInside = 0x20,
    ZTIF_Library = 0x40,       // made by the library (labels, parts of composite gadgets)
    ZTIF_CreateLast = 0x80,
    ZTIF_StretchWidth = 0x100,
    ZTIF_StretchHeight = 0x200,
    ZTIF_Collapse = 0x400,     // takes no room while hidden
    ZTIF_Marked = 0x800,
    ZTIF_Small = 0x1000,
    ZTIF_Hover = 0x2000,
    ZTIF_Ticks = 0x4000,
    ZTIF_KeepNative = 0x8000,
    ZTIF_LastGadget = 0x2000000,
    ZTIF_Focus = 0x4000000,
};

constexpr uint16_t ZTLabelID = 65534;        // id of the labels the library adds
constexpr int32_t ZTUnplaced = INT32_MIN;    // x / y of an item not yet placed

// Tags of AddGadgetZT (M: also ModifyItemZT). Data are unsigned long values;
// pointers, functions and doubles' addresses are passed cast to unsigned long.
enum : unsigned long {
    ZTGA_Chars = 768,
    ZTGA_Width = 770,
    ZTGA_Height = 771,
    ZTGA_XNudge = 772,         // M
    ZTGA_YNudge = 773,         // M
    ZTGA_ID = 774,             // M
    ZTGA_Placement = 775,      // M
    ZTGA_RelativeTo = 776,     // M
    ZTGA_Type = 777,
    ZTGA_Size = 778,
    ZTGA_Title = 779,          // M only: text
    ZTGA_TitleID = 780,        // M only: string id
    ZTGA_MaxChars = 781,
    ZTGA_Lines = 782,
    ZTGA_Min = 783,            // M
    ZTGA_Max = 784,            // M
    ZTGA_RealMin = 785,        // M: const double*
    ZTGA_RealMax = 786,        // M: const double*
    ZTGA_ChoiceList = 787,     // M: List*
    ZTGA_Choices = 788,        // M: text split at "," or "|"
    ZTGA_ChoicesID = 789,      // M: string id
    ZTGA_Icon = 791,
    ZTGA_SelectedIcon = 792,
    ZTGA_MouseFunc = 795,      // ZTEventFunc
    ZTGA_CustomFunc = 796,     // ZTCustomFunc
    ZTGA_Cursor = 797,         // M
    ZTGA_UserData = 798,       // M
    ZTGA_NoToggle = 799,
    ZTGA_CreateLast = 800,
    ZTGA_LabelTags = 801,      // the rest of the list belongs to the label
    ZTGA_Page = 802,           // M only
    ZTGA_Collapse = 803,
    ZTGA_StretchWidth = 804,   // percent of the group's spare width
    ZTGA_StretchHeight = 805,
    ZTGA_RemoveChoice = 806,   // M only: choice id
    ZTGA_AddChoice = 807,      // M only: text
    ZTGA_AddChoiceID = 808,    // M only: string id
    ZTGA_Menu = 809,           // M: ZTMenu*
    ZTGA_Small = 810,
    ZTGA_MinWidth = 811,
    ZTGA_MinHeight = 812,
    ZTGA_CustomData2 = 813,    // M
    ZTGA_Step = 814,           // M only
    ZTGA_ResizableThumb = 815,
    ZTGA_Value816 = 816,       // M
    ZTGA_Tint = 818,
    ZTGA_KeepNative = 819,
    ZTGA_CentreText = 820,
    ZTGA_FillColour = 821,
    ZTGA_Data822 = 822,
    ZTGA_TrackJumps = 823,     // scrollers: a click in the track moves the thumb there instead of paging
};

struct ZTItem {
    Node node;                 // id (16 bits used); name
    uint32_t kind;             // ZTItemGadget, ZTItemText, ZTItemImage, ZTItemLine
    uint16_t placement;
    uint16_t relativeId;
    int32_t x, y, width, height;       // relative to the group's content
    int32_t minWidth, minHeight;
    int32_t naturalWidth, naturalHeight;
    int16_t xNudge, yNudge;
    ZTGadgetSize size;
    uint32_t flags;
    char *text;                // owned title (the node's name for texts)
    List choices;              // choice texts, ids 1, 2, 3...
    ZTMenu *menu;
    TagItem *tags;             // own clone of the creation tags
    List dependencies;
    uint16_t cursor;
    ZTGadgetType type;
    double realValue;
    char *textBuffer;          // text and real entries
    int32_t state;
    int32_t minimum, maximum;
    uint32_t page, step;
    double realMinimum, realMaximum;
    ZTGroup *group;
    ZTEventFunc mouseFunc;
    ZTCustomFunc customFunc;
    void *userData;
    void *customData;
    void *customData2;
    ZTItem *leftLabel, *rightLabel, *aboveLabel, *belowLabel;
    ZTRectT<int32_t> previous; // absolute rectangle of the previous layout
    int32_t pressed;
    int32_t extraWidth, extraHeight;
    unsigned long value816;
    uint32_t tint;
    int32_t hasTint;
    ZTBitmap *icons[2];        // normal, selected
    int32_t dropDownHeight;
    ZTHandle popupMenu;
    ZTHandle previousProc;
    ZTHandle nativeControl;

    // Library bookkeeping; applications do not touch these.
    ZTItem *reference;         // reference resolved when added (labels, negative ids)
    ZTItem *owner;             // composite gadget this item is a part of
    uint32_t fillColour;
    int32_t hasFillColour;
    void *data822;
    int32_t maxChars;
    uint16_t iconIds[2];
    int32_t gap;               // spacing read from the tags: gap, -1 for the standard gap
    int32_t gapPercent;
    int32_t stretchPercent[2]; // width, height
    uint32_t spacing;          // internal spacing bits
};

// ---------------------------------------------------------------------------
// Groups and layout

// Group flags.
enum : uint32_t {
    ZTGF_Empty = 0x1,
    ZTGF_Hidden = 0x2,
    ZTGF_Recreate = 0x4,
    ZTGF_Collapse = 0x10,
    ZTGF_TabStrip = 0x20,
};

enum : unsigned long {
    ZTGR_FillWidth = 512,
    ZTGR_FillHeight = 513,
    ZTGR_StretchWidth = 514,
    ZTGR_StretchHeight = 515,
    ZTGR_Stretch = 516,
    ZTGR_XOffset = 517,
    ZTGR_YOffset = 518,
    ZTGR_Handler = 519,        // ZTEventFunc
    ZTGR_AlignLeft = 520,      // group id
    ZTGR_AlignRight = 521,
    ZTGR_AlignTop = 522,
    ZTGR_AlignBottom = 523,
    ZTGR_ItemAlign = 524,      // placement word, default 0x0404
    ZTGR_Frame = 525,
    ZTGR_Cursor = 526,
    ZTGR_Collapse = 527,
    ZTGR_WidthPercent = 528,
    ZTGR_HeightPercent = 529,
};

// Spacing tags (items and groups; on a palette its defaults).
enum : unsigned long {
    ZTLA_GapStd = 1280,
    ZTLA_SpreadStd = 1281,
    ZTLA_GapWide = 1282,
    ZTLA_SpreadWide = 1283,
    ZTLA_GapLarge = 1284,
    ZTLA_SpreadLarge = 1285,
    ZTLA_Gap = 1286,
    ZTLA_Spread = 1287,
    ZTLA_NoGap = 1288,
    ZTLA_GapPercent = 1289,
    ZTLA_GapShare = 1290,
    ZTLA_Margins = 1536,
    ZTLA_LeftMargin = 1537,
    ZTLA_RightMargin = 1538,
    ZTLA_TopMargin = 1539,
    ZTLA_BottomMargin = 1540,
    ZTLA_NoMargins = 1541,
};

// Layout metrics of the style record, by index into ZTStyle::metrics.
enum : int {
    ZTSM_WideGap = 0,          // 4
    ZTSM_StdGap = 1,           // 2
    ZTSM_LargeGap = 2,         // 12
    ZTSM_GroupGap = 3,         // 12
    ZTSM_GroupMargin = 4,      // 12
    ZTSM_EmbeddedGroupGap = 5, // 12
    ZTSM_PaletteMargin = 6,    // 12
    ZTSM_PlacementGap = 7,     // 2
    ZTSM_EmbeddedGroupMargin = 8,   // 0
    ZTSM_EmbeddedPaletteMargin = 9, // 0
    ZTSM_ScreenMargin = 10,    // 0
};

struct ZTGroup {
    Node node;                 // id; name = the title
    uint16_t placement;
    uint16_t relativeId;
    TagItem *tags;
    uint32_t flags;
    int32_t naturalWidth, naturalHeight;   // -1 before the first measurement
    ZTRectT<int32_t> content;  // inside the margins, relative to the palette's content origin
    ZTRectT<int32_t> rect;     // including margins
    char *title;               // the node's name (same text, not a second copy)
    int32_t explicitWidth, explicitHeight; // -1 natural size plus margins
    ZTPalette *palette;
    List items;
    uint16_t cursor;
    ZTEventFunc handler;
    ZTRectT<int32_t> previous; // rectangle before the current layout pass
    int32_t stretchCount, stretchWidth, stretchHeight;
    ZTHandle frame;

    // Library bookkeeping.
    ZTGroup *reference;        // reference resolved from a negative relative id
};

// ---------------------------------------------------------------------------
// Palette functions

// Opens a new palette description (nested when one is being built) and makes
// it current; resets the error code. Null with error code 1 when out of memory.
ZT_API ZTPalette *InitPaletteZT(void);

// Finishes the palette being built: id (0 = a free id), title, tags. True when
// no addition failed since InitPaletteZT; false (error code kept) otherwise or
// when no palette is being built.
ZT_API int EndPaletteZT(unsigned short id, const char *title, TagItem *tags);
ZT_API int EndPaletteZT(unsigned short id, ZTStringId titleId, TagItem *tags);
ZT_API int EndPaletteZT(unsigned short id, const char *title, ZTTagArg tag1, ...);
ZT_API int EndPaletteZT(unsigned short id, ZTStringId titleId, ZTTagArg tag1, ...);

// Displays the current palette. Non-zero on success; 0 without a current
// palette, or with error code 1 when no window could be made. A modal palette
// returns only after it was closed.
ZT_API int DisplayPaletteZT(TagItem *tags);
ZT_API int DisplayPaletteZT(ZTTagArg tag1, ...);

// The palette if it is alive (shown in a window or nested), else null.
ZT_API ZTPalette *FindPaletteZT(ZTPalette *palette);
// The displayed palette with this id, else null.
ZT_API ZTPalette *FindPaletteZT(unsigned short id);
// The first displayed palette with this title, else null.
ZT_API ZTPalette *FindPaletteZT(const char *name);

// Closes a palette (also one that was built but never displayed); unknown palettes are ignored.
ZT_API void ClosePaletteZT(ZTPalette *palette);
ZT_API void ClosePaletteZT(unsigned short id);

// Replaces the title; the window's title and tab strip follow.
ZT_API void SetPaletteNameZT(ZTPalette *palette, const char *title);
ZT_API void SetPaletteNameZT(unsigned short id, const char *title);
ZT_API void SetPaletteNameZT(ZTPalette *palette, ZTStringId titleId);
ZT_API void SetPaletteNameZT(unsigned short id, ZTStringId titleId);

// Gives a window its own title; null returns it to its shown palette's title.
ZT_API void SetWindowNameZT(ZTWindow *window, const char *title);
ZT_API void SetWindowNameZT(ZTWindow *window, ZTStringId titleId);

// Sets or clears ZTPF_Hilite and draws or removes the one-pixel highlight frame.
ZT_API void HilitePaletteZT(ZTPalette *palette, int on);
ZT_API void HilitePaletteZT(unsigned short id, int on);

// Sets the requested size; a shown palette is laid out again and its window fitted.
ZT_API void ResizePaletteZT(ZTPalette *palette, long width, long height);
ZT_API void ResizePaletteZT(unsigned short id, long width, long height);

// Lays the palette out again at its requested size after gadgets changed.
ZT_API void RebuildPaletteZT(ZTPalette *palette);
ZT_API void RebuildPaletteZT(unsigned short id);

// Makes the palette with this id (displayed, built or being built) current;
// false, and no current palette, when there is none.
ZT_API int SetCurrentPaletteZT(unsigned short id);
// Sets the current palette directly; returns whether it is non-null.
ZT_API int SetCurrentPaletteZT(ZTPalette *palette);
// The current palette's id, 0 when none.
ZT_API unsigned short GetCurrentPaletteZT(void);

// Makes the palette the shown palette of its window; optionally raises and activates the window.
ZT_API void ActivatePaletteZT(ZTPalette *palette, int bringToFront);
ZT_API void ActivatePaletteZT(unsigned short id, int bringToFront);

// Sets or clears ZTPF_NoActivate.
ZT_API void SupressPaletteActivationZT(ZTPalette *palette, int on);
ZT_API void SupressPaletteActivationZT(unsigned short id, int on);

// Shows or hides a palette (and its native controls, when displayed).
ZT_API void PaletteVisibleZT(ZTPalette *palette, int visible);
ZT_API void PaletteVisibleZT(unsigned short id, int visible);

// True when ZTPF_Hidden is clear; false for null or an unknown id.
ZT_API int IsPaletteVisibleZT(ZTPalette *palette);
ZT_API int IsPaletteVisibleZT(unsigned short id);

// ---------------------------------------------------------------------------
// Gadget and item functions. Additions go to the open group of the current
// palette; they return the item, or null with error code 4 (no open group) or
// 1 (out of memory).

ZT_API ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo,
                           ZTGadgetType type, ZTGadgetSize size, const char *title, TagItem *tags);
ZT_API ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo,
                           ZTGadgetType type, ZTGadgetSize size, ZTStringId titleId, TagItem *tags);
ZT_API ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo,
                           ZTGadgetType type, ZTGadgetSize size, const char *title, ZTTagArg tag1, ...);
ZT_API ZTItem *AddGadgetZT(unsigned short id, unsigned short placement, short relativeTo,
                           ZTGadgetType type, ZTGadgetSize size, ZTStringId titleId, ZTTagArg tag1, ...);

ZT_API ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, const char *text,
                         TagItem *tags);
ZT_API ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, ZTStringId textId,
                         TagItem *tags);
ZT_API ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, const char *text,
                         ZTTagArg tag1, ...);
ZT_API ZTItem *AddTextZT(unsigned short id, unsigned short placement, short relativeTo, ZTStringId textId,
                         ZTTagArg tag1, ...);

ZT_API ZTItem *AddImageZT(unsigned short id, unsigned short placement, short relativeTo, unsigned short iconId,
                          TagItem *tags);
ZT_API ZTItem *AddImageZT(unsigned short id, unsigned short placement, short relativeTo, unsigned short iconId,
                          ZTTagArg tag1, ...);

// A line item; value is its colour word, or 1 (one pixel high) / 2 (one pixel wide).
ZT_API ZTItem *AddLineZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size,
                         unsigned long value, TagItem *tags);
ZT_API ZTItem *AddLineZT(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size,
                         unsigned long value, ZTTagArg tag1, ...);

// Sets a gadget's state by its type's rule; a change updates it and evaluates its dependencies.
ZT_API void SetGadgetStateZT(ZTItem *item, double value);
ZT_API void SetGadgetStateZT(unsigned long id, double value);
// The state of a gadget of the current palette: the integer state, the text
// buffer's address (text entry) or the real value's address (real entry, text box); 0 otherwise.
ZT_API unsigned long GetGadgetStateZT(unsigned long id);
ZT_API unsigned long GetGadgetStateZT(ZTItem *item);
// Copies a text (at most the maximum length) into a text entry gadget.
ZT_API void SetTextGadgetStateZT(unsigned long id, const char *text);
ZT_API void SetTextGadgetStateZT(unsigned long id, ZTStringId textId);

// Enables or disables a gadget with its labels.
ZT_API void ItemEnabledZT(ZTItem *item, int enabled);
ZT_API void ItemEnabledZT(unsigned short id, int enabled);
// Shows or hides a gadget with its labels (palettes shown in their window only); no new layout.
ZT_API void ItemVisibleZT(unsigned short id, int visible);
ZT_API void ItemVisibleZT(ZTItem *item, int visible);
// Sets or clears the marked flag.
ZT_API void MarkItemZT(ZTItem *item, int marked);
ZT_API void MarkItemZT(unsigned short id, int marked);
// Enables the gadget when it is marked, disables it otherwise.
ZT_API void ItemVisibleIfMarkedZT(unsigned short id);

// Applies the modifiable gadget tags; updates the gadget when anything changed.
ZT_API void ModifyItemZT(ZTItem *item, TagItem *tags);
ZT_API void ModifyItemZT(unsigned short id, TagItem *tags);
ZT_API void ModifyItemZT(ZTItem *item, ZTTagArg tag1, ...);
ZT_API void ModifyItemZT(unsigned short id, ZTTagArg tag1, ...);

// The first item with this id in the palette's groups (FindItemZT: the current palette), else null.
ZT_API ZTItem *FindItem2ZT(ZTPalette *palette, unsigned short id);
ZT_API ZTItem *FindItemZT(unsigned short id);

// The custom function's private record, null when none.
ZT_API void *GetCustomStructZT(ZTItem *item);
ZT_API void *GetCustomStructZT(unsigned short id);

// Screen position of the item's top-left corner.
ZT_API void GetItemScreenPosZT(ZTItem *item, long *x, long *y);

// Brings the gadget's native control in line with its state (shown palettes only).
ZT_API void UpdateGadgetZT(ZTItem *item);
ZT_API void UpdateGadgetZT(unsigned short id);

// The standard size of a gadget type and size.
ZT_API unsigned long GetGadgetWidthZT(ZTGadgetType type, ZTGadgetSize size);
ZT_API unsigned long GetGadgetHeightZT(ZTGadgetType type, ZTGadgetSize size);
ZT_API void GetGadgetSizeZT(ZTGadgetType type, ZTGadgetSize size, long *width, long *height);

// ---------------------------------------------------------------------------
// Group functions

// Opens a group at the end of the current palette. Null when the build already
// failed or there is no current palette (error code 4); error code 1 when out of memory.
ZT_API ZTGroup *InitGroupZT(void);

// Closes the open group; nothing happens without one.
ZT_API void EndGroupZT(short id, unsigned short placement, short relativeTo, const char *title, TagItem *tags);
ZT_API void EndGroupZT(short id, unsigned short placement, short relativeTo, ZTStringId titleId,
                       TagItem *tags);
ZT_API void EndGroupZT(short id, unsigned short placement, short relativeTo, const char *title,
                       ZTTagArg tag1, ...);
ZT_API void EndGroupZT(short id, unsigned short placement, short relativeTo, ZTStringId titleId,
                       ZTTagArg tag1, ...);

// Shows or hides a group of the current palette; no new layout until rebuilt or resized.
ZT_API void GroupVisibleZT(unsigned short id, int visible);

// Gives groups of the current palette one width (mode 1: the largest; mode 2:
// the first id spans the others). The ids end with 0.
ZT_API void ConformGroupWidthZT(unsigned long mode, unsigned long id, ...);
ZT_API void ConformGroupHeightZT(unsigned long mode, unsigned long id, ...);

// ---------------------------------------------------------------------------
// Gadget dependencies: rules attached to a gadget, a condition tag followed by
// action tags naming gadgets (or groups) of the same palette. They run every
// time the gadget's state changes, before the application hears of it.

enum : unsigned long {
    // Conditions (the first tag of a rule). "Plain" changes carry none of the
    // entry qualifiers 0x8, 0x10, 0x20.
    ZTDE_IfOn = 1024,          // plain change, state non-zero
    ZTDE_IfOff = 1025,         // plain change, state 0
    ZTDE_IfEnabled = 1026,     // plain change, gadget enabled
    ZTDE_IfDisabled = 1027,    // plain change, gadget disabled
    ZTDE_IfEqual = 1028,       // value = data (real entries: data is a text read as a number)
    ZTDE_IfNotEqual = 1029,
    ZTDE_IfLess = 1030,
    ZTDE_IfGreater = 1031,
    ZTDE_IfNotGreater = 1032,
    ZTDE_IfNotLess = 1033,
    ZTDE_IfEntered = 1034,     // the entry field was entered
    ZTDE_IfCommitted = 1035,   // the entry field was committed
    ZTDE_IfChanged = 1036,     // the entry field's text changed
    ZTDE_Always = 1037,
    // Actions (data: a gadget id; a group id for the group actions).
    ZTDE_SetOn = 1038,
    ZTDE_SetOff = 1039,
    ZTDE_Disable = 1040,
    ZTDE_Enable = 1041,
    ZTDE_Hide = 1042,          // with its labels; collapsing gadgets are laid out again once per action
    ZTDE_Show = 1043,
    ZTDE_HideGroup = 1044,
    ZTDE_ShowGroup = 1045,
    ZTDE_CopyValue = 1046,     // the source's value into the target
};

// Appends a copy of the rule to gadget `id` of the current palette.
ZT_API void AddGadgetDependencyZT(unsigned short id, TagItem *tags);
ZT_API void AddGadgetDependencyZT(unsigned short id, ZTTagArg tag1, ...);
// Removes every rule of the gadget whose tags equal these, tag for tag.
ZT_API void RemoveGadgetDependencyZT(unsigned short id, TagItem *tags);
ZT_API void RemoveGadgetDependencyZT(unsigned short id, ZTTagArg tag1, ...);
// Removes all rules of the gadget.
ZT_API void ClearGadgetDependenciesZT(unsigned short id);
// Makes the existing gadgets first..last one exclusion set: switching one on
// switches the others off, and a press only switches a member on.
ZT_API void SetItemExclusionRangeZT(unsigned long first, unsigned long last);
// The same for the listed ids, ended by 0.
ZT_API void SetItemExclusionZT(unsigned long id, ...);
// Each of the two gadgets always shows the other's value.
ZT_API void SetSliderLinkZT(unsigned long a, unsigned long b);

// ---------------------------------------------------------------------------
// Value entry: the calculator opened on a value gadget.

enum ZTCalcType : int32_t {
    ZTCalcReal = 0,
    ZTCalcInteger = 1,
    ZTCalcTime = 2,
};

// The records the calculator reads and, on confirmation, writes back.
struct ZTCalcRealData {
    double value, minimum, maximum;
    int32_t unlimited;         // limits shown as "-" and "+", not enforced
    uint8_t decimals;          // digits after the point of the limit texts
    char suffix[2];            // up to two characters shown after the limits (0 = none)
};
struct ZTCalcIntegerData {
    int32_t value, minimum, maximum, unlimited;
};
struct ZTCalcTimeData {
    double value, minimum, maximum;  // frames
    int32_t unlimited;
    int32_t reserved;
    double rate;               // frames per second
    int32_t units;             // ZTTimeUnits
    int32_t zeroBased;
};

// Shows the calculator modally for a gadget; `load` starts the entry with the
// record's value. 1 when the user confirmed: the value, within the limits, is
// written into the record and set as the gadget's state. 0 when cancelled, for
// a null item or one that is not a gadget.
ZT_API long DisplayCalculatorZT(ZTItem *item, ZTCalcType type, void *data, int load);

// ---------------------------------------------------------------------------
// The library's custom gadgets: label (type 18), text box (9), text view (16),
// splitter (17). Their drawing is in the style pens; disabled ones look so.

// The label's function: fills the gadget in pen 14 and centres its title in
// pen 7. Applications may give it to their own custom gadgets. Returns 1.
ZT_API int ZTLib_LabelCustomFunc(ZTCustomEvent *event);

// The text box's record (GetCustomStructZT): applications set the step,
// decimals, suffix, unlimited and time fields after adding the box.
enum : uint32_t {
    ZTTB_Quadratic = 0x4,      // flags: the position bar grows with the square root
};
struct ZTTextBoxData {
    double minimum, maximum;   // limits of dragging and typing (the real limits at creation)
    double step;               // value change per pixel of horizontal drag, 1.0
    int32_t unlimited;         // no position bar, endless dragging
    uint32_t flags;            // ZTTB_ bits
    uint8_t decimals;
    char suffix[2];            // shown after the value (0 = none)
    int32_t changed;           // the value changed during the current press
    int32_t entryOpen;         // the in-place entry field is open
    int32_t time;              // the value is a frame count shown and typed as time
    double rate;               // frames per second of the time display, 30.0
    int32_t units;             // ZTTimeUnits of the time display, 1
    int32_t zeroBased;
    int32_t stepCount;         // steps dragged since the press
    double startValue;         // the value at the press

    // Library bookkeeping.
    int32_t pressed;
    int32_t armed;             // a single click waits to open the entry field
    uint32_t armedTick;
    double dragStep;           // the step size the step count was counted in
};

// Gives a text view new text: a different text is shown from its top and its
// linked scroller (id in ZTGA_CustomData2) gets the new line count.
ZT_API void SetTextBoxGadgetStateZT(ZTItem *item, char *text);
ZT_API void SetTextBoxGadgetStateZT(unsigned long id, char *text);

// ---------------------------------------------------------------------------
// User messages. Texts are printf formats (at most 4096 characters once
// formatted); the string-id forms take the format from the string table and
// show nothing when the id is unknown. A translated library text whose
// conversions differ from the built-in original's is replaced by the original.
// Messages are modal palettes (id 32600 + the modal depth): Return, keypad
// Enter or "o" answer the first button, Escape or "c" the second. The error
// mode (SetErrorModeZT) answers them unseen; without a display and without
// input waiting, a message is written to standard error and a question gets
// its second (cancel) answer, so nothing waits for a user who is not there.
// GUI thread only.

// Shows the message with one button.
ZT_API void UserMessageZT(const char *format, ...);
ZT_API void UserMessageZT(ZTStringId stringId, ...);
// The same, for errors; presented like UserMessageZT.
ZT_API void StopAlertZT(const char *format, ...);
ZT_API void StopAlertZT(ZTStringId stringId, ...);
// Asks with the default buttons (texts 500000 and 500001); 1 for the first, 0 for the second.
ZT_API int AskUserZT(const char *format, ...);
ZT_API int AskUserZT(ZTStringId stringId, ...);
// Asks with two buttons (null texts: the default texts 500000 and 500001);
// 1 for the first button, 0 for the second. The id form answers 1 for an unknown id.
ZT_API int AskUser2ZT(const char *button1, const char *button2, const char *format, ...);
ZT_API int AskUser2ZT(ZTStringId button1Id, ZTStringId button2Id, ZTStringId formatId, ...);
// Heading lines above a scrolling text area showing `text`, with one button.
ZT_API void UserScrollMessageZT(const char *heading, const char *text);
ZT_API void UserScrollMessageZT(ZTStringId headingId, const char *text);

// ---------------------------------------------------------------------------
// Menus: trees of ZTMenu nodes. The menu bar's menus are the top level of the
// environment's menu list; an item with items is a submenu. The bar is drawn
// by the library at the top of the main window, open menus are borderless
// popup windows. A chosen item reaches the nearest handler up the tree (tag
// ZTMN_Handler), else the callback of the nearest key section, else the
// application, as a ZTEV_Menu event (data: the node, code: its action).
// GUI thread only.

// Menu flags.
enum : uint16_t {
    ZTMF_Checked = 0x1,
    ZTMF_Disabled = 0x2,
    ZTMF_Separator = 0x4,
    ZTMF_More = 0x8,           // the text is followed by string 501001
    ZTMF_Checkable = 0x10,     // choosing it toggles the check
    ZTMF_StyleBits = 0xE0,     // kept for the application
    ZTMF_Detached = 0x100,     // not part of the menu bar (contextual use)
    ZTMF_Flag200 = 0x200,
    ZTMF_Flag400 = 0x400,
    ZTMF_DotsRemoved = 0x8000, // a trailing "..." is taken off while sorting
};

// Tags of EndMenuZT, AddMenuItemZT and InsertMenuItemZT.
enum : unsigned long {
    ZTMN_After = 1792,         // menu id: placed right after that node
    ZTMN_Before = 1793,        // menu id: right before it
    ZTMN_Into = 1794,          // menu id: appended to its items
    ZTMN_Enabled = 1795,       // boolean; false: disabled
    ZTMN_Checked = 1796,       // boolean
    ZTMN_Separator = 1797,
    ZTMN_More = 1798,
    ZTMN_Checkable = 1799,
    ZTMN_Style = 1800,         // bits; value & 0xE0
    ZTMN_UserData = 1801,
    ZTMN_LowID = 1802,         // insert only: the first free id from 1
    ZTMN_HighID = 1803,        // insert only: the first free id from 1000
    ZTMN_Detached = 1804,      // EndMenuZT takes the menu out of the bar
    ZTMN_Flag200 = 1805,
    ZTMN_Flag400 = 1806,
    ZTMN_Handler = 1807,       // ZTEventFunc
    ZTMN_KeySection = 1808,    // ZTKeySection*
};

struct ZTMenu {
    Node node;                 // id; name = the text
    List items;                // child menus
    ZTMenu *parent;            // null for top-level nodes
    uint32_t userData;
    char *text;                // the node's name (same text, not a second copy)
    uint16_t flags;            // ZTMF_ bits
    uint16_t action;           // action id; 0 none
    uint16_t *exclusion;       // owned ids ending with 0, or null
    uint16_t shortcut;         // key of the action: code | 0x200 Ctrl | 0x400 Shift | 0x800 Alt
    ZTEventFunc handler;
    ZTKeySection *keySection;
    ZTHandle nativeMenu;       // set while the node is part of a made bar and has items
};

// Opens a menu: inside the open menu (a submenu), else at the end of the bar
// list (resetting the error code). Error code 1 when out of memory.
ZT_API void InitMenuZT(void);
// Closes the open menu: id 0 takes the first free id from 1; the title is its
// text. Null (and the menu freed) when anything failed while it was built.
ZT_API ZTMenu *EndMenuZT(long id, const char *title, TagItem *tags);
ZT_API ZTMenu *EndMenuZT(long id, ZTStringId titleId, TagItem *tags);
ZT_API ZTMenu *EndMenuZT(long id, const char *title, ZTTagArg tag1, ...);
ZT_API ZTMenu *EndMenuZT(long id, ZTStringId titleId, ZTTagArg tag1, ...);
// Appends an item to the open menu (id 0: the first free id from 1000); error
// code 5 without an open menu; nothing once the error code is set.
ZT_API void AddMenuItemZT(long id, const char *text, unsigned long action, TagItem *tags);
ZT_API void AddMenuItemZT(long id, ZTStringId textId, unsigned long action, TagItem *tags);
ZT_API void AddMenuItemZT(long id, const char *text, unsigned long action, ZTTagArg tag1, ...);
ZT_API void AddMenuItemZT(long id, ZTStringId textId, unsigned long action, ZTTagArg tag1, ...);
// Makes an item at the end of the bar list (or where the placement tags say);
// the ZTMenu* forms work within that menu's subtree, by default as its last item.
ZT_API ZTMenu *InsertMenuItemZT(long id, const char *text, unsigned long action, TagItem *tags);
ZT_API ZTMenu *InsertMenuItemZT(long id, const char *text, unsigned long action, ZTTagArg tag1, ...);
ZT_API ZTMenu *InsertMenuItemZT(ZTMenu *menu, long id, const char *text, unsigned long action, TagItem *tags);
ZT_API ZTMenu *InsertMenuItemZT(ZTMenu *menu, long id, const char *text, unsigned long action,
                                ZTTagArg tag1, ...);
// Unlinks and frees a node with its subtree. A detached top-level menu is
// the application's to free this way; ClearMenuBarZT frees the bar's menus.
ZT_API void DelMenuZT(ZTMenu *menu);
ZT_API void DelMenuZT(long id);
ZT_API void DelMenuItemZT(long id);
ZT_API void DelMenuItemZT(ZTMenu *menu, long id);
// Enables or disables a node (EnableMenusZT: every node below it).
ZT_API void EnableMenuZT(long id, int enable);
ZT_API void EnableMenuZT(ZTMenu *menu, long id, int enable);
ZT_API void EnableMenusZT(long id, int enable);
ZT_API void EnableMenusZT(ZTMenu *menu, int enable);
// Checks or unchecks a checkable item; checking clears the others of its
// exclusion set, and an item with an exclusion set cannot be unchecked directly.
ZT_API void SelectMenuZT(long id, int select);
ZT_API void SelectMenuZT(ZTMenu *menu, long id, int select);
ZT_API int IsMenuSelectedZT(long id);
ZT_API int IsMenuSelectedZT(ZTMenu *menu, long id);
ZT_API void SetMenuTextZT(long id, const char *text);
ZT_API void SetMenuTextZT(long id, ZTStringId textId);
ZT_API void SetMenuTextZT(ZTMenu *menu, long id, const char *text);
ZT_API void SetMenuTextZT(ZTMenu *menu, long id, ZTStringId textId);
// ORs style bits (value & 0xE0) in.
ZT_API void SetMenuStyleZT(long id, unsigned long style);
ZT_API void SetMenuStyleZT(ZTMenu *menu, long id, unsigned long style);
// Depth-first search of the whole tree.
ZT_API ZTMenu *FindMenuZT(unsigned long id);
// Node `id` within `where`, then the first of its items whose text is `text`.
ZT_API ZTMenu *FindSubMenuZT(List *where, unsigned long id, const char *text);
// Sorts the items of node `id` (and their items) by text, ignoring a trailing "...".
ZT_API void SortSubMenusZT(List *where, long id);
// Makes the menu bar from every top-level menu (not detached) anew; returns 1.
ZT_API int MakeMenuBarZT(void);
// Removes the bar, frees every menu and resets the error code.
ZT_API void ClearMenuBarZT(void);
// The ids (ending with 0) form one exclusion set.
ZT_API void SetMenuExclusionZT(unsigned long id, ...);
ZT_API void SetMenuExclusionZT(ZTMenu *menu, unsigned long id, ...);
// Shows the menu's items as a popup at the pointer; a chosen item is
// delivered like a menu bar choice. Returns at once.
ZT_API void DisplayContextualMenuZT(ZTMenu *menu);
// Clears the pending context-click qualifier so a right-button release is no context click.
ZT_API void IgnoreContextualMenuEventZT(void);
// The text a menu item shows: its text (at most 50 characters), string 501001
// with ZTMF_More, then for a shortcut a tab and "Ctrl+", "Shift+", "Alt+" and
// the key's name. Returns the label's length; at most size - 1 bytes are written.
ZT_API size_t GetMenuLabelZT(const ZTMenu *menu, char *out, size_t size);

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
ZT_API char *AskFileNameZT(ZTTagArg tag1, ...);
// Lets the user pick a folder; returns a new file spec of it ending with "/",
// or null on cancel. Tags ZTFD_Folder and ZTFD_Title. GUI thread.
ZT_API char *AskDirectoryZT(TagItem *tags);
ZT_API char *AskDirectoryZT(ZTTagArg tag1, ...);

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

// ---------------------------------------------------------------------------
// Windows and the event loop. Main thread (the one that called InitZT).

// Scroll value tags of SetScrollPosZT.
enum : unsigned long {
    ZTSP_HMin = 2304,
    ZTSP_HMax = 2305,
    ZTSP_HPage = 2306,
    ZTSP_HPos = 2307,
    ZTSP_VMin = 2308,
    ZTSP_VMax = 2309,
    ZTSP_VPage = 2310,
    ZTSP_VPos = 2311,
};

// Runs the event loop until the application quits (ExitZT) or, in a nested
// level, until the modal palette that started it is closed. Returns 1.
ZT_API int HandleGUIZT(void);
// With run 0 returns 1 at once; otherwise delivers the messages waiting now and
// returns 0 when a quit message waits (it stays for HandleGUIZT), else 1.
ZT_API int AdvanceGUIZT(int run);
// Moves the pointer to a point of the window's client area (null: the main
// window), the palette's content, the group's content or the item.
ZT_API void SetCursorPosZT(ZTWindow *window, long x, long y);
ZT_API void SetCursorPosZT(ZTPalette *palette, long x, long y);
ZT_API void SetCursorPosZT(ZTGroup *group, long x, long y);
ZT_API void SetCursorPosZT(ZTItem *item, long x, long y);
// A window's outer rectangle and its client rectangle on the desktop (all 0 for none).
ZT_API void GetWindowRectZT(ZTWindow *window, ZTRectT<long> *rect);
ZT_API void GetClientRectZT(ZTWindow *window, ZTRectT<long> *rect);
// Disables or enables the main window and every palette window (no input reaches them).
ZT_API void DisableWindowsZT(void);
ZT_API void EnableWindowsZT(void);
// Keeps the main window above all others, or returns it to the normal order.
ZT_API void SetAlwaysOnTopZT(int on);
// Sets the palette's scroll values (tags ZTSP_); the window's scroll bars follow
// when the palette is shown and has a scroll bar flag.
ZT_API void SetScrollPosZT(ZTPalette *palette, TagItem *tags);
ZT_API void SetScrollPosZT(ZTPalette *palette, ZTTagArg tag1, ...);

// ---------------------------------------------------------------------------
// Window preferences: where the application window and every named palette
// were left. Read from the application's file under the user's configuration
// folder ($XDG_CONFIG_HOME/<application name>/WindowPrefs.txt) by InitZT and
// written there by CleanUpZT. Main thread.

struct ZTFileInfo;

// Records the open windows and writes the preferences text to the open file. Returns 1.
ZT_API int SaveWindowPositionsZT(ZTFileInfo *file);
// The saved entry of a palette name (ignoring case); each output may be null.
// 0 when the name is null or unknown (visible is set to 1 first).
ZT_API int GetPalettePrefsZT(const char *name, int *visible, ZTWindow **window, unsigned long *windowId,
                             unsigned long *x, unsigned long *y, unsigned long *width, unsigned long *height,
                             int *active);
// Forgets every remembered window and palette.
ZT_API void FreeWindowPrefsZT(void);

// ---------------------------------------------------------------------------
// Tablet input: every event's pressure word (ZTEvent::pressure, 0 to 65535;
// 65535 without a pen in proximity or without a tablet) and qualifier
// ZTQ_Eraser come from the pen packets of the document or application window
// the event belongs to. Main thread.

// Nonzero when a tablet is present (XInput2 pen devices); the answer is kept.
ZT_API int TabletAvailableZT(void);

// ---------------------------------------------------------------------------
// Pseudo windows: named areas of the main window that palettes embed into
// (ZTPF_Embedded with ZTPA_WindowID). Positions are relative to the main
// window's client area. Main thread.

// Adds a pseudo window placed by the placement word against the pseudo window
// relativeTo (65535: the one added most recently; 0 or unknown: the main
// window's client area). Null with error code 1 when out of memory.
ZT_API ZTWindow *AddPseudoWindowZT(unsigned short id, unsigned short placement, short relativeTo, long width,
                                   long height, TagItem *tags);
ZT_API ZTWindow *AddPseudoWindowZT(unsigned short id, unsigned short placement, short relativeTo, long width,
                                   long height, ZTTagArg tag1, ...);
// Records the window preferences, closes the palettes in it and frees it.
ZT_API void DeletePseudoWindowZT(unsigned short id);
ZT_API void DeletePseudoWindowZT(ZTWindow *window);
ZT_API void SetPseudoWindowPosZT(unsigned short id, long x, long y);
ZT_API void GetPseudoWindowPosZT(unsigned short id, long *x, long *y);
ZT_API void SetPseudoWindowSizeZT(unsigned short id, long width, long height);
ZT_API void GetPseudoWindowSizeZT(unsigned short id, long *width, long *height);
// Centres the row of `count` pseudo windows (first to last) horizontally in the main window.
ZT_API void CenterHPseudoWindowsZT(unsigned short count, unsigned long id, ...);
// Keeps the first and last of `count` (at least 3) windows and spreads the ones between evenly.
ZT_API void SpreadHPseudoWindowsZT(unsigned short count, unsigned long id, ...);

#endif
