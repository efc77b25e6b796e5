/*
 * Describes the pictures of a file and decodes one of them into a bitmap through OpenImageIO.
 * Describing and reading share the same size test and the same channel mapping, so a picture index
 * from the description means the same picture when reading. The mapping finds which channels hold
 * red, green, blue and alpha, and the reader then asks for the narrowest channel range covering
 * them and rearranges each row for the bitmap's depth. No state is kept between calls: each one
 * opens the file anew.
 */
#include "media/formats/image_files/image_input.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "media/formats/image_files/oiio_session.h"
#include "media/formats/image_files/render_passes.h"

namespace zt::media::imagefiles {

namespace {

using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// Flat pictures within the caps (no deep data, no volumes).
bool sizeAcceptable(const ImageSpec &spec) {
    // The width is widened to 64 bits before multiplying, so the product cannot overflow before it
    // is compared with MaxPixels. The sides and the channel count must be above 0 because later
    // code takes channel 0 for granted.
    return spec.width > 0 && spec.height > 0 && spec.width <= MaxSide && spec.height <= MaxSide &&
           int64_t(spec.width) * spec.height <= MaxPixels && spec.nchannels > 0 && !spec.deep && spec.depth <= 1;
}

// Formats whose alpha is straight by convention when the reader does not say.
bool straightByConvention(const std::string &format) {
    return format == "png" || format == "targa" || format == "bmp" || format == "dpx" || format == "gif" ||
           format == "ico" || format == "webp";
}

// Gathers what a clip or stream needs to know of one picture from its header alone.
PictureInfo describePicture(const ImageSpec &spec, const std::string &format) {
    PictureInfo p;
    p.name = spec.get_string_attribute("oiio:subimagename");
    if (p.name.empty()) p.name = spec.get_string_attribute("name");
    p.width = spec.width;
    p.height = spec.height;
    const ColourChannels c = colourChannels(spec);
    p.hasAlpha = c.alpha >= 0;
    // Either sign is enough for straight alpha: the reader's own attribute or the format's
    // convention. Otherwise alpha counts as premultiplied, so an EXR picture with alpha and no
    // such attribute is premultiplied.
    const bool straight = spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0 || straightByConvention(format);
    p.premultiplied = p.hasAlpha && !straight;
    // Without the attribute, the size of the sample type stands in: a 16-bit type of 2 bytes gives
    // 16.
    p.bitsPerSample = spec.get_int_attribute("oiio:BitsPerSample", int(spec.format.size() * 8));
    p.floating = spec.format.is_floating_point();
    p.gbufferChannels = passChannels(spec);
    return p;
}

// Turns one row of interleaved 8-bit samples (channels first..first + count - 1)
// into a bitmap row.
void storeRows(const uint8_t *samples, int count, int first, const ColourChannels &c, int width, uint8_t *target) {
    // Makes channel numbers relative to the range that was read: channels 4, 5 and 6 with first =
    // 4 become 0, 1 and 2. A missing channel (-1) gives a meaningless offset, so alpha is tested
    // before use, and green and blue are used only past the grey branch.
    const int r = c.red - first, g = c.green - first, b = c.blue - first, a = c.alpha - first;
    // A negative green marks a grey picture, whose one colour channel fills red, green and blue.
    if (c.green < 0) {
        for (int x = 0; x < width; ++x, samples += count, target += 4) {
            target[0] = c.alpha >= 0 ? samples[a] : 255;
            target[1] = target[2] = target[3] = samples[r];
        }
        return;
    }
    // Samples already in the order R G B A can be moved a whole pixel at a time; other layouts
    // take the general loop below.
    if (count == 4 && r == 0 && g == 1 && b == 2 && a == 3) {
        for (int x = 0; x < width; ++x, samples += 4, target += 4) {
            uint32_t v;
            std::memcpy(&v, samples, 4);
            // On a little-endian processor the bytes 10 20 30 FF load as FF302010; the rotation
            // gives 302010FF, which is stored as FF 10 20 30.
            v = (v << 8) | (v >> 24);  // R G B A -> A R G B in memory
            std::memcpy(target, &v, 4);
        }
        return;
    }
    for (int x = 0; x < width; ++x, samples += count, target += 4) {
        target[0] = c.alpha >= 0 ? samples[a] : 255;
        target[1] = samples[r];
        target[2] = samples[g];
        target[3] = samples[b];
    }
}

// The same into a high-precision bitmap: red, green, blue, alpha samples of
// type T, `one` for the alpha of pictures without it.
template <class T>
void storeWideRows(const uint8_t *bytes, int count, int first, const ColourChannels &c, int width, uint8_t *target,
                   T one) {
    // The samples must already be of type T and aligned for it, which is why readPicture asks for
    // a type matching the bitmap's depth.
    const T *samples = reinterpret_cast<const T *>(bytes);
    // For grey pictures green and blue both point at the red channel, so one loop serves both
    // kinds.
    const int r = c.red - first, g = (c.green < 0 ? c.red : c.green) - first,
              b = (c.blue < 0 ? c.red : c.blue) - first, a = c.alpha - first;
    for (int x = 0; x < width; ++x, samples += count, target += 4 * sizeof(T)) {
        const T v[4] = {samples[r], samples[g], samples[b], c.alpha >= 0 ? samples[a] : one};
        std::memcpy(target, v, sizeof v);
    }
}

}  // namespace

// Channel names come before channel order. On return red is a valid channel, green and blue are
// either both set or both -1 (grey), and alpha is -1 when there is none.
ColourChannels colourChannels(const ImageSpec &spec) {
    ColourChannels c;
    auto named = [&](const char *name) {
        // Names are compared without regard to case and the first match wins. The size test covers
        // headers with fewer names than channels.
        for (int i = 0; i < spec.nchannels; ++i)
            if (size_t(i) < spec.channelnames.size() && OIIO::Strutil::iequals(spec.channelnames[size_t(i)], name))
                return i;
        return -1;
    };
    c.red = named("R");
    c.green = named("G");
    c.blue = named("B");
    c.alpha = named("A");
    // Only a complete set of three counts; a picture with R alone goes on to the tests below.
    if (c.red >= 0 && c.green >= 0 && c.blue >= 0) return c;
    if (int y = named("Y"); y >= 0) {
        // An alpha channel found by name is kept, so Y with A reads as grey with alpha.
        c.red = y;
        c.green = c.blue = -1;
        return c;
    }
    // Unnamed channels: their order says what they are.
    c.alpha = spec.alpha_channel;
    if (spec.nchannels < 3) {
        c.red = 0;
        c.green = c.blue = -1;
        // Two channels are taken as grey and alpha, even if the reader marks no alpha. Alpha on
        // channel 0 is dropped, since that channel already serves as the colour.
        if (c.alpha < 0 && spec.nchannels == 2) c.alpha = 1;
        if (c.alpha == 0) c.alpha = -1;
    } else {
        c.red = 0;
        c.green = 1;
        c.blue = 2;
        // Alpha cannot share one of the three colour channels. After that a fourth and last
        // channel is taken as alpha, while five unmarked channels are read as opaque.
        if (c.alpha < 3 && c.alpha >= 0) c.alpha = -1;
        if (c.alpha < 0 && spec.nchannels == 4) c.alpha = 3;
    }
    return c;
}

// Resets info first, so a failure never leaves an earlier file's pictures in it.
bool describeFile(const char *path, FileInfo &info) {
    info = FileInfo{};
    if (!path) return false;
    auto in = openInput(path);
    if (!in) return false;
    info.formatName = in->format_name();
    for (int i = 0; i < MaxPictures; ++i) {
        ImageSpec spec;
        // A failed seek is the normal end of the list, since the number of pictures is not known
        // beforehand.
        if (!in->seek_subimage(i, 0, spec)) break;
        if (!sizeAcceptable(spec)) {
            // An unacceptable first picture fails the file. A later one only ends the list,
            // because skipping it would shift the numbers of those after it away from the indexes
            // readPicture seeks to.
            if (i == 0) {
                drainErrors(*in);
                return false;
            }
            break;
        }
        info.pictures.push_back(describePicture(spec, info.formatName));
    }
    drainErrors(*in);
    return !info.pictures.empty();
}

// Decodes into the caller's bitmap, cutting off what does not fit and never scaling. On a false
// return after decoding began, the bitmap may hold some of the rows.
bool readPicture(const char *path, int picture, ZTBitmap *bitmap) {
    const bool wide = bitmap && (bitmap->depth == 64 || bitmap->depth == 128);
    if (!path || !bitmap || (bitmap->depth != 32 && !wide) || !bitmap->pixels || picture < 0 || picture >= MaxPictures)
        return false;
    auto in = openInput(path);
    if (!in) return false;
    ImageSpec spec;
    if (!in->seek_subimage(picture, 0, spec) || !sizeAcceptable(spec)) {
        drainErrors(*in);
        return false;
    }
    const ColourChannels c = colourChannels(spec);
    // Missing channels are replaced by red here, or their -1 would become the minimum; in the
    // maximum below they do no harm. With R, G, B on channels 4, 5, 6 and no alpha, first is 4,
    // last is 6 and count is 3.
    const int first = std::min({c.red, c.green < 0 ? c.red : c.green, c.blue < 0 ? c.red : c.blue,
                                c.alpha < 0 ? c.red : c.alpha});
    const int last = std::max({c.red, c.green, c.blue, c.alpha});
    const int count = last - first + 1;
    const int width = std::min<int>(spec.width, bitmap->width);
    const int rows = std::min<int>(spec.height, bitmap->height);
    uint8_t *pixels = bitmap->pixels + bitmap->firstRowOffset;
    const TypeDesc type = bitmap->depth == 64 ? TypeDesc::UINT16 : bitmap->depth == 128 ? TypeDesc::FLOAT : TypeDesc::UINT8;
    // The source row spans the picture's full width even when the bitmap is narrower; using the
    // cut width would slant the image.
    const size_t sampleRow = size_t(spec.width) * size_t(count) * type.size();
    const bool ok = readBands(*in, spec, picture, first, last, type, rows, [&](int y, int n, const uint8_t *samples) {
        for (int j = 0; j < n; ++j) {
            const uint8_t *from = samples + size_t(j) * sampleRow;
            uint8_t *to = pixels + size_t(y + j) * size_t(bitmap->bytesPerRow);
            // The last argument is full opacity in the sample type: 65535 for 16-bit samples and
            // 1.0 for float.
            if (bitmap->depth == 64)
                storeWideRows<uint16_t>(from, count, first, c, width, to, 65535);
            else if (bitmap->depth == 128)
                storeWideRows<float>(from, count, first, c, width, to, 1.0f);
            else
                storeRows(from, count, first, c, width, to);
        }
    });
    drainErrors(*in);
    if (!ok) return false;
    // What the picture does not cover stays transparent black.
    for (int j = 0; j < bitmap->height; ++j) {
        // Rows below the picture are cleared whole, others from the picture's right edge. A
        // picture 100 wide in a bitmap 128 wide, at 4 bytes a pixel, has 112 bytes cleared from
        // byte 400 on.
        uint8_t *row = pixels + size_t(j) * size_t(bitmap->bytesPerRow);
        if (j >= rows)
            std::memset(row, 0, size_t(bitmap->bytesPerRow));
        else if (width < bitmap->width)
            std::memset(row + size_t(width) * size_t(bitmap->bytesPerPixel), 0,
                        size_t(bitmap->width - width) * size_t(bitmap->bytesPerPixel));
    }
    return true;
}

// The set sorts the extensions and drops repeats where several formats share one.
std::vector<std::string> readableExtensions() {
    // "png:png;openexr:exr,sxr;..." names each format with its extensions.
    std::string list;
    OIIO::getattribute("extension_list", list);
    std::set<std::string> extensions;
    for (const auto &entry : OIIO::Strutil::splits(list, ";")) {
        auto parts = OIIO::Strutil::splits(entry, ":");
        // An entry that is not exactly one name and one extension list is skipped.
        if (parts.size() != 2) continue;
        if (parts[0] == "ffmpeg") continue;  // movies belong to the movie modules
        for (const auto &ext : OIIO::Strutil::splits(parts[1], ",")) extensions.insert(OIIO::Strutil::lower(ext));
    }
    return {extensions.begin(), extensions.end()};
}

}  // namespace zt::media::imagefiles
