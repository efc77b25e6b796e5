// Finding format modules: by probe, by extension word, the default module, and
// what the file layer asks of a module's descriptor.
#ifndef ZT_MEDIA_FORMAT_LOOKUP_H
#define ZT_MEDIA_FORMAT_LOOKUP_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// On this system files carry no type and creator codes: both read as four blanks.
constexpr uint32_t BlankCode = 0x20202020;

// The four-character file type code the module gives the files it writes.
uint32_t moduleFileType(const ZTFormatDesc *module);
// The first module (in list order) whose probe accepts the file; null if none.
ZTFormatDesc *probeModules(const char *path, unsigned long extensionWord);
// The first module whose extensions hold the word; null if none.
ZTFormatDesc *moduleByExtension(unsigned long extensionWord);
// The first (or, with `last`, the last) module whose import properties have bit 64.
ZTFormatDesc *defaultModule(bool last);
// The extension word of up to four characters of text (the first three count).
unsigned long extensionWordOfText(const char *text);
// The module's import and export properties, 0 when it has none.
unsigned long importProperties(ZTFormatDesc *module);
unsigned long exportProperties(ZTClip *clip);

}  // namespace zt::media

#endif
