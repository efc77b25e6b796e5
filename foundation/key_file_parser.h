// Key file text read into a chain of key sections.
#ifndef ZT_FOUNDATION_KEY_FILE_PARSER_H
#define ZT_FOUNDATION_KEY_FILE_PARSER_H

#include <cstddef>

#include "zt_foundation.h"

namespace zt::keys {

// Ids of the messages that report problems in key files.
enum : unsigned long {
    MsgCannotOpen = 503000,       // the file (name)
    MsgUnknownName = 503001,      // an unknown key or action (name)
    MsgDuplicateKey = 503002,     // a key bound twice in one section (key label)
    MsgDuplicateSection = 503004, // a section named twice (name)
};

struct ParseServices {
    // The text of a string id ("" when unknown): section and action names.
    const char *(*stringText)(unsigned long id);
    // Reports one problem; the rest of the file is still read.
    void (*report)(unsigned long messageId, const char *subject);
};

// Reads key file text (any bytes; CR, LF or both end lines) into the chain:
// one entry block, owned by the first section, holds every section's entries.
// The chain must hold no entries yet. Text without bindable lines leaves the
// chain without entries. Returns false when the block cannot be allocated.
bool parseKeyText(const char *text, size_t length, ZTKeySection *chain, const ParseServices &services);

}  // namespace zt::keys

#endif
