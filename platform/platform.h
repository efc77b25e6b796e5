// What the library needs of the operating system. Each service has its own
// contract header in this folder (window system, drawing surface, fonts,
// audio output, shared memory, movie files, code modules, ...); the SDL,
// FreeType, FFmpeg and POSIX code lives behind them in files named after what
// they provide. Library code above platform/ includes only these contracts.
#ifndef ZT_PLATFORM_PLATFORM_H
#define ZT_PLATFORM_PLATFORM_H

#include "platform/bitmap_surface.h"
#include "platform/controls.h"
#include "platform/file_system.h"
#include "platform/fonts.h"
#include "platform/library_location.h"
#include "platform/processes.h"
#include "platform/raster.h"
#include "platform/shared_memory.h"
#include "platform/single_instance.h"
#include "platform/threads.h"
#include "platform/window_system.h"

#endif
