// Object layer: classes over the function interface.
#ifndef ZT_OBJECTS_H
#define ZT_OBJECTS_H

#include "zt_foundation.h"

#endif
