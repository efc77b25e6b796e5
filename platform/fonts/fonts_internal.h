// Pieces of the fonts layer shared between its fontconfig and FreeType files.
#ifndef ZT_PLATFORM_FONTS_INTERNAL_H
#define ZT_PLATFORM_FONTS_INTERNAL_H

#include <string>

namespace zt::fonts {
struct FaceFile;
}

namespace zt::fonts::detail {

// Ends fontconfig's use; the next lookup starts it again.
void releaseFontconfig();
// Starts fontconfig once; false when it cannot be used.
bool startFontconfig();
// Where a found face lives.
const std::string &faceFilePath(const FaceFile *file);
int faceFileIndex(const FaceFile *file);

}  // namespace zt::fonts::detail

#endif
