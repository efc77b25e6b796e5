#include "media/formats/image_files/oiio_session.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "media/formats/image_files/image_input.h"

namespace zt::media::imagefiles {

namespace {

// The most a band of samples may take (a whole picture of 1920 x 1080 RGBA
// floats fits).
constexpr size_t MaxBandBytes = size_t(48) << 20;

void configureOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Refuse sizes beyond the library's caps inside the readers too, before
        // they allocate for what a hostile header claims.
        OIIO::attribute("limits:imagesize_MB", int(MaxPixels * 4 * 4 / (1024 * 1024)));
        // OpenEXR's core reader checks a header's claims before it allocates
        // for them (the older one takes gigabytes for a forged chunk table).
        OIIO::attribute("openexr:core", 1);
    });
}

}  // namespace

std::unique_ptr<OIIO::ImageInput> openInput(const char *path) {
    configureOnce();
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &config);
    if (!in) drainGlobalErrors();
    return in;
}

void drainErrors(OIIO::ImageInput &in) {
    (void)in.geterror();
    drainGlobalErrors();
}

void drainErrors(OIIO::ImageOutput &out) {
    (void)out.geterror();
    drainGlobalErrors();
}

void drainGlobalErrors() { (void)OIIO::geterror(); }

bool readBands(OIIO::ImageInput &in, const OIIO::ImageSpec &spec, int picture, int first, int last,
               OIIO::TypeDesc type, int rows, const std::function<void(int, int, const uint8_t *)> &take) {
    // Bands small enough to stay in the cache while they are used, except for
    // OpenEXR, whose reader decodes the chunks of one call in parallel.
    const size_t count = size_t(last - first + 1);
    const size_t rowBytes = std::max<size_t>(size_t(spec.width) * count * type.size(), 1);
    int band = spec.tile_width ? std::max(spec.tile_height, 1) : 32;
    if (std::strcmp(in.format_name(), "openexr") == 0)
        band = std::max(band, int(std::min<size_t>(size_t(spec.height), MaxBandBytes / rowBytes)));
    band = std::clamp(band, 1, 4096);
    // Tiles too large for a band of reasonable size are refused, not allocated.
    if (rowBytes * size_t(band) > MaxBandBytes * 4) return false;
    std::vector<uint8_t> samples;
    try {
        samples.resize(rowBytes * size_t(band));
    } catch (const std::bad_alloc &) {
        return false;
    }
    rows = std::min(rows, spec.height);
    for (int y = 0; y < rows; y += band) {
        const int end = std::min(y + band, spec.height);
        const bool ok =
            spec.tile_width
                ? in.read_tiles(picture, 0, spec.x, spec.x + spec.width, spec.y + y, spec.y + end, spec.z,
                                spec.z + std::max(spec.depth, 1), first, last + 1, type, samples.data())
                : in.read_scanlines(picture, 0, spec.y + y, spec.y + end, spec.z, first, last + 1, type,
                                    samples.data());
        if (!ok) return false;
        take(y, std::min(end, rows) - y, samples.data());
    }
    return true;
}

}  // namespace zt::media::imagefiles
