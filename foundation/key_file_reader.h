// Key files read from disk into key section chains.
#ifndef ZT_FOUNDATION_KEY_FILE_READER_H
#define ZT_FOUNDATION_KEY_FILE_READER_H

#include "zt_foundation.h"

namespace zt::keys {

// Releases the chain's entries and reads the key file at `path` into it. A
// file that cannot be opened is reported (and leaves the chain without entries).
void readKeyFileAt(const char *path, ZTKeySection *sections);

}  // namespace zt::keys

#endif
