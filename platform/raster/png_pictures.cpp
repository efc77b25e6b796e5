// PNG pictures through libpng's simplified reader.
#include "platform/picture_files.h"

#if __has_include(<png.h>)
#include <png.h>
#define ZT_HAVE_PNG 1
#endif

#include <cstring>

namespace zt::platform {

// The picture is filled in only after the whole decode has succeeded, so a refused or failed read
// leaves the caller's record as it was.
bool readPngPicture(const char *path, int maxSide, FilePicture *picture) {
#ifdef ZT_HAVE_PNG
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!path || !png_image_begin_read_from_file(&image, path)) return false;
    // The begin call has read only the header, so both sides are checked before a buffer of that
    // size is allocated.
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(maxSide) ||
        image.height > png_uint_32(maxSide)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is why pixel i can be found at byte i * 4
    // below.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
    for (size_t i = 0; i < picture->pixels.size(); ++i) {
        const uint8_t *p = &bytes[i * 4];
        // Bytes 10 20 30 FF (blue, green, red, alpha, in hex) become the word 0xFF302010.
        picture->pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return true;
#else
    (void)path;
    (void)maxSide;
    (void)picture;
    return false;
#endif
}

}  // namespace zt::platform
