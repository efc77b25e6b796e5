// Geometry buffers: the G-buffer model, scaling and cropping, layer extraction, reading from clips.
#ifndef ZT_GBUFFER_H
#define ZT_GBUFFER_H

#include "zt_foundation.h"

#endif
