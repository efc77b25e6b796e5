// Writing one picture file through OpenImageIO, in the format its extension names.
#ifndef ZT_MEDIA_FORMATS_IMAGE_FILES_IMAGE_OUTPUT_H
#define ZT_MEDIA_FORMATS_IMAGE_FILES_IMAGE_OUTPUT_H

#include "zt_imaging.h"

namespace zt::media::imagefiles {

// True when a picture file of this name's extension can be written.
bool canWrite(const char *path);

// Writes a 32-bit bitmap (alpha, red, green, blue bytes) as the file `path`:
// with alpha when `withAlpha` and the format holds one, marked premultiplied
// or straight as `premultiplied` says (formats that store only straight alpha
// get it unpremultiplied). 8-bit formats store the bytes; 10-bit DPX the
// values scaled to its full range (16-bit DPX with alpha); OpenEXR half floats v / 255. False when
// the file cannot be written.
bool writePicture(const char *path, const ZTBitmap *bitmap, bool withAlpha, bool premultiplied);

}  // namespace zt::media::imagefiles

#endif
