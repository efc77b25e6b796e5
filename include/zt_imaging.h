// Imaging: software bitmaps and colours, copy/scale/blend, native bitmaps and
// display, drawing contexts, fonts, icons, rectangles.
#ifndef ZT_IMAGING_H
#define ZT_IMAGING_H

#include "zt_foundation.h"

// The software bitmap: depth 32 (bytes alpha, red, green, blue) or 8; rows
// top-down and packed. Callers read the fields directly: order and widths are fixed.
// High precision: depth 64 holds red, green, blue, alpha as 16-bit values and
// depth 128 the same as 32-bit floats (values outside 0..1 allowed). Only
// allocation, the pixel functions, copies and scales between two bitmaps of
// the same high depth, and frame reading and writing of clips whose module
// handles them take such bitmaps; every other operation leaves them alone.
struct ZTBitmap {
    int32_t width;
    int32_t height;
    int32_t depth;           // 32 or 8; 64 or 128 for high precision
    int32_t bytesPerRow;     // width x bytesPerPixel
    int32_t bytesPerPixel;   // 4 or 1; 8 or 16
    uint8_t *pixels;
    int32_t firstRowOffset;  // always 0 here
    uint32_t byteSize;       // bytesPerRow x height
    uint32_t kind;           // 0 for a ZTBitmap
    const double *unitTable; // the environment's byte-to-unit table
    ZTHandle sharedHandle;   // named shared block, or null for private memory
};

// A pixel as four 16-bit channels (8-bit v widens to v x 257).
struct ZTRGB {
    uint16_t red, green, blue, alpha;
};

// A pixel as four doubles, 0.0 none to 1.0 full.
struct ZTFloatRGB {
    double red, green, blue, alpha;
};

// The platform's 40-byte bitmap-info header.
struct ZTBitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
static_assert(sizeof(ZTBitmapInfoHeader) == 40);

// A display-format bitmap (16, 24 or 32 bits, blue-green-red, rows bottom-up).
// The first eight fields match ZTBitmap.
struct ZTNativeBitmap {
    int32_t width;
    int32_t height;
    int32_t depth;           // 16, 24 or 32 (8 accepted by allocation)
    int32_t rowStep;         // minus the stride
    int32_t bytesPerPixel;
    uint8_t *pixels;
    int32_t firstRowOffset;  // byteSize - stride: where the top row starts
    uint32_t byteSize;       // stride x height
    uint32_t kind;           // 1 for a native bitmap
    uint32_t flags;          // ZTNB_Foreign: record and pixels belong to someone else
    ZTBitmapInfoHeader header;
    ZTHandle platformBitmap; // set by AllocDDBitmapZT
};

constexpr uint32_t ZTNB_Foreign = 0x100;

// ---------------------------------------------------------------------------
// Colour words: 0xAARRGGBB. The words ZTPenBase + 1 to ZTPenBase + 17 stand for
// the style pens and are resolved by GetColorZT wherever a colour is taken.
// Colour functions read the style of the running library: main thread only.

// The colour of a style pen reference; any other word comes back unchanged (so
// does every word while the library is not running).
ZT_API unsigned long GetColorZT(unsigned long colour);
// The (resolved) colour with red, green and blue multiplied by factor, rounded
// and clamped to 0..255; the top byte of the result is 0.
ZT_API unsigned long ShadeColorZT(unsigned long colour, double factor);
// The greyed-out form of a colour: 30 percent of its distance from style pen 1
// at three quarters brightness. The colour itself is taken as given (no pen lookup).
ZT_API unsigned long DisableColorZT(unsigned long colour);

// ---------------------------------------------------------------------------
// Software bitmaps. Functions here report no error code; the library must be
// running (bitmaps come from the memory manager). Any thread may work on a
// bitmap it owns; allocation and freeing follow the memory manager (any thread).

// A private bitmap of depth 32, 8, 64 or 128, pixels not cleared. Null for another depth,
// a negative size, a block past 4 GiB, or when memory runs out.
ZT_API ZTBitmap *AllocBitmapZT(long width, long height, long depth);
// A bitmap whose pixels are the named shared-memory block of exactly its byte
// size: a second call with the same name, in this or another process, maps the
// same block (its pixels are not cleared). A null or empty name makes an unnamed
// block. Null on the failures of AllocBitmapZT, for a zero-sized bitmap, an
// overlong name, or when the block cannot be opened or mapped.
ZT_API ZTBitmap *AllocSharedBitmapZT(long width, long height, long depth, const char *name);
// Releases the pixels (unmapping a shared block) and the record; null is ignored.
ZT_API void FreeBitmapZT(ZTBitmap *bitmap);

