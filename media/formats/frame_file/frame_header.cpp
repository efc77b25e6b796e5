/*
 * Converts the file header, frame headers and colour tables between big-endian bytes and structs.
 * Parsing accepts whatever bytes it is given, so a reader calls frameHeaderValid before it relies
 * on the sizes or the table length. Parser and formatter must agree on each offset, and frame
 * writing also patches the data size at byte 24 directly.
 */
#include "media/formats/frame_file/frame_header.h"

#include <cstring>

#include "media/formats/big_endian.h"
#include "media/formats/frame_file/ieee_single.h"

namespace zt::media::framefile {

using formats::getS16;
using formats::getU16;
using formats::getU32;
using formats::putU16;
using formats::putU32;

// Bytes 14 to 17 are skipped here and written as zero by formatFrameHeader, so they do not survive
// a round trip.
FrameHeader parseFrameHeader(const uint8_t *b) {
    FrameHeader h;
    h.time = decodeSingle(getU32(b));
    h.top = getS16(b + 4);
    h.left = getS16(b + 6);
    h.bottom = getS16(b + 8);
    h.right = getS16(b + 10);
    h.colourBits = b[12];
    h.indexed = b[13];
    h.heightAgain = getU16(b + 18);
    h.widthAgain = getU16(b + 20);
    h.compression = b[22];
    h.alphaBits = b[23];
    h.dataSize = getU32(b + 24);
    h.entries = getU16(b + 28);
    h.word30 = getU16(b + 30);
    return h;
}

void formatFrameHeader(const FrameHeader &h, uint8_t *b) {
    std::memset(b, 0, FrameHeaderSize);
    putU32(b, encodeSingle(h.time));
    putU16(b + 4, uint16_t(h.top));
    putU16(b + 6, uint16_t(h.left));
    putU16(b + 8, uint16_t(h.bottom));
    putU16(b + 10, uint16_t(h.right));
    b[12] = h.colourBits;
    b[13] = h.indexed;
    putU16(b + 18, h.heightAgain);
    putU16(b + 20, h.widthAgain);
    b[22] = h.compression;
    b[23] = h.alphaBits;
    putU32(b + 24, h.dataSize);
    putU16(b + 28, h.entries);
    putU16(b + 30, h.word30);
}

bool frameHeaderValid(const FrameHeader &h) {
    switch (h.colourBits) {
    case 1: case 2: case 4: case 8: case 16: case 24: break;
    default: return false;
    }
    if (h.indexed > 1 || h.compression > 1) return false;
    // The depths that pass are 1, 2, 4, 8, 16, 24 and 32, the ones expandRow has a case for.
    if (h.alphaBits != 0 && !(h.alphaBits == 8 && h.colourBits == 24)) return false;
    if (h.entries < 1 || h.entries > MaxColourEntries || h.word30 >= h.entries) return false;
    // A frame without pixels cannot be shown or placed; such a header is damage.
    return h.width() > 0 && h.height() > 0;
}

void parseFileHeader(const uint8_t *b, uint16_t *version, uint32_t *frameCount) {
    if (version) *version = getU16(b);
    if (frameCount) *frameCount = getU32(b + 2);
}

void formatFileHeader(uint8_t *b, uint16_t version, uint32_t frameCount) {
    putU16(b, version);
    putU32(b + 2, frameCount);
}

// All 256 entries are set whatever the table's length, so an index byte of 200 is defined even
// with two entries, of which only 6 bytes are read.
void parseColourTable(const uint8_t *bytes, int entries, ColourTable *table) {
    for (int i = 0; i < MaxColourEntries; ++i) {
        uint8_t *p = table->argb[i];
        p[0] = 255;
        if (i < entries) {
            p[1] = bytes[3 * i];
            p[2] = bytes[3 * i + 1];
            p[3] = bytes[3 * i + 2];
        } else {
            p[1] = p[2] = p[3] = 0;
        }
    }
}

}  // namespace zt::media::framefile
