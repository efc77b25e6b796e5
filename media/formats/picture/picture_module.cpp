// The picture module: single-picture files of type "VPB " (extension vpb), a
// tagged header and 8-bit 4:2:2 luma/chroma rows. Each picture is its own
// file, so its clips are image sequences.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/module_table.h"
#include "media/formats/picture/picture_header.h"
#include "media/formats/picture/picture_rows.h"
#include "zt_files.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::picture;

// Reads and writes one picture per file for the clip layer, which reaches these functions through
// the table fillPictureModule sets. Opening checks the header and copies its size into the clip,
// then closes the file again; reading a frame opens and checks the file anew, so no handle lives
// between calls. Writing creates the whole file in one call: header, encoded rows, then zero
// padding. Rows pass through a buffer of up to ChunkRows rows in both directions.
constexpr unsigned long CapabilityBits = ZTFP_Read | ZTFP_Write;
constexpr long ChunkRows = 32;

// Marks a clip whose header was read; the module keeps no other state.
void *const HeaderRead = reinterpret_cast<void *>(uintptr_t(1));

// Owns the file handle for the length of one call. The destructor closes it on whichever path the
// caller returns, so the callers have no close of their own.
struct OpenPicture {
    ZTFileInfo *file = nullptr;
    PictureRecord record;
    ~OpenPicture() { CloseFileZT(file); }
};

// Opens the file and reads its picture record. A picture whose rows the file
// cannot hold is refused here, before anything is allocated for it.
bool openPicture(ZTClip *clip, OpenPicture *picture) {
    // The handle is stored in *picture before anything else is checked, so a refusal further down
    // still gets the file closed by the destructor.
    if (!clip->fileSpec || !(picture->file = OpenFileZT(clip->fileSpec, ZTFileRead))) return false;
    uint8_t header[HeaderSize];
    if (!ReadFileZT(picture->file, header, sizeof header) || !parseHeader(header, &picture->record)) return false;
    const PictureRecord &r = picture->record;
    if (r.width == 0 || r.height == 0) return false;
    // dataOffset counts from the end of the header, hence the added HeaderSize. The sum is made in
    // 64 bits: 720 x 486 at offset 0 needs 1024 + 699840 = 700864 bytes. The padding behind the
    // rows is not demanded, and dataSize is not consulted.
    const int64_t needed = int64_t(HeaderSize) + r.dataOffset + int64_t(r.width) * r.height * 2;
    return GetFileLengthZT(picture->file) >= needed;
}

// A clip whose header was already read returns at once and keeps its fields. On failure the clip
// is left as it was, with moduleData still null, so a later open tries again.
int pictureOpen(ZTClip *clip, TagItem *) {
    if (clip->moduleData) return 1;
    OpenPicture picture;
    if (!openPicture(clip, &picture)) {
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    clip->width = picture.record.width;
    clip->height = picture.record.height;
    // The file stores no alpha, so the clip reports 24 bits although frames are delivered in
    // 32-bit bitmaps.
    clip->depth = 24;
    clip->sourceFrames = 1;
    clip->contents = 1;
    clip->moduleData = HeaderRead;
    return 1;
}

// Nothing is held open; forgetting the header lets a reopen read it again.
void pictureClose(ZTClip *clip) { clip->moduleData = nullptr; }

// Nothing to prepare here: pictureWriteFrame creates the file itself.
int pictureCreate(ZTClip *, unsigned long) { return 1; }
int succeed(ZTClip *, int) { return 1; }

// A row buffer of up to `most` rows, fewer when memory is short.
std::vector<uint8_t> rowBuffer(size_t rowBytes, long most, long fewest, long *rows) {
    // Tries one row fewer after each failed allocation. *rows tells the caller how many rows fit;
    // 0 means that not even `fewest` did, and the returned vector is then empty.
    for (long n = most; n >= fewest; --n) {
        try {
            std::vector<uint8_t> buffer(rowBytes * size_t(n));
            *rows = n;
            return buffer;
        } catch (const std::bad_alloc &) {
        }
    }
    *rows = 0;
    return {};
}

// The frame index, offset and requested size are ignored, since the file holds one picture and it
// is neither moved nor scaled. Returns 0 for a bitmap that is not 32 bits deep.
int pictureReadFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTFramePosition *, long, long, long) {
    if (!bitmap || bitmap->depth != 32 || !bitmap->pixels) return 0;
    OpenPicture picture;
    if (!openPicture(clip, &picture)) return 0;
    const long width = picture.record.width, height = picture.record.height;
    SeekFileZT(picture.file, long(HeaderSize + picture.record.dataOffset), 0);
    const size_t rowBytes = size_t(width) * 2;
    long chunk = 0;
    std::vector<uint8_t> buffer = rowBuffer(rowBytes, ChunkRows, 1, &chunk);
    if (!chunk) return 0;
    // The picture lands at (0, 0); what the bitmap cannot hold is left out.
    const long columns = std::min<long>(width, bitmap->width), shown = std::min<long>(height, bitmap->height);
    // decodeRow produces the full picture width, so it works in a row of its own; copying from
    // there lets a narrower bitmap take just its columns.
    std::vector<uint8_t> row(size_t(width) * 4);
    for (long y = 0; y < shown; y += chunk) {
        // The last chunk is cut to the rows the picture still has: with 486 rows and chunks of 32,
        // the one at y = 480 reads 6. The limit is the picture's height, not the bitmap's, so the
        // inner loop tests `shown` as well.
        const long n = std::min(chunk, height - y);
        if (!ReadFileZT(picture.file, buffer.data(), rowBytes * size_t(n))) return 0;
        for (long k = 0; k < n && y + k < shown; ++k) {
            decodeRow(buffer.data() + rowBytes * size_t(k), width, row.data());
            uint8_t *to = bitmap->pixels + bitmap->firstRowOffset + size_t(y + k) * size_t(bitmap->bytesPerRow);
            std::memcpy(to, row.data(), size_t(columns) * 4);
        }
    }
    return 1;
}

