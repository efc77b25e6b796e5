/*
 * Writes one bitmap as a picture file, with the writer picked from the path's extension by
 * ImageOutput::create. writePicture checks its input and splits by depth: 64-bit and 128-bit
 * bitmaps go to writeWide, which hands over their samples in place, while 32-bit ones are first
 * rearranged into a buffer of the sample type their format is fed with. Once a writer exists, it
 * is closed before the result is settled, and its errors are drained last so that none surfaces in
 * a later call.
 */
#include "media/formats/image_files/image_output.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/formats/image_files/oiio_session.h"

namespace zt::media::imagefiles {

namespace {

using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

}  // namespace

bool canWrite(const char *path) {
    if (!path) return false;
    // Creating a writer only looks the format up; the file itself is not opened, so true does not
    // promise that the path can be written. A failed lookup leaves a global error message, hence
    // the drain.
    auto out = ImageOutput::create(path);
    drainGlobalErrors();
    return out != nullptr;
}

namespace {

// A high-precision bitmap (red, green, blue, alpha samples of 16 bits or
// floats) written as its samples: 16-bit PNG, TIFF and DPX, float OpenEXR
// and TIFF, so that they read back exactly.
bool writeWide(ImageOutput &out, const char *path, const ZTBitmap *bitmap, bool withAlpha, bool premultiplied) {
    const std::string format = out.format_name();
    const bool alpha = withAlpha && out.supports("alpha");
    const int channels = alpha ? 4 : 3;
    const bool floats = bitmap->depth == 128;
    TypeDesc stored = floats ? TypeDesc::FLOAT : TypeDesc::UINT16;
    // 16-bit samples become floats here too: a half has 11 significant bits and could not tell all
    // 65536 values apart, a float can.
    if (format == "openexr") stored = TypeDesc::FLOAT;
    // These formats hold integers, so write_image converts the floats, and values outside 0..1 are
    // clamped.
    if (floats && (format == "png" || format == "dpx")) stored = TypeDesc::UINT16;
    ImageSpec spec(bitmap->width, bitmap->height, channels, stored);
    if (alpha) spec.alpha_channel = 3;
    if (alpha && !premultiplied && format != "openexr") spec.attribute("oiio:UnassociatedAlpha", 1);
    const OIIO::stride_t pixelBytes = OIIO::stride_t(bitmap->bytesPerPixel);
    // The strides let write_image walk the bitmap's own rows without a copy. Without alpha only
    // three channels are written, but the pixel stride still spans the whole pixel, so the fourth
    // sample is stepped over.
    return out.open(path, spec) &&
           out.write_image(floats ? TypeDesc::FLOAT : TypeDesc::UINT16, bitmap->pixels + bitmap->firstRowOffset,
                           pixelBytes, OIIO::stride_t(bitmap->bytesPerRow));
}

}  // namespace

bool writePicture(const char *path, const ZTBitmap *bitmap, bool withAlpha, bool premultiplied) {
    const bool wide = bitmap && (bitmap->depth == 64 || bitmap->depth == 128);
    if (!path || !bitmap || (bitmap->depth != 32 && !wide) || !bitmap->pixels || bitmap->width <= 0 ||
        bitmap->height <= 0)
        return false;
    if (wide) {
        auto out = ImageOutput::create(path);
        if (!out) {
            drainGlobalErrors();
            return false;
        }
        bool ok = writeWide(*out, path, bitmap, withAlpha, premultiplied);
        // close() stands first in the expression so that it runs even after a failed write, and a
        // failure while finishing the file also makes the result false.
        ok = out->close() && ok;
        drainErrors(*out);
        return ok;
    }
    auto out = ImageOutput::create(path);
    if (!out) {
        drainGlobalErrors();
        return false;
    }
    const std::string format = out->format_name();
    const bool alpha = withAlpha && out->supports("alpha");
    const int channels = alpha ? 4 : 3;
    const size_t pixels = size_t(bitmap->width) * size_t(bitmap->height);
    const uint8_t *from = bitmap->pixels + bitmap->firstRowOffset;
    const bool exr = format == "openexr", dpx = format == "dpx";
    // This is the type stored in the file. For OpenEXR the buffer below holds floats, which
    // write_image narrows to half.
    ImageSpec spec(bitmap->width, bitmap->height, channels, exr ? TypeDesc::HALF : dpx ? TypeDesc::UINT16 : TypeDesc::UINT8);
    if (alpha) spec.alpha_channel = 3;
    if (alpha && !premultiplied) spec.attribute("oiio:UnassociatedAlpha", 1);
    // 10-bit DPX packs three samples to a word and loses the last samples of
    // rows that do not fill a word, so pictures with alpha go to 16 bits.
    if (dpx && !alpha) spec.attribute("oiio:BitsPerSample", 10);
    bool ok = false;
    try {
        if (exr) {
            // Values as stored, v / 255; OpenEXR holds premultiplied colours, so
            // straight ones are premultiplied here.
            std::vector<float> samples(pixels * size_t(channels));
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t *p = from + i * 4;
                // Straight red 200 with alpha 128 is stored as 0.784 x 0.502 = 0.394. The scale
                // stays 1 for colours already premultiplied and when alpha is dropped.
                const float a = p[0] / 255.0f, scale = alpha && !premultiplied ? a : 1.0f;
                float *s = samples.data() + i * size_t(channels);
                s[0] = p[1] / 255.0f * scale;
                s[1] = p[2] / 255.0f * scale;
                s[2] = p[3] / 255.0f * scale;
                if (alpha) s[3] = a;
            }
            // The samples are premultiplied by now, so the mark for straight alpha must go before
            // open() takes the spec.
            spec.erase_attribute("oiio:UnassociatedAlpha");
            ok = out->open(path, spec) && out->write_image(TypeDesc::FLOAT, samples.data());
        } else if (dpx) {
            // 8-bit values scaled to the full 10-bit range, held in the top bits
            // of 16-bit samples as the writer expects (16-bit files: v x 257).
            std::vector<uint16_t> samples(pixels * size_t(channels));
            auto widen = [alpha](uint8_t v) {
                if (alpha) return uint16_t(v * 257u);
                // The + 127 rounds to nearest: 128 gives 514, and 255 gives 1023.
                const uint16_t ten = uint16_t((v * 1023u + 127u) / 255u);
                // The top bits are repeated in the six low ones, so 1023 becomes 65535 and 514
                // becomes 32928.
                return uint16_t(ten << 6 | ten >> 4);
            };
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t *p = from + i * 4;
                uint16_t *s = samples.data() + i * size_t(channels);
                s[0] = widen(p[1]);
                s[1] = widen(p[2]);
                s[2] = widen(p[3]);
                if (alpha) s[3] = widen(p[0]);
            }
            ok = out->open(path, spec) && out->write_image(TypeDesc::UINT16, samples.data());
        } else {
            // The bytes keep their values and only change order, since the bitmap has alpha first
            // and the writer takes it last.
            std::vector<uint8_t> samples(pixels * size_t(channels));
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t *p = from + i * 4;
                uint8_t *s = samples.data() + i * size_t(channels);
                s[0] = p[1];
                s[1] = p[2];
                s[2] = p[3];
                if (alpha) s[3] = p[0];
            }
            ok = out->open(path, spec) && out->write_image(TypeDesc::UINT8, samples.data());
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // A failed buffer allocation arrives here as well, with ok false.
    ok = out->close() && ok;
    drainErrors(*out);
    return ok;
}

}  // namespace zt::media::imagefiles
