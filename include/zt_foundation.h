// Foundation: the environment record and library lifecycle, tag lists, the
// memory manager, node lists, string utilities and string tables.
//
// Threads: everything here belongs to the main thread except the memory
// manager (any thread) and the pure list, tag and string functions, which are
// safe on data the calling thread owns.
#ifndef ZT_FOUNDATION_H
#define ZT_FOUNDATION_H

#include "zt_base.h"
#include "zt_keys.h"

// ---------------------------------------------------------------------------
// Environment

// Error codes reported by GetErrorZT.
enum : uint32_t {
    ZTERR_None = 0,
    ZTERR_General = 1,        // out of memory, builder failure, not initialised
    ZTERR_NoPalette = 4,      // no palette is being built
    ZTERR_NoMenu = 5,         // no menu is being built
    ZTERR_DiskFull = 6,
    ZTERR_StringSyntax = 7,   // syntax error in a string table file
    ZTERR_CreateFailed = 8,
    ZTERR_AccessDenied = 9,
    ZTERR_WriteProtected = 10,
    ZTERR_NotFound = 11,
    ZTERR_ReadFault = 12,
    ZTERR_WriteFault = 13,
    ZTERR_BadFormat = 14,
    ZTERR_MovieOpen = 16,     // movie or image plug-in could not be opened
    ZTERR_ModuleFailed = 17,
    ZTERR_Cancelled = 18,
    ZTERR_AviTooLarge = 19,
    ZTERR_NoDecompressor = 20,
    ZTERR_AviMotionJpeg = 21,
};

// The words for an error code ("no such file"), from the string tables, so
// every program reports the same failure alike. Never null; valid until CleanUpZT.
ZT_API const char *ErrorTextZT(unsigned long code);

// Start-up tags of InitZT.
enum : unsigned long {
    ZTI_NoFrame = 2560,       // no multi-document frame; pen 1 takes pen 2's colour
    ZTI_KeySection = 2561,    // ZTKeySection* the key file is read into
    ZTI_ClassName = 2563,     // text of up to 12 characters
    ZTI_CommandLine = 2564,   // text; "/Automation" counts as none
    ZTI_HomeFolder = 2565,    // folder path ending with "/"
    ZTI_WindowFlagA = 2566,
    ZTI_WindowFlagB = 2567,
    ZTI_MonitorCount = 2568,  // 1 to 4
    ZTI_Monitor1 = 2569,      // ZTRectT<long>* for monitors 1 to 4
    ZTI_Monitor2 = 2570,
    ZTI_Monitor3 = 2571,
    ZTI_Monitor4 = 2572,
    ZTI_MainMonitor = 2573,   // 0 to 3
    ZTI_LightColours = 2574,  // light colour scheme
};

constexpr int ZTStyleMetricCount = 11;
constexpr int ZTStylePenCount = 17;
constexpr uint32_t ZTPenBase = 0xFF000000u;  // pen n is ZTPenBase + n

// The style table: layout metrics, the seventeen pen colours (0x00RRGGBB)
// and the native brushes made from them.
struct ZTStyle {
    uint16_t metrics[ZTStyleMetricCount];
    uint32_t pens[ZTStylePenCount];
    int32_t flag;
    ZTHandle brushes[ZTStylePenCount];  // shared brushes of pens 1, 3-12, 14 and 17; null for the others
    ZTHandle blackBrush;                // shared black brush
    ZTHandle disabledFaceBrush;         // the disabled button face
    ZTHandle pen12Brush;                // pen 12 and its disabled form, as at the user-interface start
    ZTHandle pen12DisabledBrush;
};

constexpr int ZTMouseQueueLength = 200;

// One queued platform mouse move.
struct ZTMouseQueueEntry {
    int32_t x, y;
    uint32_t buttons;
    uint32_t time;
};

struct ZTMouseQueue {
    ZTMouseQueueEntry *start;
    ZTMouseQueueEntry *current;
    ZTMouseQueueEntry *end;
    ZTMouseQueueEntry *base;
};

