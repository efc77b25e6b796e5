// Property lists: a version word (0 or less), a property count, then the
// properties, each a vendor and key code, an id, a data length and the data
// padded to four bytes. Numbers are 32-bit little-endian; codes are the
// numbers of their four characters, the first one most significant.
#include "media/formats/external/property_lists.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zt::media::external {

namespace {

// Turns the bytes of a property list or of the older fixed record into a PluginDescription.
// parsePropertyList walks entries of varying length and checks each against the remaining size
// before reading it, while parseOlderRecord reads twelve bytes at fixed offsets. Both accept a
// module only if it supports at least one of the BasicModes. Fields whose property is absent keep
// the caller's values, so defaults must be set beforehand, and a false result may leave the
// description partly filled.
constexpr uint32_t code(const char (&four)[5]) {
    return uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8 |
           uint32_t(uint8_t(four[3]));
}

// Each byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t little32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t little16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t BasicModes = 0xF;  // bitmap, grey, indexed, RGB
constexpr uint32_t MakersHost = code("ORVN");

// Leftover bytes that do not fill a word are dropped: 10 bytes give two words.
std::vector<uint32_t> words(const uint8_t *data, size_t length, bool asExtensions) {
    std::vector<uint32_t> out;
    for (size_t at = 0; at + 4 <= length; at += 4) {
        uint32_t value = little32(data + at);
        out.push_back(asExtensions ? extensionWordOfCode(value) : value);
    }
    return out;
}

}  // namespace

// Each character keeps its place, is lowercased, and becomes zero if it is a space: "JPG ",
// 0x4A504720, gives 0x6A706700.
uint32_t extensionWordOfCode(uint32_t value) {
    uint32_t word = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint8_t c = uint8_t(value >> shift);
        c = c == ' ' ? 0 : uint8_t(std::tolower(c));
        word |= uint32_t(c) << shift;
    }
    return word;
}

bool parsePropertyList(const uint8_t *data, size_t size, PluginDescription *d) {
    if (!data || size < 8) return false;
    if (int32_t(little32(data)) > 0) return false;
    uint32_t count = little32(data + 4);
    size_t at = 8;
    bool kindSeen = false;
    for (uint32_t i = 0; i < count; ++i) {
        // at never exceeds size, so this subtraction cannot wrap; adding to at instead could
        // overflow with a huge length.
        if (size - at < 16) return false;
        uint32_t key = little32(data + at + 4);
        uint32_t length = little32(data + at + 12);
        at += 16;
        if (length > size - at) return false;
        const uint8_t *p = data + at;
        switch (key) {
        case code("kind"):
            // The value is compared as a number, so "8BIF" is stored in the file as the bytes F,
            // I, B, 8.
            if (length < 4 || little32(p) != code("8BIF")) return false;
            kindSeen = true;
            break;
        case code("vers"):
            if (length < 4 || little32(p) > 1) return false;
            break;
        case code("host"): {
            if (length < 4) return false;
            uint32_t host = little32(p);
            if (host == MakersHost) d->makers = true;
            else if (host != code("    ") && host != code("8BIM")) return false;
            break;
        }
        case code("name"):
            // The first byte is the character count, limited to what the property holds: a count
            // of 9 in a property of 6 bytes yields 5 characters.
            if (length >= 1) d->name.assign(reinterpret_cast<const char *>(p + 1), std::min<size_t>(p[0], length - 1));
            break;
        case code("mode"):
            if (length >= 2) d->imageModes = little16(p);
            break;
        case code("fmTC"):
            if (length >= 8) d->fileType = little32(p), d->fileCreator = little32(p + 4);
            break;
        // Types are kept in whole pairs of words, so 20 bytes are cut to 16 and give four words.
        // Extensions are single words and need no such cut.
        case code("RdTy"): d->types = words(p, length & ~size_t(7), false); break;
        case code("RdEx"): d->extensions = words(p, length, true); break;
        case code("fftT"): d->filterTypes = words(p, length & ~size_t(7), false); break;
        case code("fftE"): d->filterExtensions = words(p, length, true); break;
        case code("fmtf"):
            if (length >= 1) {
                // These bits are only ever cleared here, so the caller must have set 4 and 8 in
                // advance. A first byte of 0x20 keeps 4 and removes 8.
                if (!(p[0] & 0x20)) d->capabilities &= ~4u;
                if (!(p[0] & 0x10)) d->capabilities &= ~8u;
            }
            if (length >= 4 && (p[3] & 0x80)) d->capabilities |= 1024;
            break;
        case code("mxch"):
            if (length >= 8 && little16(p + 6) > 3) d->capabilities |= 1;
            break;
        case code("mxsz"):
            if (length >= 4) d->maxWidth = little16(p), d->maxHeight = little16(p + 2);
            break;
        case code("wx86"): {
            // The name ends at the first zero byte or, without one, at the end of the property.
            const void *end = std::memchr(p, 0, length);
            std::string name(reinterpret_cast<const char *>(p), end ? static_cast<const uint8_t *>(end) - p : length);
            if (name != "ENTRYNAME1") d->entryName = name;
            break;
        }
        default:
            break;
        }
        size_t padded = (size_t(length) + 3) & ~size_t(3);
        // The last property may lack its padding. With 5 data bytes left, padded is 8 but at moves
        // only 5, to exactly size, which keeps the subtractions above valid.
        at += std::min(padded, size - at);
    }
    // A list with no properties fails here, since kind was never seen.
    return kindSeen && (d->imageModes & BasicModes) != 0;
}

bool parseOlderRecord(const uint8_t *data, size_t size, PluginDescription *d) {
    constexpr size_t RecordSize = 12;
    if (!data || size < RecordSize) return false;
    // Version 1 is accepted here, whereas a property list must have 0 or less.
    if (int32_t(little32(data)) > 1) return false;
    const uint32_t host = little32(data + 4);
    if (host != code("    ") && host != MakersHost) return false;
    d->makers = host == MakersHost;
    d->imageModes = little16(data + 8);
    const uint16_t flags = little16(data + 10);
    // Capabilities are replaced, not merged, and the bits change places: flags 3 gives 12, and
    // flags 6 gives 9.
    d->capabilities = (flags & 1 ? 4u : 0u) | (flags & 2 ? 8u : 0u) | (flags & 4 ? 1u : 0u);
    return (d->imageModes & BasicModes) != 0;
}

}  // namespace zt::media::external
