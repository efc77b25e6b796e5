// Audio: audio formats and buffers, audio playback.
#ifndef ZT_AUDIO_H
#define ZT_AUDIO_H

#include "zt_foundation.h"

#endif