// One pixel as 16-bit channels. An 8-bit bitmap reads into red only and writes
// red's high byte; a 64-bit one holds the values exactly, a 128-bit one as
// v / 65535 (read back clamped to 0..1 and rounded). A null bitmap or a point
// outside it does nothing.
ZT_API void ReadPixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *out);
ZT_API void WritePixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *in);
// One pixel as doubles (v / 255). An 8-bit bitmap reads into red only and
// writes from alpha. Written values are not clamped: keep them in 0.0..1.0.
// A 128-bit bitmap keeps the values as floats (outside 0..1 too); a 64-bit one
// as v x 65535 rounded, clamped to 0..65535.
ZT_API void ReadFloatPixelZT(ZTBitmap *bitmap, long x, long y, ZTFloatRGB *out);
ZT_API void WriteFloatPixelZT(ZTBitmap *bitmap, long x, long y, ZTFloatRGB *in);

// Sets red, green and blue of every pixel of a 32-bit bitmap, keeping alpha.
ZT_API void FillColorZT(ZTBitmap *bitmap, unsigned long colour);
// Fills a 32-bit bitmap with the whole colour word, alpha from its top byte
// (0x00RRGGBB fills transparent); an 8-bit bitmap with its low byte.
ZT_API void FillBitmapZT(ZTBitmap *bitmap, unsigned long colour);
// Sets the alpha byte of every pixel of a 32-bit bitmap.
ZT_API void FillAlphaZT(ZTBitmap *bitmap, unsigned char alpha);
// Sets the first byte of each pixel inside rect (alpha at 32 bits, the value at
// 8 bits) to the low byte of alpha; the rectangle is clipped to the bitmap.
ZT_API void FillAlphaRectZT(ZTBitmap *bitmap, unsigned long alpha, ZTRectT<long> *rect);

// ---------------------------------------------------------------------------
// Native bitmaps: 8, 16, 24 or 32 bits, blue-green-red, rows bottom-up with a
// 4-byte aligned stride. Threads as for software bitmaps.

// A native bitmap in private memory (pixels not cleared). Depth 33 gives an empty
// shell record (every field 0, no pixels) for a caller that fills it in. Null for
// other depths, a negative size, a block past 2 GiB, or when memory runs out.
ZT_API ZTNativeBitmap *AllocNativeBitmapZT(long width, long height, long depth);
// A native bitmap whose pixels belong to a platform surface the window layer
// presents directly (depth 33 is taken as 32). Null as for AllocNativeBitmapZT.
ZT_API ZTNativeBitmap *AllocDDBitmapZT(long width, long height, long depth);
// Releases pixels and record; null and records flagged ZTNB_Foreign are left alone.
ZT_API void FreeBitmapZT(ZTNativeBitmap *bitmap);
// Nonzero when the bitmap has a platform surface (made by AllocDDBitmapZT).
ZT_API int ConvertDDBitmapZT(ZTNativeBitmap *bitmap);
// Fills with the resolved colour: 8 bits the red byte, 16 bits the packed
// 5-bit fields, 24 bits blue-green-red, 32 bits with the fourth byte 0.
ZT_API void FillBitmapZT(ZTNativeBitmap *bitmap, unsigned long colour);
// One pixel; alpha reads as full. Writes keep a 32-bit pixel's fourth byte
// (WriteFloatPixelZT sets it to 0); an 8-bit bitmap is not written. A null
// bitmap, an unhandled depth or a point outside the bitmap does nothing.
ZT_API void ReadPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTRGB *out);
ZT_API void WritePixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTRGB *in);
ZT_API void ReadFloatPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTFloatRGB *out);
ZT_API void WriteFloatPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTFloatRGB *in);

// ---------------------------------------------------------------------------
// Copy, scale and blend. None allocates or reports errors; a null bitmap, an
// unhandled depth pair or an empty area does nothing. Every member clips to the
// destination and to the source, which changes nothing for calls that stay inside.
// Any thread, on bitmaps no other thread is writing.

