// The layout of the resource section the library reads from code modules
// (and the resource tool writes). All numbers are 32-bit little-endian.
//
//   header   : magic "ZTRES\0\0\1" (8 bytes), count, reserved
//   entries  : count x { type (16 bytes, NUL-padded), id, offset, size, reserved }
//   data     : the resources' bytes; offsets count from the section's start
#ifndef ZT_FILES_MODULE_RESOURCE_FORMAT_H
#define ZT_FILES_MODULE_RESOURCE_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace zt::files::resources {

inline constexpr const char *SectionName = ".ztres";
inline constexpr char Magic[8] = {'Z', 'T', 'R', 'E', 'S', 0, 0, 1};
inline constexpr size_t HeaderSize = 16;
inline constexpr size_t CountOffset = 8;
inline constexpr size_t TypeBytes = 16;
inline constexpr size_t EntrySize = 32;
inline constexpr size_t EntryIdOffset = 16;
inline constexpr size_t EntryDataOffset = 20;
inline constexpr size_t EntrySizeOffset = 24;
// A section beyond this is refused rather than read into memory.
inline constexpr size_t SectionLimit = size_t(64) << 20;

// Named types that begin with a digit are stored with "_" in front.
inline bool needsTypePrefix(const char *type) { return type && *type >= '0' && *type <= '9'; }

}  // namespace zt::files::resources

#endif