bool writeZeros(ZTFileInfo *file, size_t bytes) {
    std::vector<uint8_t> zeros(bytes, 0);
    return bytes == 0 || WriteFileZT(file, zeros.data(), bytes);
}

// Creates the file, stores header, rows and padding in that order, and counts the frame only once
// all of it was written. The frame number is not used.
int pictureWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *region) {
    if (!clip->format || !clip->fileSpec || !bitmap || bitmap->depth != 32) return 0;
    const long width = bitmap->width, height = bitmap->height;
    // The record holds 16-bit sizes.
    if (width <= 0 || height <= 0 || width > BuiltInMaxSize || height > BuiltInMaxSize) return 0;
    // A nonzero createFlags replaces the format's own creator code.
    const unsigned long creator = clip->createFlags ? clip->createFlags : clip->format->fileCreator;
    ZTFileInfo *file = CreateFileZT(clip->fileSpec, ZTFileWrite, clip->format->fileType, creator);
    if (!file) return 0;
    const char *slash = std::strrchr(clip->fileSpec, '/');
    const char *name = slash ? slash + 1 : clip->fileSpec;

    ZTBitmap *stored = AllocBitmapZT(width, height, 32);
    if (!stored) {
        CloseFileZT(file);
        return 0;
    }
    // The rows are encoded from this separate bitmap, which receives the pixels after alpha
    // interpretation.
    InterpretAlphaZT(clip, bitmap, stored, region);
    // From here on both the bitmap and the file are held, so each later failure must leave through
    // this function.
    auto fail = [&] {
        FreeBitmapZT(stored);
        CloseFileZT(file);
        return 0;
    };

    PictureRecord record;
    record.width = uint16_t(width);
    record.height = uint16_t(height);
    // The shape comes from the clip's size, not the bitmap's: a 720 x 486 clip stores 2160 and
    // 1944. dataOffset keeps its default of 0 because the rows follow the header directly.
    record.shapeWidth = uint16_t(uint32_t(clip->width) * 3);
    record.shapeHeight = uint16_t(uint32_t(clip->height) * 4);
    record.dataSize = pictureAreaBytes(uint32_t(width), uint32_t(height));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime may return null; the time then stays zero-filled.
    if (const std::tm *t = std::localtime(&now)) local = *t;
    uint8_t header[HeaderSize];
    formatHeader(record, name, local, header);
    if (!WriteFileZT(file, header, sizeof header)) return fail();

    const size_t rowBytes = size_t(width) * 2;
    long chunk = 0;
    // Unlike reading, writing gives up when fewer than two rows can be buffered.
    std::vector<uint8_t> buffer = rowBuffer(rowBytes, ChunkRows, 2, &chunk);
    if (!chunk) return fail();
    for (long y = 0; y < height; y += chunk) {
        const long n = std::min(chunk, height - y);
        for (long k = 0; k < n; ++k)
            encodeRow(stored->pixels + size_t(y + k) * size_t(stored->bytesPerRow), width,
                      buffer.data() + rowBytes * size_t(k));
        if (!WriteFileZT(file, buffer.data(), rowBytes * size_t(n))) return fail();
    }
    const size_t written = HeaderSize + rowBytes * size_t(height);
    // Pads the file to a multiple of 1024, which matches the rounded dataSize. For 720 x 486,
    // 700864 bytes leave a remainder of 448, so 576 zeros follow; the outer remainder turns a full
    // 1024 into 0 when the end is already aligned.
    if (!writeZeros(file, (1024 - written % 1024) % 1024)) return fail();
    FreeBitmapZT(stored);
    CloseFileZT(file);
    ++clip->sourceFrames;
    return 1;
}

unsigned long pictureImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long pictureExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

}  // namespace

// Nothing is hooked up when the identity cannot be set. The begin and end steps just succeed,
// since the module has no open file to prepare or flush.
bool fillPictureModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 504005, "Picture", ZTFourCC("VPB "), ZTFourCC("    "), ZTFourCC("VPB "),
                           ZTFourCC("    "), 0x76706200))
        return false;
    module->open = pictureOpen;
    module->close = pictureClose;
    module->create = pictureCreate;
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = pictureReadFrame;
    module->writeFrame = pictureWriteFrame;
    module->probe = genericProbe;
    module->importProperties = pictureImport;
    module->exportProperties = pictureExport;
    return true;
}

}  // namespace zt::media::formats
