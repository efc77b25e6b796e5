// The property lists ("PiPL" resources) that describe image plug-ins.
#ifndef ZT_MEDIA_FORMATS_EXTERNAL_PROPERTY_LISTS_H
#define ZT_MEDIA_FORMATS_EXTERNAL_PROPERTY_LISTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zt::media::external {

struct PluginDescription {
    std::string name;
    std::string entryName;          // empty: the default entry
    uint32_t imageModes = 0;        // bit (1 << image mode)
    uint32_t fileType = 0, fileCreator = 0;
    std::vector<uint32_t> types, filterTypes;            // (type, creator) pairs
    std::vector<uint32_t> extensions, filterExtensions;  // extension words
    uint32_t capabilities = 12;     // read and write until the flags say otherwise
    int32_t maxWidth = 0, maxHeight = 0;
    bool makers = false;            // host code of this library's maker
};

// Parses a property list; false when it is damaged or refuses the plug-in.
bool parsePropertyList(const uint8_t *data, size_t size, PluginDescription *description);

// Parses an older plug-in record ("PiMI"), 32-bit and 16-bit little-endian:
// a version (at most 1), a host code ("    " or this library's), the image
// modes (16-bit, bit 1 << mode) and flags (16-bit: 1 reads, 2 writes, 4 alpha).
// The name comes from elsewhere. False when the record refuses the plug-in.
bool parseOlderRecord(const uint8_t *data, size_t size, PluginDescription *description);

// A stored extension code as an extension word: lower-cased, blanks as 0.
uint32_t extensionWordOfCode(uint32_t code);

}  // namespace zt::media::external

#endif