// The library's one process-wide record. Fields that a later subsystem owns
// start at zero and are described where that subsystem is declared.
struct ZTEnvironment {
    List menuList;
    List paletteList;            // the windows (ZTWindow) that show palettes
    List memoryPoolList;
    List jobList;
    List workerList;
    List bitmapCacheList;
    TagItem *startupTags;        // flattened copy of InitZT's tags
    ZTKeySection *keySection;
    char *appName;
    List windowPrefList;
    int32_t displayDepth;
    int32_t displayFormat;
    char *homeFolder;            // file spec ending with "/"
    char *scratchFolderBase;
    void *stringTable;
    void (*eventCallback)(ZTEvent *);
    ZTStyle *style;
    uint32_t errorCode;
    char scratchText[256];
    char scratchText2[256];
    double unitTable[256];       // i / 255
    double floatTable[256];      // i
    ZTMouseQueue mouseQueue;
    List formatModuleList;
    uint32_t allocCount;
    uint32_t freeCount;
    uint64_t poolBytes;          // bytes held in pools (64-bit: pools may pass 4 GiB)
    uint8_t fillSeed;
    int32_t quickTimeStarted;
    int32_t processorCount;
    void *memoryLock;            // recursive lock; null outside the locked window
    int32_t monitorCount;
    ZTRectT<long> monitors[4];
    uint32_t answerMode;
    unsigned long (*lowMemoryHandler)(unsigned long bytes);
    ZTInstance instance;
    int32_t multiDocument;
    int32_t mainMonitor;

    // Window layer state that does not start at zero.
    int32_t windowFlagA;         // 1 at start
    int32_t windowFlagB;         // 1 at start
    uint16_t windowWord;         // 0xFFFF at start

    // Palette state (gui).
    ZTPalette *buildPalette;     // innermost palette between InitPaletteZT and EndPaletteZT
    ZTPalette *currentPalette;   // the palette gadget and group calls refer to
    uint16_t lastDisplayedId;    // id of the palette displayed most recently
    ZTPalette *modalPalette;
    ZTPalette *activePalette;
    ZTPalette *activeDocPalette;
    ZTPalette *mousePalette;     // the palette under the pointer
    List builtPalettes;          // ended outermost palettes not yet displayed (set up on first use)
};

// The environment while the library runs; null before InitZT and after CleanUpZT.
ZT_API extern ZTEnvironment *ZTEnv;

// Creates the environment and starts every subsystem. Returns the environment,
// or null when it cannot allocate its records or the window layer does not start.
// Works without a display. Main thread only.
ZT_API ZTEnvironment *InitZT(void (*eventCallback)(ZTEvent *), const char *appName,
                             const char *keyFileName, ZTInstance instance, TagItem *tags);
ZT_API ZTEnvironment *InitZT(void (*eventCallback)(ZTEvent *), const char *appName,
                             const char *keyFileName, ZTInstance instance, ZTTagArg tag1, ...);

// Stops the library and frees the environment; does nothing when there is none.
ZT_API void CleanUpZT(void);

// Asks the event loop to end; returns at once.
ZT_API void ExitZT(void);

// Closes every open palette, newest first.
ZT_API void CleanUpWindowsZT(void);

// The current error code; 1 when the library is not initialised.
ZT_API unsigned long GetErrorZT(void);

// Message answer mode: 2 answers every message and question 0 unseen, 1 answers
// them 1 unseen, 0 shows them. Returns the previous mode.
ZT_API unsigned long SetErrorModeZT(unsigned long mode);

// The version text of the library ("major.minor.patch").
ZT_API const char *GetVersionZT(void);

// ---------------------------------------------------------------------------
// Tag items

// The next ordinary item; control tags are obeyed and never returned. Null at the
// end, with *state left unchanged.
ZT_API TagItem *NextTagItem(TagItem **state);
// The first ordinary item with this tag, or null.
ZT_API TagItem *FindTagItem(unsigned long tag, TagItem *list);
// The terminating item of the list; null when list is null or a TagMore with null data ends it.
ZT_API TagItem *FindTagDone(TagItem *list);
// A flattened copy of the list (AllocMemoryZT, free with FreeMemoryZT); null when out of memory.
ZT_API TagItem *CloneTagItems(TagItem *list);

