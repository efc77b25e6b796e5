// Integration: plug-in loading, the editing system bridge, launching programs and mail, help and registry values.
#ifndef ZT_INTEGRATION_H
#define ZT_INTEGRATION_H

#include "zt_foundation.h"

#endif
