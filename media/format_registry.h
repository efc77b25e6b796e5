// Registering format modules: what every module's fill function uses to give
// its descriptor a name, codes and the generic probe.
#ifndef ZT_MEDIA_FORMAT_REGISTRY_H
#define ZT_MEDIA_FORMAT_REGISTRY_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

constexpr int32_t BuiltInMaxSize = 32767;

// Names the module (the string-table text `nameId`, or `fallbackName` when the
// table has none) and sets its file codes, one accepted (type, creator) pair
// when `pairType` is nonzero and one extension word when `extensionWord` is
// nonzero. False when out of memory; what was set is freed with the descriptor.
bool setModuleIdentity(ZTFormatDesc *module, unsigned long nameId, const char *fallbackName,
                       uint32_t fileType, uint32_t fileCreator, uint32_t pairType, uint32_t pairCreator,
                       uint32_t extensionWord);

// The probe of the built-in file modules and module libraries: a (type,
// creator) pair that matches the file's codes ("    " in the pair matches
// anything), or the file's extension word among the module's extensions.
int genericProbe(ZTFormatDesc *module, const char *path, unsigned long creator, unsigned long type,
                 unsigned long extensionWord);

// Removes every module from the format list: its clean-up operation, its
// library and its descriptor.
void releaseModules();

// Frees everything a descriptor owns and the descriptor (it must be out of any list).
void freeModuleDescriptor(ZTFormatDesc *module);

}  // namespace zt::media

#endif
