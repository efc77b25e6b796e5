// The validation shared by ReadFileSpecZT and MakeFileSpecValidateZT.
#ifndef ZT_FILES_SPEC_VALIDATION_H
#define ZT_FILES_SPEC_VALIDATION_H

#include "zt_files.h"

namespace zt::files {

// Finds the file or sequence `path` names, applying the ZTFS_ tags; the found
// spec or null.
char *validateSpec(const char *path, TagItem *tags);

}  // namespace zt::files

#endif
