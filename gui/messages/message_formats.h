// Formats of messages named by string id, checked against the library's
// shipped originals before they are given arguments.
#ifndef ZT_GUI_MESSAGES_MESSAGE_FORMATS_H
#define ZT_GUI_MESSAGES_MESSAGE_FORMATS_H

namespace zt::messages {

struct CheckedFormat {
    const char *text;   // "" when the id is unknown
    bool literal;       // shown as it stands: it reads arguments nobody passed
};

// The text of a string id as a format: a translation whose conversions differ
// from the original's gives way to the original (said once per id on standard
// error); an application's text with an unsafe conversion (%n, positional,
// unknown) is shown literally.
CheckedFormat checkedFormat(unsigned long id);

}  // namespace zt::messages

#endif
