// Render passes of image files (OpenEXR above all) delivered as G-buffer
// channels. The names each channel is found by are listed in README.md.
#ifndef ZT_MEDIA_FORMATS_IMAGE_FILES_RENDER_PASSES_H
#define ZT_MEDIA_FORMATS_IMAGE_FILES_RENDER_PASSES_H

#include <OpenImageIO/imageio.h>

#include <cstdint>

#include "zt_gbuffer.h"

namespace zt::media::imagefiles {

// The mask of G-buffer channels the picture's passes can fill.
uint32_t passChannels(const OIIO::ImageSpec &spec);

// Fills the channels of `mask` that picture `picture` of the file has passes
// for, at the picture's size. A slot holding a channel of that size and element
// size is reused; an empty slot gets a new channel; a slot holding another
// shape is left alone. False when the file cannot be read.
bool readPasses(const char *path, int picture, unsigned long mask, ZTGBufferArray *array);

}  // namespace zt::media::imagefiles

#endif