// Copies width x height pixels (negative: the source's width or height) from
// (sourceX, sourceY) to (destX, destY). Software to software: 32 to 32, 8 to 8, 64 to 64, 128 to 128.
ZT_API void CopyBitmapZT(const ZTBitmap *source, ZTBitmap *destination, long sourceX,
                         long sourceY, long width, long height, long destX, long destY);
// Software 32 to native 16, 24 or 32 (alpha dropped, a 32-bit fourth byte kept).
ZT_API void CopyBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination, long sourceX,
                         long sourceY, long width, long height, long destX, long destY);
// Native 16, 24 or 32 to software 32 (alpha 255).
ZT_API void CopyBitmapZT(const ZTNativeBitmap *source, ZTBitmap *destination, long sourceX,
                         long sourceY, long width, long height, long destX, long destY);
// Native 16, 24 or 32 to native 16, 24 or 32; equal depths copy bytes unchanged.
ZT_API void CopyBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination,
                         long sourceX, long sourceY, long width, long height, long destX,
                         long destY);
// As above, always through blue-green-red, writing only destination pixels
// inside mask (null: the whole destination).
ZT_API void CopyBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination,
                         ZTRectT<long> *mask, long sourceX, long sourceY, long width,
                         long height, long destX, long destY);

// Nearest-neighbour scaling of sourceRect onto destRect (null: the whole bitmap)
// in 16.16 fixed point, the first sample at the source rectangle's left and top.
// Depth pairs as for CopyBitmapZT (native to native through blue-green-red).
ZT_API void ScaleBitmapZT(const ZTBitmap *source, ZTBitmap *destination,
                          const ZTRectT<long> *sourceRect, const ZTRectT<long> *destRect);
ZT_API void ScaleBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination,
                          const ZTRectT<long> *sourceRect, const ZTRectT<long> *destRect);
ZT_API void ScaleBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination,
                          const ZTRectT<long> *sourceRect, const ZTRectT<long> *destRect);
ZT_API void ScaleBitmapZT(const ZTNativeBitmap *source, ZTBitmap *destination,
                          const ZTRectT<long> *sourceRect, const ZTRectT<long> *destRect);

// Blends a 32-bit software bitmap onto a native 16, 24 or 32-bit one inside clip
// (null: the whole destination): channel = (source x a + dest x (255 - a)) >> 8.
// Pixels of alpha 0 leave the destination as it is; a 32-bit fourth byte is kept.
ZT_API void AlphaBlendBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination,
                               long sourceX, long sourceY, long width, long height,
                               long destX, long destY, const ZTRectT<long> *clip);
// Composites a 32-bit software bitmap over the (resolved) background colour and
// overwrites the native 16, 24 or 32-bit destination with the result.
ZT_API void AlphaCopyBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination,
                              unsigned long background, long sourceX, long sourceY,
                              long width, long height, long destX, long destY);
// Greys rect (null: the whole bitmap) in place with the rule of DisableColorZT,
// keeping alpha and fourth bytes; an 8-bit bitmap is left alone. Main thread
// only (reads the style).
ZT_API void DisableBitmapZT(ZTNativeBitmap *bitmap, const ZTRectT<long> *rect);
ZT_API void DisableBitmapZT(ZTBitmap *bitmap, const ZTRectT<long> *rect);

// ---------------------------------------------------------------------------
// Drawing contexts. A context draws on a window, palette, group, item or a
// native bitmap made by AllocDDBitmapZT, in the local coordinates of what it
// was opened on (origin added to every coordinate). Colours are colour words
// (style pen references resolved). Every function ignores a null context.
// Contexts belong to the main thread and are never shared between threads.

struct ZTWindow;
struct ZTPalette;
struct ZTGroup;
struct ZTItem;

// A drawing context (allocated cleared by DrawBeginZT, freed by DrawEndZT).
// Pens and brushes are platform colours ((blue | 0x200) << 16 | green << 8 | red).
struct ZTDrawInfo {
    int32_t originX;             // added to every x the caller passes
    int32_t originY;             // added to every y
    uint32_t fontId;             // last id given to SetFontZT (16 bits), 0 at the start
    ZTHandle deviceContext;      // where drawing goes
    ZTWindow *owner;             // top-level window whose device context is used; null for a bitmap
    ZTHandle savedPalette;       // palette selected before the library's (none on true-colour displays)
    ZTHandle savedFont;          // font selected before the standard user-interface font
    ZTHandle savedBitmap;        // bitmap selected in a bitmap context before this one's
    int32_t ownsDeviceContext;   // set for bitmap contexts
    ZTHandle pen;                // solid, one pixel, in the current colour; owned
    ZTHandle backgroundBrush;    // EraseRectZT, opaque text
    ZTHandle foregroundBrush;    // fills, DrawRectZT, polygon fills
    ZTHandle ownForegroundBrush; // made for this context (deleted with it), or null
    ZTHandle ownBackgroundBrush;
};

