// Questions the foundation asks the user (memory reports). The GUI's message
// palettes answer them; the message answer mode of the environment applies.
#ifndef ZT_FOUNDATION_USER_REPORTS_H
#define ZT_FOUNDATION_USER_REPORTS_H

namespace zt {

// Shows a report with continue/cancel; returns 1 to continue, 0 for cancel.
int askUserReport(const char *text);
// Stops in the debugger when one is attached; otherwise does nothing.
void breakIntoDebugger();

}  // namespace zt

#endif
