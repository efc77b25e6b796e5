// Foundation reports shown as questions: continue (1) or cancel (0). The
// memory manager reports from any thread; off the GUI thread the report goes
// to standard error and the work continues.
#include <cstdio>

#include "foundation/user_reports.h"
#include "gui/messages/message_palettes.h"
#include "platform/platform.h"
#include "zt_gui.h"

namespace zt {

int askUserReport(const char *text) {
    if (!platform::onWindowSystemThread()) {
        unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
        if (mode & 2) return 0;
        if (mode & 1) return 1;
        std::fprintf(stderr, "ZTLib: %s\n", text ? text : "");
        return 1;
    }
    return messages::ask(GetStringZT(500000), GetStringZT(500001), text ? text : "");
}

}  // namespace zt
