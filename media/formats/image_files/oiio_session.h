// What the image-file module's parts share about OpenImageIO: opening a file
// the library's way, draining errors, and finding the colour channels.
#ifndef ZT_MEDIA_FORMATS_IMAGE_FILES_OIIO_SESSION_H
#define ZT_MEDIA_FORMATS_IMAGE_FILES_OIIO_SESSION_H

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zt::media::imagefiles {

// Opens a file for reading with straight alpha left as stored (the reader
// reports which it is instead of premultiplying); null when no reader takes it.
std::unique_ptr<OIIO::ImageInput> openInput(const char *path);

// Takes the errors a reader or writer kept, and OpenImageIO's global ones, so
// none is reported later: the caller's failure result says enough.
void drainErrors(OIIO::ImageInput &in);
void drainErrors(OIIO::ImageOutput &out);
void drainGlobalErrors();

// Indices of the colour channels of a picture; green and blue are -1 for a
// grey picture (red is then the grey), alpha -1 when there is none.
struct ColourChannels {
    int red = -1, green = -1, blue = -1, alpha = -1;
};
ColourChannels colourChannels(const OIIO::ImageSpec &spec);

// Reads channels first..last of picture `picture` as `type`, a band of rows at
// a time (whole tiles for a tiled file), handing each band to `take` as (first
// row, row count, interleaved samples). False when a read fails or memory runs out.
bool readBands(OIIO::ImageInput &in, const OIIO::ImageSpec &spec, int picture, int first, int last,
               OIIO::TypeDesc type, int rows, const std::function<void(int, int, const uint8_t *)> &take);

}  // namespace zt::media::imagefiles

#endif
