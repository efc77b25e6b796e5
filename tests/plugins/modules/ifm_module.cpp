// A module library for the tests: reads and writes the simple format
// (extension zts) through the descriptor it fills.
#include <cstdio>
#include <cstring>
#include <vector>

#include "simple_format.h"
#include "ztlib.h"

namespace {

// Offers a one-picture file format to a host through function pointers. The exported entry fills a
// descriptor, and the host's calls then arrive with a clip. Opening checks the header and puts the
// picture's size into the clip. The frame callbacks open the file again by clip->fileSpec, so no
// file handle is held between calls and the close, create and IO callbacks have nothing to do. The
// descriptor's name and extension list are allocated with AllocMemoryZT.
char *copyText(const char *text) {
    auto *copy = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(std::strlen(text) + 1), 0));
    if (copy) std::strcpy(copy, text);
    return copy;
}

// Fails on a short file as well as on a header getHeader refuses. On success the file stands at
// byte 12, the first pixel, where moduleReadFrame goes on reading.
bool readHeader(FILE *file, uint32_t *width, uint32_t *height) {
    uint8_t header[simple_format::HeaderSize];
    return std::fread(header, 1, sizeof header, file) == sizeof header &&
           simple_format::getHeader(header, width, height);
}

int moduleOpen(ZTClip *clip, TagItem *) {
    FILE *file = clip->fileSpec ? std::fopen(clip->fileSpec, "rb") : nullptr;
    if (!file) return 0;
    uint32_t width, height;
    bool ok = readHeader(file, &width, &height);
    std::fclose(file);
    if (!ok) return 0;
    // The clip is filled only after the header has passed, so a refused file leaves it unchanged.
    clip->width = int32_t(width);
    clip->height = int32_t(height);
    clip->depth = 24;
    clip->sourceFrames = 1;
    clip->contents = 1;
    return 1;
}

void moduleClose(ZTClip *) {}
int moduleCreate(ZTClip *, unsigned long) { return 1; }
int moduleIO(ZTClip *, int) { return 1; }

int moduleReadFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTFramePosition *, long, long, long) {
    FILE *file = std::fopen(clip->fileSpec, "rb");
    if (!file) return 0;
    uint32_t width, height;
    bool ok = readHeader(file, &width, &height);
    // width and height may be unset after a failed header, so they are used only when ok. Sides of
    // at most 4096 bound the buffer at 50331648 bytes.
    std::vector<uint8_t> rgb(ok ? size_t(width) * height * 3 : 0);
    ok = ok && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
    std::fclose(file);
    if (!ok) return 0;
    // Stops at the smaller of picture and bitmap, so neither is overrun; a larger bitmap keeps its
    // remaining pixels.
    for (uint32_t y = 0; y < height && int32_t(y) < bitmap->height; ++y)
        for (uint32_t x = 0; x < width && int32_t(x) < bitmap->width; ++x) {
            uint8_t *p = bitmap->pixels + y * uint32_t(bitmap->bytesPerRow) + x * 4;
            const uint8_t *s = &rgb[(size_t(y) * width + x) * 3];
            p[0] = 255, p[1] = s[0], p[2] = s[1], p[3] = s[2];
        }
    return 1;
}

int moduleWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *) {
    FILE *file = std::fopen(clip->fileSpec, "wb");
    if (!file) return 0;
    std::vector<uint8_t> out(simple_format::HeaderSize + size_t(bitmap->width) * bitmap->height * 3);
    simple_format::putHeader(out.data(), uint32_t(bitmap->width), uint32_t(bitmap->height));
    uint8_t *d = out.data() + simple_format::HeaderSize;
    // Bitmap rows are bytesPerRow apart, while the file's rows are packed. The + 1 skips the
    // leading byte that moduleReadFrame sets to 255.
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x, d += 3) std::memcpy(d, bitmap->pixels + y * bitmap->bytesPerRow + x * 4 + 1, 3);
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that it runs even after a failed write; it also flushes, so its
    // failure counts as one.
    ok = std::fclose(file) == 0 && ok;
    if (ok) ++clip->sourceFrames;
    return ok;
}

unsigned long moduleProperties(ZTFormatDesc *) { return ZTFP_Read | ZTFP_Write; }
unsigned long moduleExport(ZTFormatDesc *, ZTClip *) { return ZTFP_Read | ZTFP_Write; }

}  // namespace

extern "C" __attribute__((visibility("default"))) int ENTRYPOINT1(ZTFormatDesc *module) {
    module->node.name = copyText("Test Simple");
    module->extensions = static_cast<uint32_t *>(AllocMemoryZT(sizeof(uint32_t), 0));
    if (!module->node.name || !module->extensions) return 0;
    // The first letter goes into the top byte and the unused low byte stays zero: 0x7A747300.
    module->extensions[0] = ('z' << 24) | ('t' << 16) | ('s' << 8);
    module->extCount = 1;
    module->open = moduleOpen;
    module->close = moduleClose;
    module->create = moduleCreate;
    module->beginIO = moduleIO;
    module->endIO = moduleIO;
    module->readFrame = moduleReadFrame;
    module->writeFrame = moduleWriteFrame;
    module->importProperties = moduleProperties;
    module->exportProperties = moduleExport;
    return 1;
}