// Opens a context on the window (null: the main window). Null when there is no
// window to draw in or memory runs out.
ZT_API ZTDrawInfo *DrawBeginZT(ZTWindow *window);
// On the palette's content (null: the main window); null for a hidden palette.
ZT_API ZTDrawInfo *DrawBeginZT(ZTPalette *palette);
// On a group's content or an item, (0, 0) at its top-left corner.
ZT_API ZTDrawInfo *DrawBeginZT(ZTGroup *group);
ZT_API ZTDrawInfo *DrawBeginZT(ZTItem *item);
// The id is not used: a context on the main window.
ZT_API ZTDrawInfo *DrawBeginZT(unsigned long id);
// On a native bitmap; null unless it was made by AllocDDBitmapZT. The bitmap must
// outlive the context.
ZT_API ZTDrawInfo *DrawBeginZT(ZTNativeBitmap *bitmap);
// Closes the context and gives back what it took; null is ignored.
ZT_API void DrawEndZT(ZTDrawInfo *context);

// Line and text colour, and the foreground brush.
ZT_API void SetPenZT(ZTDrawInfo *context, unsigned long colour);
// Text background colour and the background brush.
ZT_API void SetBGPenZT(ZTDrawInfo *context, unsigned long colour);
// Non-zero draws text without a background box.
ZT_API void SetTextTransparencyZT(ZTDrawInfo *context, int transparent);
// 0 and 5 the standard font, 1 small, 2 italic, 3 bold, 4 bold italic; other
// ids are recorded and change nothing else.
ZT_API void SetFontZT(ZTDrawInfo *context, unsigned short fontId);
// Clips to left, top, width, height (right and bottom exclusive) until DrawEndZT.
ZT_API void SetClipRectZT(ZTDrawInfo *context, long left, long top, long width, long height);

// Text at (x, y), its cell's top-left corner; tabs expand at eight average
// character widths. The string-id forms look the text up (GetStringZT).
ZT_API void DrawTextZT(ZTDrawInfo *context, const char *text, long x, long y);
ZT_API void DrawTextZT(ZTDrawInfo *context, ZTStringId stringId, long x, long y);
// Measured size in the context's font; both outputs (those not null) are 0 first.
ZT_API void GetTextSizeZT(ZTDrawInfo *context, const char *text, long *width, long *height);
ZT_API void GetTextSizeZT(ZTDrawInfo *context, ZTStringId stringId, long *width, long *height);
ZT_API long GetTextWidthZT(ZTDrawInfo *context, const char *text);
ZT_API long GetTextWidthZT(ZTDrawInfo *context, ZTStringId stringId);
ZT_API long GetTextHeightZT(ZTDrawInfo *context, const char *text);
ZT_API long GetTextHeightZT(ZTDrawInfo *context, ZTStringId stringId);
// Where the text starts when centred in the box: x = left + (width - tw + 1) / 2,
// likewise y (truncating toward zero). Draws nothing.
ZT_API void CenterTextZT(ZTDrawInfo *context, const char *text, long left, long top, long width, long height,
                         long *x, long *y);
ZT_API void CenterTextZT(ZTDrawInfo *context, ZTStringId stringId, long left, long top, long width,
                         long height, long *x, long *y);
// Average character width and height of the context's font (null: the standard font).
ZT_API void GetAveCharSizeZT(ZTDrawInfo *context, long *width, long *height);
ZT_API long GetAveCharWidthZT(ZTDrawInfo *context);
ZT_API long GetAveCharHeightZT(ZTDrawInfo *context);

