// Fuzz target: BMP image decoding (the library's image resources).
#include <cstddef>
#include <cstdint>

#include "imaging/bmp_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zt::images::DecodedImage image;
    if (zt::images::decodeBmp(data, size, &image)) {
        // Every decoded pixel must be there.
        volatile uint32_t sum = 0;
        for (uint32_t p : image.pixels) sum = sum + p;
        if (image.pixels.size() != size_t(image.width * image.height)) __builtin_trap();
    }
    return 0;
}
