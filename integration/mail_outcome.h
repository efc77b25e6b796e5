// Where the texts of a sending reach the user: the status display and the
// result message. Both belong to the main thread; a sending on another thread
// queues them and wakes the event loop, which shows them.
#ifndef ZT_INTEGRATION_MAIL_OUTCOME_H
#define ZT_INTEGRATION_MAIL_OUTCOME_H

#include <string>

#include "zt_integration.h"

namespace zt::integration {

// Shows the texts now (main thread) or queues them for the main thread.
void reportMailText(ztcDisplayText *status, const std::string &text, bool asMessage, bool onMainThread);

// The text display's part: puts `text` into the display as its text without a
// title and updates it. While an observer is set (tests), the texts go to it
// instead.
void showStatusText(ztcDisplayText *status, const char *text);
void setStatusTextObserver(void (*observer)(ztcDisplayText *status, const char *text));

// Shows the queued texts (main thread; the event loop calls it when woken).
void deliverMailTexts();
// Drops texts still queued (clean-up).
void dropMailTexts();

}  // namespace zt::integration

#endif