// The data of the first item with this tag, or `fallback` when there is none.
ZT_API unsigned long GetTagDataZT(unsigned long tag, unsigned long fallback, TagItem *list);

// ---------------------------------------------------------------------------
// Memory manager. Any thread.

enum : unsigned long {
    ZTMEM_Clear = 1,  // usable bytes are zeroed
    ZTMEM_Guard = 2,  // guard areas and pattern fills (debug form)
    ZTMEM_Free = 4,   // kept in the block header while free
};

// A block of at least `size` usable bytes, or null (error code 1).
ZT_API void *AllocMemoryZT(unsigned long size, unsigned long flags);
// Debug form: the block is guarded and pattern-filled; file and line are not stored.
ZT_API void *AllocMemoryZT(unsigned long size, unsigned long flags, const char *file, short line);
// Releases a block; null is ignored. Overruns, double and unknown frees are reported.
ZT_API void FreeMemoryZT(void *memory);
ZT_API void FreeMemoryZT(void *memory, const char *file, short line);
// 0x10|0x80: total physical memory; 0x10: available physical memory;
// otherwise available physical memory plus available swap.
ZT_API unsigned long AvailableMemoryZT(unsigned long flags);

// ---------------------------------------------------------------------------
// Node lists. The MinNode overloads touch only succ and pred.

ZT_API void NewList(List *list);
ZT_API void AddHead(List *list, Node *node);
ZT_API void AddHead(List *list, MinNode *node);
ZT_API void AddTail(List *list, Node *node);
ZT_API void AddTail(List *list, MinNode *node);
ZT_API void Insert(List *list, Node *node, Node *after);
ZT_API void Insert(List *list, MinNode *node, MinNode *after);
ZT_API void InsertBefore(List *list, Node *node, Node *before);
ZT_API void InsertBefore(List *list, MinNode *node, MinNode *before);
ZT_API void Remove(Node *node);
ZT_API void Remove(MinNode *node);
ZT_API Node *RemHead(List *list);
ZT_API Node *RemTail(List *list);
ZT_API int List_Empty(List *list);
ZT_API List *GetList(Node *node);
ZT_API List *GetList(MinNode *node);

ZT_API long List_Entries(List *list);
ZT_API Node *List_Entry(List *list, long index);
ZT_API long Entry_Pos(List *list, Node *node);
ZT_API long Entry_Pos(List *list, MinNode *node);

ZT_API char *AddName(Node *node, const char *name);
ZT_API Node *Add_Node(List *list, const char *name);
ZT_API Node *Insert_Node(List *list, const char *name, long position);
ZT_API void FreeNode(Node *node);
ZT_API void FreeNode(MinNode *node);
ZT_API void Free_List(List *list);

ZT_API Node *Find_Name(List *list, const char *name);
ZT_API long Find_Index(List *list, const char *name);
ZT_API Node *FindNodeID(List *list, unsigned long id);
ZT_API long Find_IndexID(List *list, unsigned long id);

// Sorts by name, ascending, ignoring the case of A to Z.
ZT_API void Sort_List(List *list);
// Sorts with the caller's comparison; a null compare leaves the list untouched.
ZT_API void SortListZT(List *list, long (*compare)(Node *a, Node *b));

ZT_API Node *NextNodeWrap(Node *node);
ZT_API MinNode *NextNodeWrap(MinNode *node);
ZT_API Node *PrevNodeWrap(Node *node);
ZT_API MinNode *PrevNodeWrap(MinNode *node);
// For lists of lists: the child list is embedded `offset` bytes into each parent record.
ZT_API Node *NextNodeListWrap(Node *node, long offset);
ZT_API MinNode *NextNodeListWrap(MinNode *node, long offset);
ZT_API Node *PrevNodeListWrap(Node *node, long offset);
ZT_API MinNode *PrevNodeListWrap(MinNode *node, long offset);

// Compares two names, mapping A to Z to a to z; null counts as the empty text.
ZT_API int CompareNamesZT(const char *a, const char *b);

