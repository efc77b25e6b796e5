// The frame file's byte layout: a 6-byte file header (version, frame count),
// then per frame a 32-byte header, a colour table of 3-byte entries and the
// frame's (raw or run-length) data. All numbers big-endian.
#ifndef ZT_MEDIA_FORMATS_FRAME_FILE_FRAME_HEADER_H
#define ZT_MEDIA_FORMATS_FRAME_FILE_FRAME_HEADER_H

#include <cstddef>
#include <cstdint>

namespace zt::media::framefile {

constexpr size_t FileHeaderSize = 6;
constexpr size_t FrameHeaderSize = 32;
constexpr uint16_t WrittenVersion = 5;
constexpr int MaxColourEntries = 256;

struct FrameHeader {
    double time = 0.0;       // seconds
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t colourBits = 0;  // 1, 2, 4, 8, 16 or 24
    uint8_t indexed = 0;     // 1 for colour-table indices
    uint16_t heightAgain = 0, widthAgain = 0;
    uint8_t compression = 0; // 0 raw, 1 run-length
    uint8_t alphaBits = 0;   // 0, or 8 with 24 colour bits
    uint32_t dataSize = 0;   // bytes of frame data after the colour table
    uint16_t entries = 1;    // colour table entries, 1 to 256
    uint16_t word30 = 0;     // below `entries`

    int width() const { return int(right) - int(left); }
    int height() const { return int(bottom) - int(top); }
    int depth() const { return colourBits + alphaBits; }
    // Bytes of one row before compression: (width x depth) / 8.
    size_t rowBytes() const { return size_t(width()) * size_t(depth()) / 8; }
    // Bytes of one run-length unit: a byte of packed indices, or one pixel.
    unsigned unitBytes() const { return depth() < 8 ? 1u : unsigned(depth() / 8); }
    // Units in one row.
    size_t rowUnits() const { return rowBytes() / unitBytes(); }
    size_t colourTableBytes() const { return size_t(entries) * 3; }
};

// Decodes the 32 header bytes (no check).
FrameHeader parseFrameHeader(const uint8_t *bytes);
// Encodes the header into 32 bytes.
void formatFrameHeader(const FrameHeader &header, uint8_t *bytes);
// The reader's check: known depth and flags, 1 to 256 colour entries, word 30
// below the entries, and a frame at least one pixel wide and high.
bool frameHeaderValid(const FrameHeader &header);

// The version and frame count of the file header.
void parseFileHeader(const uint8_t *bytes, uint16_t *version, uint32_t *frameCount);
void formatFileHeader(uint8_t *bytes, uint16_t version, uint32_t frameCount);

// A colour table as the pixels it gives: bytes alpha 255, red, green, blue;
// entries past the file's table are opaque black.
struct ColourTable {
    uint8_t argb[MaxColourEntries][4];
};
void parseColourTable(const uint8_t *bytes, int entries, ColourTable *table);

}  // namespace zt::media::framefile

#endif
