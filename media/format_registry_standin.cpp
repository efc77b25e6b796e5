// Module look-up while no format module is registered: no module recognises a
// file and none has properties. The clip registry replaces this file.
#include "files/system_errors.h"
#include "media/format_lookup.h"

ZTFormatDesc *GetFormatModuleZT(char *) {
    zt::files::setError(ZTERR_BadFormat);
    return nullptr;
}

unsigned long GetImportPropertiesZT(ZTFormatDesc *) { return 0; }

namespace zt::media {

uint32_t moduleFileType(const ZTFormatDesc *) { return 0; }

}  // namespace zt::media