// ---------------------------------------------------------------------------
// String utilities. Character stepping walks whole UTF-8 sequences.

ZT_API void PtoCStr(char *text);
ZT_API void CtoPStr(char *text);
ZT_API void CtoPstrcpy(char *to, const char *from);
ZT_API void PtoCstrcpy(char *to, const char *from);
ZT_API short ItoStr(double value, char *to);
ZT_API char *strcpycsv(char *to, const char *list, long field);
ZT_API long CSV_Entries(const char *list);
ZT_API char *AllocString(const char *text);
ZT_API void StripBlankZT(char *text);
ZT_API void ShortenString(char *text, long max);
ZT_API char *GetStringWithQuotes(char *to, char *from);
ZT_API long CharSize(const char *at);
ZT_API char *CharAdvance(char *at);
ZT_API const char *CharAdvance(const char *at);
ZT_API unsigned long GetChar(const char *at);
ZT_API unsigned long GetCharAdvance(char **at);
ZT_API unsigned long GetCharAdvance(const char **at);

// ---------------------------------------------------------------------------
// String tables: texts addressed by 32-bit ids, loaded from string files (a
// "#include" of a header binding names to ids, "#define NAME "text"" lines).
// The library's own texts use ids 500000 to 508002. Main thread.

// The text of `id`; an empty text (never null) when the id is unknown. The
// text belongs to the table and stays valid until CleanUpZT.
ZT_API char *GetStringZT(unsigned long id);
// The path of the library's string file loaded at the start; "" when none was
// found (the texts are then empty). Valid until CleanUpZT.
ZT_API const char *LibraryStringFileZT(void);
// Loads the string file home folder + name (its "#include" header is looked for
// at home folder + the header's name) and adds its texts. 1 on success and for a
// null name; 0 on failure, the table unchanged: the open's error (11...), 1 out
// of memory, 7 a syntax error or a missing header. Failures are shown as messages.
ZT_API int AppendStringFileZT(const char *name);

// ---------------------------------------------------------------------------
// Keyboard shortcut sections. Main thread.

// An action a section knows by name.
struct ZTKeyActionName {
    const char *name;  // null ends the array
    uint32_t action;
};

// An action a section knows by the text of a string id.
struct ZTKeyActionId {
    uint32_t stringId;  // 0 ends the array
    uint32_t action;
};

// One binding: key code OR modifier bits, the action, and the number written
// after the action in the key file. A key of 0 ends a section's entries.
struct ZTKeyEntry {
    uint16_t key;
    uint16_t action;
    int16_t extra;
};

// A named context of shortcuts, owned by the application; sections chain
// through `next`. The key file reader fills `keys` and `block`.
struct ZTKeySection {
    ZTKeySection *next;
    const char *name;                    // or null: the text of nameId
    uint32_t nameId;
    const ZTKeyActionName *actionNames;  // or null: actionIds
    const ZTKeyActionId *actionIds;
    ZTKeyEntry *keys;                    // this section's entries, or null
    void *block;                         // first section only: all entries (owned)
    void (*callback)(ZTEvent *);         // receives this section's actions; null: the application's
};

// Releases the chain's entries and reads the key file home folder + name into
// it; messages report what cannot be read. When no application chain is set,
// this chain becomes it. Null name or sections: nothing happens.
ZT_API void SetKeyFileZT(const char *name, ZTKeySection *sections);
// Frees the entries read into the chain; the section records stay the caller's.
ZT_API void CleanupKeySectionZT(ZTKeySection *sections);
// The action bound to key | (modifiers & ZTQ_KeyModifiers) in the first
// section of the chain that binds it; 0 when none does.
ZT_API unsigned long GetKeyActionZT(ZTKeySection *sections, long key, unsigned long modifiers);
// Looks the key up as GetKeyActionZT; when bound, sends a key action event to
// the section's callback (or the application's) unless a disabled menu item
// has that action. Returns 1 when bound, 0 when not, for released keys
// (ZTQ_Released) and for a null chain.
ZT_API int ProcessKeyEventZT(ZTKeySection *sections, long key, unsigned long modifiers);

#endif
