// Imaging: software bitmaps and colours, copy/scale/blend, native bitmaps and display, drawing contexts, fonts, icons, rectangles.
#ifndef ZT_IMAGING_H
#define ZT_IMAGING_H

#include "zt_foundation.h"

#endif
