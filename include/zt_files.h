// Files: file I/O with byte-order helpers, file specs and paths, directory scanning and search, shell objects and module resources.
#ifndef ZT_FILES_H
#define ZT_FILES_H

#include "zt_foundation.h"

#endif
