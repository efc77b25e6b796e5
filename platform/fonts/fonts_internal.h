// Pieces of the fonts layer shared between its fontconfig and FreeType files.
#ifndef ZT_PLATFORM_FONTS_INTERNAL_H
#define ZT_PLATFORM_FONTS_INTERNAL_H

#include <fontconfig/fontconfig.h>

#include <string>

namespace zt::fonts {
struct FaceFile;
}

namespace zt::fonts::detail {

// Ends fontconfig's use; the next lookup starts it again.
void releaseFontconfig();
// Starts fontconfig once; false when it cannot be used.
bool startFontconfig();
// A scalable face of the family (any family when null or empty) with the given
// fontconfig weight and slant, the configuration's substitutions applied; null
// on failure.
FcPattern *facePattern(const char *family, int weight, bool italic);
inline int weightOf(bool bold) { return bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR; }
// Where a found face lives.
const std::string &faceFilePath(const FaceFile *file);
int faceFileIndex(const FaceFile *file);

}  // namespace zt::fonts::detail

#endif