// Shapes: rectangles take inclusive corners, so (0, 0, 9, 9) covers 10 x 10 pixels.
// Both end points of a line are set.
ZT_API void DrawLineZT(ZTDrawInfo *context, long x1, long y1, long x2, long y2);
ZT_API void EraseRectZT(ZTDrawInfo *context, long left, long top, long right, long bottom);
ZT_API void DrawRectZT(ZTDrawInfo *context, long left, long top, long right, long bottom);
ZT_API void FillRectZT(ZTDrawInfo *context, long left, long top, long right, long bottom);
ZT_API void DrawEllipseZT(ZTDrawInfo *context, long left, long top, long right, long bottom);
ZT_API void FillEllipseZT(ZTDrawInfo *context, long left, long top, long right, long bottom);
// An open polyline through count points (x, y pairs); nothing above 20 points.
ZT_API void DrawPolygonZT(ZTDrawInfo *context, long count, long *points);
// Trailing form: count, then 2 x count long values (pass long, not int); a
// trailing 0 is allowed.
ZT_API void DrawPolygonZT(ZTDrawInfo *context, long count, long x1, ...);
// Even-odd fill without outline; nothing above 20 points.
ZT_API void FillPolygonZT(ZTDrawInfo *context, long count, long *points);
ZT_API void FillPolygonZT(ZTDrawInfo *context, long count, long x1, ...);
// Bevelled frames of buttons and fields: raised, inset, and their disabled forms.
ZT_API void DrawShineBorderZT(ZTDrawInfo *context, long left, long top, long width, long height);
ZT_API void DrawIShineBorderZT(ZTDrawInfo *context, long left, long top, long width, long height);
ZT_API void DrawShineBorder2ZT(ZTDrawInfo *context, long left, long top, long width, long height);
ZT_API void DrawIShineBorder2ZT(ZTDrawInfo *context, long left, long top, long width, long height);

// A device pixel (red, green, blue widened v x 257; 0 outside the clip; alpha untouched).
ZT_API void ReadPixelZT(ZTDrawInfo *context, long x, long y, ZTRGB *out);
ZT_API void WritePixelZT(ZTDrawInfo *context, long x, long y, ZTRGB *in);
// Draws the library's image resource at (x, y); a missing image draws nothing.
ZT_API void DrawImageZT(ZTDrawInfo *context, unsigned short imageId, long x, long y);

// A solid pattern brush of a platform colour, as the style pens use: null
// (after "Brush failed." to DebugMessage) when it cannot be made. A context
// draws with it when it is put in the context's brush fields; the caller
// releases it with DeleteBrushZT once no context uses it.
ZT_API ZTHandle CreatePatternBrushNew(unsigned long platformColour);
ZT_API void DeleteBrushZT(ZTHandle brush);

// ---------------------------------------------------------------------------
// Display

// The native bitmap at (x, y) at its own size.
ZT_API void DrawBitmapZT(ZTDrawInfo *context, ZTNativeBitmap *bitmap, long x, long y);
// The source rectangle mapped onto the destination rectangle (nearest sample).
ZT_API void StretchBitmapZT(ZTDrawInfo *context, ZTNativeBitmap *bitmap, long sourceX, long sourceY,
                            long sourceWidth, long sourceHeight, long destX, long destY, long destWidth,
                            long destHeight);
// Images the library ships (GetImageZT, DrawImageZT).
enum : unsigned long {
    ZTIMG_CheckMark = 1000,   // 11 x 11
    ZTIMG_ArrowDown = 1001,   // 9 x 5
    ZTIMG_ArrowRight = 1002,  // 5 x 9
};

// The library's image resource as a new native bitmap at SuggestedDepthZT (free
// with FreeBitmapZT); null when there is no such image. Main thread.
ZT_API ZTNativeBitmap *GetImageZT(unsigned long imageId);
// ---------------------------------------------------------------------------
// Icons: 32-bit bitmaps with alpha, cached by id until clean-up. Main thread.

// Loads every layer of an icon file (a file whose format presents layers as
// streams) whose name reads as a nonzero decimal number as the icon of that
// id, without the one-pixel frame around each layer. The name is taken in
// the home folder unless it is a full path. 1 when the file opened, else 0.
ZT_API int LoadIconFileZT(const char *name);
// The icon of `id` (owned by the cache; do not free): the first one loaded,
// else the library's image of that id, made opaque and kept. Null for id 0,
// an unknown id, or when memory runs out.
ZT_API ZTBitmap *FindIconZT(unsigned long id);

