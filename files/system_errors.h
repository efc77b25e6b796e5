// The library's error code as the file layer sets it.
#ifndef ZT_FILES_SYSTEM_ERRORS_H
#define ZT_FILES_SYSTEM_ERRORS_H

#include <cstdint>

namespace zt::files {

// Sets the environment's error code (ignored while the library is not running).
void setError(uint32_t code);
// Translates a system error number by the file error table and sets the code;
// numbers the table does not list leave the code as it was.
void setSystemError(int error);
// The library code for a system error number, or 0 when the table does not list it.
uint32_t translateSystemError(int error);

}  // namespace zt::files

#endif
