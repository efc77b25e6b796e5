// Pieces of the fonts layer shared between its fontconfig and FreeType files.
#ifndef ZT_PLATFORM_FONTS_INTERNAL_H
#define ZT_PLATFORM_FONTS_INTERNAL_H

namespace zt::fonts::detail {

// Ends fontconfig's use; the next lookup starts it again.
void releaseFontconfig();

}  // namespace zt::fonts::detail

#endif
