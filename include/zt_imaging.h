// Imaging: software bitmaps and colours, copy/scale/blend, native bitmaps and
// display, drawing contexts, fonts, icons, rectangles.
#ifndef ZT_IMAGING_H
#define ZT_IMAGING_H

#include "zt_foundation.h"

// The software bitmap: depth 32 (bytes alpha, red, green, blue) or 8; rows
// top-down and packed. Callers read the fields directly: order and widths are fixed.
struct ZTBitmap {
    int32_t width;
    int32_t height;
    int32_t depth;           // 32 or 8
    int32_t bytesPerRow;     // width x bytesPerPixel
    int32_t bytesPerPixel;   // 4 or 1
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

#endif
