// Reading small pictures from files (theme icons): PNG into straight-alpha
// pixels, rows top-down.
#ifndef ZT_PLATFORM_PICTURE_FILES_H
#define ZT_PLATFORM_PICTURE_FILES_H

#include <cstdint>
#include <vector>

namespace zt::platform {

struct FilePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// False when the file is missing, damaged, not PNG or larger than `maxSide`
// pixels on a side.
bool readPngPicture(const char *path, int maxSide, FilePicture *picture);

}  // namespace zt::platform

#endif
