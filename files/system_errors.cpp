// System errors translated into the library's codes. The table follows the
// kernel errors the library was first written against, matched to the POSIX
// errors that mean the same; I/O errors stay unlisted so that the read or
// write fault set before the call stands.
#include "files/system_errors.h"

#include <cerrno>

#include "zt_foundation.h"

namespace zt::files {

void setError(uint32_t code) {
    if (ZTEnv) ZTEnv->errorCode = code;
}

uint32_t translateSystemError(int error) {
    switch (error) {
    case ENOENT:   // file not found
    case ENOTDIR:  // path not found
    case ELOOP:    // path not found: a link chain that never ends
        return ZTERR_NotFound;
    case EACCES:   // access denied
    case EPERM:
    case EISDIR:   // invalid access: a folder opened as a file
    case EBADF:    // invalid access: the file is not open for it
    case EBUSY:    // sharing violation
    case ETXTBSY:
    case ENOLCK:   // lock violation
    case EDEADLK:
        return ZTERR_AccessDenied;
    case ENOMEM:
        return ZTERR_General;
    case ENOEXEC:
        return ZTERR_BadFormat;
    case EROFS:
        return ZTERR_WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ZTERR_DiskFull;
    default:
        return 0;
    }
}

void setSystemError(int error) {
    if (uint32_t code = translateSystemError(error)) setError(code);
}

}  // namespace zt::files
