// Foundation reports shown as questions. Until the message palettes exist the
// answer follows the message answer mode; shown reports go to standard error
// and continue.
#include <cstdio>

#include "foundation/user_reports.h"
#include "zt_foundation.h"

namespace zt {

int askUserReport(const char *text) {
    unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
    if (mode & 2) return 0;
    if (mode & 1) return 1;
    std::fprintf(stderr, "ZTLib: %s\n", text);
    return 1;
}

}  // namespace zt
