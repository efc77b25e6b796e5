// The host side of photo-editor file-format plug-ins (kind "8BIF") as this
// library drives them: the format record handed to every selector call, the
// host services in it, and the selectors. A plug-in exports one entry
//   void entry(int16_t selector, ZTPSFormatRecord *record, intptr_t *data, int16_t *result)
// and describes itself in a "PiPL" resource of its module file (put there with
// zt_add_module_resources). The property list, 32-bit little-endian numbers:
// a version (0), a count, then per property a vendor code, a key code, an id,
// the data length and the data padded to four bytes. Codes are the numbers of
// their four characters, the first most significant. Keys read: kind (8BIF),
// vers (at most 1), host ("    ", 8BIM, or ORVN for this library's maker),
// name (length byte and text), mode (16-bit: bit 1 << image mode), fmTC (file
// type and creator), RdTy and fftT ((type, creator) pairs), RdEx and fftE
// (extension codes such as 'tga '), fmtf (first byte: 0x20 reads, 0x10
// writes; fourth byte 0x80: capability 1024), mxch (16-bit at offset 6 above
// 3: alpha), mxsz (16-bit width, height), wx86 (the entry's name).
// The code is loaded for each operation and released after it: what a plug-in
// keeps in *data from one operation to the next must not live in its module.
#ifndef ZT_PHOTO_PLUGINS_H
#define ZT_PHOTO_PLUGINS_H

#include <cstdint>

// Selectors, in the order the library calls them.
enum : int16_t {
    ZTPS_ReadPrepare = 1, ZTPS_ReadStart = 2, ZTPS_ReadContinue = 3, ZTPS_ReadFinish = 4,
    ZTPS_OptionsPrepare = 5, ZTPS_OptionsStart = 6, ZTPS_OptionsContinue = 7, ZTPS_OptionsFinish = 8,
    ZTPS_EstimatePrepare = 9, ZTPS_EstimateStart = 10, ZTPS_EstimateContinue = 11, ZTPS_EstimateFinish = 12,
    ZTPS_WritePrepare = 13, ZTPS_WriteStart = 14, ZTPS_WriteContinue = 15, ZTPS_WriteFinish = 16,
    ZTPS_FilterFile = 17,
};

// Image modes of the format record.
enum : int16_t { ZTPS_ModeBitmap = 0, ZTPS_ModeGrey = 1, ZTPS_ModeIndexed = 2, ZTPS_ModeRGB = 3 };

// Buffers never move: lock returns the buffer itself.
struct ZTPSBufferProcs {
    int16_t version;  // 2
    int16_t count;    // 5
    int16_t (*allocate)(int32_t size, void **buffer);  // 0, or -108 when memory runs out
    void *(*lock)(void *buffer, uint8_t moveHigh);
    void (*unlock)(void *buffer);
    void (*free)(void *buffer);
    int32_t (*space)(void);
};

// A handle is a block whose first word points at its data and whose second
// word holds the size (the layout of ZTOptionsBlock), the data right behind.
struct ZTPSHandleProcs {
    int16_t version;  // 1
    int16_t count;    // 7
    void *(*newHandle)(int32_t size);
    void (*dispose)(void *handle);
    int32_t (*getSize)(void *handle);
    int16_t (*setSize)(void *handle, int32_t size);  // changes nothing
    void *(*lock)(void *handle, uint8_t moveHigh);
    void (*unlock)(void *handle);
    void (*recoverSpace)(int32_t size);
};

struct ZTPSRect {
    int16_t top, left, bottom, right;
};

struct ZTPSFormatRecord {
    void *revertInfo;          // the clip's options block (a handle); the plug-in may replace it
    uint8_t (*abortProc)(void);                       // always 0: go on
    void (*progressProc)(int32_t done, int32_t total);
    int32_t maxData;           // 16000000
    int32_t dataFork;          // the file, open for reading or writing (a system file descriptor)
    uint32_t hostSig;          // "ORVN"
    int16_t imageMode;
    int16_t depth;             // bits per plane: 8
    int16_t planes;
    int16_t reserved;
    int32_t imageWidth, imageHeight;
    int32_t imageHRes, imageVRes;  // 16.16 dots per inch: 72
    uint8_t redLUT[256], greenLUT[256], blueLUT[256];  // grey ramp unless the plug-in sets them
    // The block of pixels being exchanged, described by the plug-in.
    void *data;                // null: no more blocks
    ZTPSRect theRect;
    int16_t loPlane, hiPlane;
    int16_t colBytes;
    int16_t reserved2;
    int32_t rowBytes;
    int32_t planeBytes;
    int16_t planeMap[16];      // 0, 1, ... 15
    ZTPSBufferProcs *bufferProcs;
    ZTPSHandleProcs *handleProcs;
    void (*hostProc)(int16_t selector, intptr_t *data);  // does nothing
    void (*processEvent)(void *event);                  // does nothing
    int16_t (*advanceState)(void);                      // returns 0
    uint32_t fileType, fileCreator;
};

typedef void (*ZTPSEntry)(int16_t selector, ZTPSFormatRecord *record, intptr_t *data, int16_t *result);

#endif
