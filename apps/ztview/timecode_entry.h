// Reading a time typed into the viewer's timecode field: HH:MM:SS:FF with
// fewer fields allowed (read from the right), or a plain frame count.
#ifndef ZTVIEW_TIMECODE_ENTRY_H
#define ZTVIEW_TIMECODE_ENTRY_H

#include <string>

namespace ztview {

// The frame `text` names at `rate` frames per second; false with the reason
// when it is no time (letters, too many fields, a field out of its range).
bool readTypedTime(const char *text, double rate, long *frame, std::string *reason);

}  // namespace ztview

#endif
