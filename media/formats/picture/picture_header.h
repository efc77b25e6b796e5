// The picture file's 1024-byte header of tagged entries and its picture record.
#ifndef ZT_MEDIA_FORMATS_PICTURE_HEADER_H
#define ZT_MEDIA_FORMATS_PICTURE_HEADER_H

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace zt::media::picture {

constexpr size_t HeaderSize = 1024;
constexpr uint16_t RecordTag = 16;

// The data of entry 0x10, fields as stored (big-endian in the file).
struct PictureRecord {
    uint16_t tag = RecordTag;
    uint16_t reserved = 0;
    uint16_t width = 0, height = 0;
    uint16_t shapeWidth = 0, shapeHeight = 0;  // width x 3 and height x 4 of the clip
    uint32_t dataOffset = 0;                   // from the end of the header
    uint32_t dataSize = 0;
};

// The picture area's size: two bytes a pixel, rounded up to whole kilobytes.
uint32_t pictureAreaBytes(uint32_t width, uint32_t height);

// Finds the picture record among the header's entries; false when there is none.
bool parseHeader(const uint8_t (&header)[HeaderSize], PictureRecord *record);

// Fills the header: the entries in their fixed order, then 0xFF bytes.
// `name` is the file's name without its folder (cut to 63 bytes).
void formatHeader(const PictureRecord &record, const char *name, const std::tm &written,
                  uint8_t (&header)[HeaderSize]);

}  // namespace zt::media::picture

#endif
