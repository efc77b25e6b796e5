// The clipboard entries cut, copy and paste through: the window layer binds
// the platform's; until then a process-local store keeps the text.
#include "platform/controls.h"

namespace zt::controls {

namespace {

std::string localText;
bool localHasText = false;

bool localGet(std::string *text) {
    if (!localHasText) return false;
    *text = localText;
    return true;
}

void localSet(const std::string &text) {
    localText = text;
    localHasText = true;
}

const ClipboardFunctions localFunctions{localGet, localSet};
const ClipboardFunctions *bound = &localFunctions;

}  // namespace

void bindClipboard(const ClipboardFunctions *functions) {
    bound = functions && functions->getText && functions->setText ? functions : &localFunctions;
}

bool clipboardText(std::string *text) {
    text->clear();
    return bound->getText(text);
}

void setClipboardText(const std::string &text) { bound->setText(text); }

}  // namespace zt::controls
