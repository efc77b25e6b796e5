// ZTLib: the whole public interface.
#ifndef ZTLIB_H
#define ZTLIB_H

#include "zt_base.h"
#include "zt_foundation.h"
#include "zt_files.h"
#include "zt_imaging.h"
#include "zt_media.h"
#include "zt_gbuffer.h"
#include "zt_audio.h"
#include "zt_gui.h"
#include "zt_tasks.h"
#include "zt_objects.h"
#include "zt_integration.h"
#include "zt_photo_plugins.h"

#endif
