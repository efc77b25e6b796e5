/*
 * Passes an error code to ErrorTextZT and returns its text.
 */
#include "messages.h"

#include <ztlib.h>

namespace ztclip {

const char *reason(unsigned long error) { return ErrorTextZT(error); }

}  // namespace ztclip
