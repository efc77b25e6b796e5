// Media clips: time values and timecode, sequence naming, clips and format modules, frame I/O, pulldown and alpha, footage presets.
#ifndef ZT_MEDIA_H
#define ZT_MEDIA_H

#include "zt_foundation.h"

#endif
