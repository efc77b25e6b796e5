// The film module: strips of uncompressed 32-bit frames separated by 16-row
// bands and closed by a 36-byte trailer (type "Film", extension flm).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/film/film_layout.h"
#include "media/formats/module_state.h"
#include "media/formats/module_table.h"
#include "zt_files.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::film;

constexpr unsigned long CapabilityBits = ZTFP_Alpha | ZTFP_OneFile | ZTFP_Read | ZTFP_Write;

struct FilmState {
    ZTFileInfo *file = nullptr;
    Trailer trailer;
    int64_t dataEnd = 0;  // bytes before the closing band and trailer
    std::unique_ptr<uint8_t[]> readBuffer;  // made by the first frame read
};

// Bytes the frame reader takes per read through its buffer: large enough that
// the calls cost little beside the copying, small enough to stay in a core's cache.
constexpr size_t ReadPiece = 512 * 1024;
// Whole frames are read straight into the bitmap in reads of up to this many
// bytes and then turned in place: the system's copy costs less per byte the
// larger the read, more than turning the pixels from the outer cache costs.
constexpr size_t FramePiece = 32 * 1024 * 1024;

FilmState *stateOf(ZTClip *clip) { return moduleState<FilmState>(clip); }

void closeState(ZTClip *clip) { closeModuleState<FilmState>(clip); }

