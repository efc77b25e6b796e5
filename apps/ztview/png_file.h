// Writing a picture as a PNG file (libpng).
#ifndef ZTVIEW_PNG_FILE_H
#define ZTVIEW_PNG_FILE_H

#include <ztlib.h>

#include <string>

namespace ztview {

// Writes a 32-bit bitmap as an 8-bit RGB PNG (alpha dropped: a screenshot is
// opaque). False, with the reason in *error, when the file cannot be written.
bool writePng(const std::string &path, const ZTBitmap *bitmap, std::string *error);

}  // namespace ztview

#endif
