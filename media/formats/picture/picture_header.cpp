// Reading and writing the picture file's tagged header.
#include "media/formats/picture/picture_header.h"

#include <algorithm>
#include <cstring>

#include "media/formats/big_endian.h"

namespace zt::media::picture {

namespace {

// Converts between a PictureRecord and the 1024-byte header, a run of entries laid out as tag,
// kind, length and data. formatHeader sends its entries through EntryWriter in a fixed sequence,
// and parseHeader walks the same layout until it meets the picture record. Numbers inside the
// record are big-endian, while the size entry and the time stamp are little-endian.
constexpr uint8_t KindText = 0, KindBinary = 1;
constexpr size_t RecordSize = 20;
constexpr size_t MaxNameBytes = 63;
constexpr char Notice[] = "Written by ZTLib";

// Appends entries one behind the other. It knows no end, so the caller must make sure the total
// fits, and lengths must stay below 256 because they are stored in one byte.
class EntryWriter {
public:
    explicit EntryWriter(uint8_t *to) : at_(to) {}
    void add(uint8_t tag, uint8_t kind, const void *data, size_t length) {
        at_[0] = tag;
        at_[1] = kind;
        at_[2] = uint8_t(length);
        std::memcpy(at_ + 3, data, length);
        at_ += 3 + length;
    }
    void text(uint8_t tag, const char *text, size_t length) { add(tag, KindText, text, length); }

private:
    uint8_t *at_;
};

void putLittle16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

uint32_t pictureAreaBytes(uint32_t width, uint32_t height) {
    // The product is formed in 64 bits so that it cannot wrap. 720 x 486 gives 699840 bytes, which
    // round up to 684 x 1024 = 700416.
    const uint64_t bytes = uint64_t(width) * height * 2;
    return uint32_t((bytes + 1023) / 1024 * 1024);
}

bool parseHeader(const uint8_t (&header)[HeaderSize], PictureRecord *record) {
    size_t at = 0;
    while (at + 3 <= HeaderSize) {
        const uint8_t tag = header[at];
        const size_t length = header[at + 2];
        const uint8_t *data = header + at + 3;
        // The tag alone is not enough: the 20 bytes must lie inside the header and begin with
        // RecordTag, otherwise the walk goes on.
        if (tag == 0x10 && at + 3 + RecordSize <= HeaderSize && formats::getU16(data) == RecordTag) {
            record->tag = RecordTag;
            record->reserved = formats::getU16(data + 2);
            record->width = formats::getU16(data + 4);
            record->height = formats::getU16(data + 6);
            record->shapeWidth = formats::getU16(data + 8);
            record->shapeHeight = formats::getU16(data + 10);
            record->dataOffset = formats::getU32(data + 12);
            record->dataSize = formats::getU32(data + 16);
            return true;
        }
        // An entry without data still moves the walk on by 4 bytes, so the loop ends whatever the
        // header holds.
        at += length ? 3 + length : 4;
    }
    return false;
}

void formatHeader(const PictureRecord &record, const char *name, const std::tm &written,
                  uint8_t (&header)[HeaderSize]) {
    std::memset(header, 0xFF, sizeof header);
    // With the longest name the entries take 149 bytes, well within the header.
    EntryWriter out(header);
    out.text(0x03, "Picture", 7);
    // The entry's copy of the data size is little-endian, the record's big-endian.
    const uint8_t size[4] = {uint8_t(record.dataSize), uint8_t(record.dataSize >> 8),
                             uint8_t(record.dataSize >> 16), uint8_t(record.dataSize >> 24)};
    out.add(0x04, KindBinary, size, sizeof size);
    out.text(0x02, name, std::min(std::strlen(name), MaxNameBytes));
    uint8_t r[RecordSize];
    formats::putU16(r, record.tag);
    formats::putU16(r + 2, record.reserved);
    formats::putU16(r + 4, record.width);
    formats::putU16(r + 6, record.height);
    formats::putU16(r + 8, record.shapeWidth);
    formats::putU16(r + 10, record.shapeHeight);
    formats::putU32(r + 12, record.dataOffset);
    formats::putU32(r + 16, record.dataSize);
    out.add(0x10, KindBinary, r, sizeof r);
    out.text(0x97, Notice, sizeof Notice - 1);
    const uint8_t version[2] = {0x00, 0x64};
    out.add(0x99, KindBinary, version, sizeof version);
    // The time stamp alone is little-endian.
    const int fields[8] = {written.tm_wday, written.tm_mday,    written.tm_mon + 1, written.tm_year + 1900 - 1980,
                           written.tm_hour, written.tm_min,     written.tm_sec,     0};
    uint8_t stamp[16];
    // Years count from 1980, so a tm_year of 100 is stored as 20.
    for (int i = 0; i < 8; ++i) putLittle16(stamp + 2 * i, uint16_t(fields[i]));
    out.add(0x98, KindBinary, stamp, sizeof stamp);
}

}  // namespace zt::media::picture
