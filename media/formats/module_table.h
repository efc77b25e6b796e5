// The fill functions of the built-in format modules, one per module folder.
// Each fills a cleared descriptor (identity, properties, operation slots) and
// returns false when it cannot.
#ifndef ZT_MEDIA_FORMATS_MODULE_TABLE_H
#define ZT_MEDIA_FORMATS_MODULE_TABLE_H

#include "zt_media.h"

namespace zt::media::formats {

bool fillAviModule(ZTFormatDesc *module);
bool fillQuickTimeModule(ZTFormatDesc *module);
bool fillFilmModule(ZTFormatDesc *module);
bool fillFrameFileModule(ZTFormatDesc *module);
bool fillPictureModule(ZTFormatDesc *module);
bool fillMemoryModule(ZTFormatDesc *module);
// Picture files through OpenImageIO; registered after every other built-in module.
bool fillImageFilesModule(ZTFormatDesc *module);

}  // namespace zt::media::formats

#endif
