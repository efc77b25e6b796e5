#include "messages.h"

#include <ztlib.h>

namespace ztclip {

const char *reason(unsigned long error) {
    switch (error) {
    case ZTERR_General: return "out of memory";
    case ZTERR_DiskFull: return "the disk is full";
    case ZTERR_CreateFailed: return "the file cannot be created";
    case ZTERR_AccessDenied: return "access denied";
    case ZTERR_WriteProtected: return "the disk is write-protected";
    case ZTERR_NotFound: return "no such file";
    case ZTERR_ReadFault: return "the file cannot be read";
    case ZTERR_WriteFault: return "the file cannot be written";
    case ZTERR_BadFormat: return "not a format the library reads";
    case ZTERR_ModuleFailed: return "the file is damaged or its format module failed";
    case ZTERR_Cancelled: return "cancelled";
    default: return "it failed";
    }
}

}  // namespace ztclip