int filmOpen(ZTClip *clip, TagItem *) {
    if (clip->moduleData) return 1;
    FilmState *state = openModuleState<FilmState>(clip);
    if (!state) return 0;
    ZTFileInfo *file = state->file;
    const int64_t length = GetFileLengthZT(file);
    uint8_t bytes[TrailerSize];
    if (length < int64_t(TrailerSize)) {
        closeState(clip);
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    SeekFileZT(file, long(length - int64_t(TrailerSize)), 0);
    if (!ReadFileZT(file, bytes, sizeof bytes) || !parseTrailer(bytes, &state->trailer)) {
        closeState(clip);
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    state->dataEnd = length - int64_t(TrailerSize);
    // The frames the trailer counts must be there: a strip is written front to
    // back, so a shorter one is damaged (or claims a size it does not have).
    const uint64_t frames = frameOffset(state->trailer, state->trailer.frames);
    if (frames > uint64_t(state->dataEnd)) {
        closeState(clip);
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    clip->width = state->trailer.width;
    clip->height = state->trailer.height;
    clip->depth = 32;
    clip->sourceFrames = int32_t(std::min<uint32_t>(state->trailer.frames, INT32_MAX));
    clip->contents = 1;
    clip->fileRate = state->trailer.framesPerSecond;
    return 1;
}

// Writes the closing band of zero bytes and the trailer.
bool finishStrip(ZTClip *clip, FilmState *state) {
    const size_t bandBytes = size_t(state->trailer.width) * BandRows * 4;
    uint8_t *zeros = new (std::nothrow) uint8_t[std::max<size_t>(bandBytes, 1)]();
    bool ok = zeros && (bandBytes == 0 || WriteFileZT(state->file, zeros, bandBytes));
    delete[] zeros;
    Trailer trailer = state->trailer;
    trailer.frames = uint32_t(std::max(clip->sourceFrames, 0));
    trailer.packing = 0;
    trailer.bandRows = BandRows;
    const double fps = std::trunc(clip->fileRate + 0.1);
    trailer.framesPerSecond = uint16_t(std::clamp(std::isfinite(fps) ? fps : 0.0, 0.0, 65535.0));
    uint8_t bytes[TrailerSize];
    formatTrailer(trailer, bytes);
    return WriteFileZT(state->file, bytes, sizeof bytes) && ok;
}

void filmClose(ZTClip *clip) {
    FilmState *state = stateOf(clip);
    if (!state) return;
    if (clip->flags & ZTCF_Created) finishStrip(clip, state);
    closeState(clip);
}

int filmCreate(ZTClip *clip, unsigned long) {
    if (!clip->fileSpec) return 0;
    ZTFileInfo *file = CreateFileZT(clip->fileSpec, ZTFileReadWrite, ZTFourCC("Film"), ZTFourCC("PrMr"));
    if (!file) return 0;
    auto *state = new (std::nothrow) FilmState;
    if (!state) {
        CloseFileZT(file);
        return 0;
    }
    state->file = file;
    clip->moduleData = state;
    return 1;
}

int succeed(ZTClip *, int) { return 1; }

int filmReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *, long, long, long) {
    FilmState *state = stateOf(clip);
    if (!state || !state->file || !bitmap || bitmap->depth != 32 || index < 0) return 0;
    const Trailer &t = state->trailer;
    if (uint64_t(index) >= t.frames) return 0;
    const uint64_t start = frameOffset(t, uint64_t(index));
    const uint64_t frameBytes = uint64_t(t.width) * t.height * 4;
    if (start + frameBytes > uint64_t(std::max<int64_t>(state->dataEnd, 0))) return 0;  // truncated strip
    const int rows = std::min<int>(t.height, bitmap->height);
    const size_t pixels = size_t(std::min<int>(t.width, bitmap->width));
    SeekFileZT(state->file, long(start), 0);
    uint8_t *target = bitmap->pixels + bitmap->firstRowOffset;
    constexpr size_t Piece = ReadPiece;
    const size_t rowBytes = size_t(t.width) * 4;
    if (pixels == t.width && size_t(bitmap->bytesPerRow) == rowBytes) {
        // Rows lie back to back in both: the frame is read straight into the
        // bitmap and turned there.
        const size_t total = size_t(std::max(rows, 0)) * rowBytes;
        for (size_t done = 0; done < total; done += FramePiece) {
            size_t n = std::min(FramePiece, total - done);
            if (!ReadFileZT(state->file, target + done, n)) return 0;
            fileToBitmapOrder(target + done, n / 4);
        }
        return 1;
    }
    // Narrower bitmaps: rows go through a buffer that stays in the cache and
    // are turned into the bitmap's order on the way out of it.
    std::unique_ptr<uint8_t[]> &buffer = state->readBuffer;
    if (!buffer) buffer.reset(new (std::nothrow) uint8_t[Piece]);
    if (!buffer) {
        files::setError(ZTERR_General);
        return 0;
    }
    // Reads `bytes` and keeps the first `keep` of them at `to`.
    auto readRun = [&](uint8_t *to, size_t bytes, size_t keep) {
        for (size_t done = 0; done < bytes; done += Piece) {
            size_t n = std::min(Piece, bytes - done);
            if (!ReadFileZT(state->file, buffer.get(), n)) return false;
            if (done < keep) copyFileToBitmapOrder(buffer.get(), to + done, std::min(n, keep - done) / 4);
        }
        return true;
    };
    for (int y = 0; y < rows; ++y)
        if (!readRun(target + size_t(y) * size_t(bitmap->bytesPerRow), rowBytes, pixels * 4)) return 0;
    return 1;
}

int filmWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTRectT<long> *region) {
    FilmState *state = stateOf(clip);
    if (!state || !state->file || !bitmap || bitmap->depth != 32) return 0;
    Trailer &t = state->trailer;
    if (t.width == 0 || t.height == 0) {
        // The first frame sets the strip's size.
        long w = clip->width > 0 ? clip->width : bitmap->width, h = clip->height > 0 ? clip->height : bitmap->height;
        if (w <= 0 || h <= 0 || w > BuiltInMaxSize || h > BuiltInMaxSize) return 0;
        t.width = uint16_t(w);
        t.height = uint16_t(h);
    }
    // Both pictures exist before anything is written: out of memory leaves the
    // strip as it was, one frame shorter, never with a frame missing in its middle.
    ZTBitmap *picture = AllocBitmapZT(t.width, t.height, 32);
    ZTBitmap *band = picture ? AllocBitmapZT(t.width, BandRows, 32) : nullptr;
    if (!band) {
        FreeBitmapZT(picture);
        files::setError(ZTERR_General);
        return 0;
    }
    if (bitmap->width == t.width && bitmap->height == t.height) {
        InterpretAlphaZT(clip, bitmap, picture, region);
    } else {
        // Every frame of a strip has the strip's size.
        ScaleBitmapZT(bitmap, picture, nullptr, nullptr);
        InterpretAlphaZT(clip, picture, picture, region);
    }
    bitmapToFileOrder(picture->pixels, size_t(t.width) * t.height);
    bool ok = WriteFileZT(state->file, picture->pixels, picture->byteSize) != 0;
    drawBand(band, index, clip->fileRate);
    bitmapToFileOrder(band->pixels, size_t(t.width) * BandRows);
    ok = WriteFileZT(state->file, band->pixels, band->byteSize) && ok;
    FreeBitmapZT(band);
    FreeBitmapZT(picture);
    ++clip->sourceFrames;
    return ok ? 1 : 0;
}

unsigned long filmImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long filmExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

}  // namespace

bool fillFilmModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 504001, "Film Strip", ZTFourCC("Film"), ZTFourCC("    "), ZTFourCC("Film"),
                           ZTFourCC("    "), 0x666C6D00))
        return false;
    module->open = filmOpen;
    module->close = filmClose;
    module->create = filmCreate;
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = filmReadFrame;
    module->writeFrame = filmWriteFrame;
    module->probe = genericProbe;
    module->importProperties = filmImport;
    module->exportProperties = filmExport;
    return true;
}

}  // namespace zt::media::formats
