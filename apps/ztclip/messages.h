// What ztclip says about the library's error codes.
#ifndef ZTCLIP_MESSAGES_H
#define ZTCLIP_MESSAGES_H

namespace ztclip {

// A short reason for an error code of the library.
const char *reason(unsigned long error);

}  // namespace ztclip

#endif
