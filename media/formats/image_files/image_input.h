// Reading image files through OpenImageIO: what a file holds (its pictures,
// their sizes and alpha) and one picture of it as 32-bit bitmap rows. Only
// this folder sees OpenImageIO; callers get plain records.
#ifndef ZT_MEDIA_FORMATS_IMAGE_FILES_IMAGE_INPUT_H
#define ZT_MEDIA_FORMATS_IMAGE_FILES_IMAGE_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "zt_imaging.h"

namespace zt::media::imagefiles {

// Pictures larger than this are refused before anything is allocated for them,
// whatever the file claims.
constexpr int32_t MaxSide = 32767;
constexpr int64_t MaxPixels = int64_t(1) << 27;
// More pictures than this in one file are not listed.
constexpr int MaxPictures = 1024;

// One picture (subimage, part, page or layer) of a file.
struct PictureInfo {
    std::string name;      // layer or part name; empty when the file names none
    int32_t width = 0, height = 0;
    bool hasAlpha = false;
    bool premultiplied = false;  // colours are premultiplied by alpha (as the file says)
    int bitsPerSample = 8;
    bool floating = false;       // half or float samples
    uint32_t gbufferChannels = 0;  // G-buffer channels its render passes deliver
};

struct FileInfo {
    std::string formatName;      // OpenImageIO's name of the format ("png", "openexr"...)
    std::vector<PictureInfo> pictures;
};

// Describes the file; false (nothing read) when it cannot be opened, is not a
// picture the library takes (deep data, no channels) or claims a size beyond the caps.
bool describeFile(const char *path, FileInfo &info);

// Reads picture `picture` of the file into a 32-bit bitmap (alpha, red, green,
// blue bytes): the overlap of the picture and the bitmap is written, the rest of
// the bitmap cleared. Grey pictures fill red, green and blue; pictures without
// alpha are opaque. Samples deeper than 8 bits are rounded to 8, unchanged
// otherwise (no colour conversion). A 64-bit bitmap gets 16-bit samples and a
// 128-bit one floats, red, green, blue, alpha, exactly as far as the file's
// samples fit them (16-bit and half or float files: exactly). False when the
// file is missing, damaged or oversized.
bool readPicture(const char *path, int picture, ZTBitmap *bitmap);

// The extensions OpenImageIO reads pictures from (lower case, no dot), movie
// containers excluded.
std::vector<std::string> readableExtensions();

}  // namespace zt::media::imagefiles

#endif
