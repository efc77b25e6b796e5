// What the file layer asks of a format module's descriptor.
#ifndef ZT_MEDIA_FORMAT_LOOKUP_H
#define ZT_MEDIA_FORMAT_LOOKUP_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// The four-character file type code the module gives the files it writes.
uint32_t moduleFileType(const ZTFormatDesc *module);

}  // namespace zt::media

#endif