// Size of the whole desktop and its bits per pixel; each output may be null.
ZT_API void GetDisplayFormatZT(long *width, long *height, long *depth);
// The depth native bitmaps should have: the display's, 24 for 8-bit displays.
ZT_API long SuggestedDepthZT(void);
// Up to four monitor rectangles, the primary first; a single monitor more than
// twice as wide as high counts as two side by side. Outputs may be null.
ZT_API void GetMonitorInfoZT(long *count, ZTRectT<long> *monitor1, ZTRectT<long> *monitor2,
                             ZTRectT<long> *monitor3, ZTRectT<long> *monitor4);
// The part of the main monitor that windows may take: the monitor without the
// desktop's panels and docks.
ZT_API void GetWorkAreaZT(ZTRectT<long> *area);
// Debug aids: they format their text and pass it to DebugMessage, which does nothing.
ZT_API void ShowFreeMemory(int show);
ZT_API void ShowDibSupport(unsigned short depth);
ZT_API void DebugMessage(const char *text);
ZT_API void HdcMessage(const char *text);
ZT_API void HdcMessagePos(long x, long y, const char *text);
ZT_API void HdcMessageRun(const char *text);

// ---------------------------------------------------------------------------
// Outline fonts: the installed TrueType faces as geometry. Outlines, kerning and
// advances are decoded from the font's own tables, in output units (pixels at
// the open size and resolution), y growing downward.

// The platform's logical-font description of an installed face (60 bytes).
struct ZTLogFont {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;          // 100 thin .. 400 regular .. 700 bold .. 900 black
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];       // the family name
};

enum : uint32_t {
    ZTFONT_Slanted = 0x2,   // open flag: synthetic italic
    ZTFONT_Open = 0x8000,   // state: tables loaded
};

struct ZTFont {
    Node node;                // id = the record's address; name = the face's full name
    List styles;              // empty, for the caller
    uint32_t openFlags;
    int32_t pointSize;
    uint32_t state;
    int32_t horizontalDpi;
    int32_t verticalDpi;
    double xScale;            // output units per font unit
    double yScale;
    uint32_t characterSet;
    uint32_t codePage;
    void *workBuffer;         // bookkeeping of the open tables; null while closed
    const uint8_t *cmap;      // table copies owned by the record while open
    const uint8_t *cmapEncoding;  // the chosen encoding record inside cmap
    const uint8_t *glyf;
    const uint8_t *loca;
    const uint8_t *head;
    const uint8_t *hhea;
    const uint8_t *hmtx;
    const uint8_t *kern;      // null when the font has none
    ZTHandle platformFont;
    ZTHandle previousFont;
    ZTLogFont description;
    ZTHandle deviceContext;
};

// Outline records: a 32-bit type, a 32-bit zero, then doubles.
enum : uint32_t {
    ZTOUTLINE_End = 0,       // 8 bytes
    ZTOUTLINE_Move = 1,      // x, y
    ZTOUTLINE_Line = 2,      // x, y
    ZTOUTLINE_Curve = 3,     // x, y, t0x, t0y, t1x, t1y (Hermite end tangents)
    ZTOUTLINE_Close = 4,     // 8 bytes
};

// Appends a ZTFont per installed TrueType face (for the keyboard's character
// set plus the ANSI faces, or for every character set), sorted by name.
ZT_API void GetAvailableFontsZT(List *list, int allCharacterSets);
// Frees every record of the list; close the fonts first.
ZT_API void FreeFontListZT(List *list);
// The character set of the current keyboard locale (0 ANSI, 128 Shift-JIS, ...).
ZT_API unsigned long GetCurrentCharSetZT(void);
// Loads the face's tables for the size and resolutions; 1 when open.
ZT_API int OpenFontZT(ZTFont *font, long flags, long pointSize, long horizontalDpi, long verticalDpi);
ZT_API void CloseFontZT(ZTFont *font);
// The outline of the character with its origin at (x, y), as records ending in
// ZTOUTLINE_End (AllocMemoryZT; free with FreeMemoryZT); null when the font is
// not open or memory fails.
ZT_API void *GetFontOutlineZT(unsigned long character, ZTFont *font, double x, double y);
ZT_API void GetKernZT(ZTFont *font, unsigned long left, unsigned long right, double *dx, double *dy);
ZT_API void GetCursorAdvanceZT(unsigned long character, ZTFont *font, double *dx, double *dy);
ZT_API double GetLineAdvanceZT(ZTFont *font);
ZT_API double GetMaxCharWidthZT(ZTFont *font);

#endif
