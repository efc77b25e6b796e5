// Small native bitmaps for raster tests, with pixel counting helpers.
#ifndef ZT_TESTS_PLATFORM_RASTER_BITMAP_H
#define ZT_TESTS_PLATFORM_RASTER_BITMAP_H

#include <string>
#include <vector>

#include "platform/raster.h"

namespace zt::test {

// A native bitmap laid out as the library lays them out: stride rounded up to
// 4 bytes, rows bottom-up.
class TestBitmap {
public:
    TestBitmap(long width, long height, int depth, uint32_t fill = 0) {
        long stride = (width * depth / 8 + 3) & ~3L;
        pixels_.assign(size_t(stride * height + 4), 0);
        bitmap_.width = int32_t(width);
        bitmap_.height = int32_t(height);
        bitmap_.depth = depth;
        bitmap_.rowStep = int32_t(-stride);
        bitmap_.bytesPerPixel = depth / 8;
        bitmap_.pixels = pixels_.data();
        bitmap_.firstRowOffset = int32_t(stride * (height - 1));
        bitmap_.byteSize = uint32_t(stride * height);
        bitmap_.kind = 1;
        raster::Target t = raster::targetFor(&bitmap_);
        raster::fillRect(t, 0, 0, width, height, fill);
    }
    ZTNativeBitmap *get() { return &bitmap_; }
    raster::Target target() { return raster::targetFor(&bitmap_); }
    uint32_t at(long x, long y) {
        raster::Target t = target();
        uint32_t c = 0;
        raster::getPixel(t, x, y, &c);
        return c;
    }
    long count(uint32_t colour) {
        long n = 0;
        for (long y = 0; y < bitmap_.height; ++y)
            for (long x = 0; x < bitmap_.width; ++x) n += at(x, y) == colour;
        return n;
    }
    // Rows as text: '#' for `colour`, '.' otherwise.
    std::string picture(uint32_t colour) {
        std::string s;
        for (long y = 0; y < bitmap_.height; ++y) {
            for (long x = 0; x < bitmap_.width; ++x) s += at(x, y) == colour ? '#' : '.';
            s += '\n';
        }
        return s;
    }

private:
    std::vector<uint8_t> pixels_;
    ZTNativeBitmap bitmap_{};
};

}  // namespace zt::test

#endif
