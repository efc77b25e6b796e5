/*
 * Turns a presented frame index into pixels in the caller's bitmap. The run list maps the index to
 * a stored frame or, when negative, to a scratch frame, which is read directly when sizes match
 * and otherwise usually goes through a clip-sized bitmap that is scaled into place. On 32-bit
 * bitmaps a field filter and the alpha interpretation follow, and the uncovered area is cleared
 * last. Bitmaps of depth 64 and 128 branch off early and take stored frames only. For sequences
 * the clip's fileSpec is replaced during the module call, so the clip is changed while a read
 * runs.
 */
#include "media/frame_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/system_errors.h"
#include "media/alpha_interpretation.h"
#include "media/field_filters.h"
#include "media/format_lookup.h"
#include "media/frame_runs.h"
#include "media/scratch_folder.h"
#include "zt_files.h"

namespace zt::media {

namespace {

// Frees the temporary bitmap on each way out of a function, so the helpers below can return early
// after a failed read.
struct BitmapHolder {
    ZTBitmap *bitmap = nullptr;
    ~BitmapHolder() { FreeBitmapZT(bitmap); }
};

// True when neither placing nor scaling is needed: the frame keeps the clip's size, starts at the
// corner, and the bitmap has that size too. Only then can a clip-sized reader write straight into
// the bitmap.
bool isIdentity(const ZTClip *clip, const ZTBitmap *bitmap, const FrameGeometry &g) {
    return g.x == 0 && g.y == 0 && g.width == clip->width && g.height == clip->height &&
           bitmap->width == clip->width && bitmap->height == clip->height;
}

// The sign flips because (x, y) is a point in the frame, not in the bitmap. With x = 10 and width
// 100 the frame covers bitmap columns -10 to 89.
ZTRectT<long> coveredRect(const FrameGeometry &g) { return {-long(g.x), -long(g.y), long(g.width), long(g.height)}; }

// For a 50-pixel-wide bitmap, a rectangle at -10 of width 100 becomes 0 with width 50. Without an
// overlap the size is 0, never negative, which clearOutside relies on.
ZTRectT<long> clippedToBitmap(const ZTRectT<long> &r, const ZTBitmap *b) {
    long left = std::max(0L, r.x), top = std::max(0L, r.y);
    long right = std::min(long(b->width), r.x + r.width), bottom = std::min(long(b->height), r.y + r.height);
    return {left, top, std::max(0L, right - left), std::max(0L, bottom - top)};
}

// Pixels outside the covered rectangle become transparent black.
void clearOutside(ZTBitmap *bitmap, const ZTRectT<long> &covered) {
    const size_t rowBytes = size_t(bitmap->bytesPerRow);
    for (long y = 0; y < bitmap->height; ++y) {
        uint8_t *row = bitmap->pixels + bitmap->firstRowOffset + size_t(y) * rowBytes;
        // An empty rectangle must be caught here: after clipping, its x can lie beyond the right
        // edge, for example 60 in a bitmap 50 wide, and the partial clears below would then run
        // past the row.
        if (y < covered.y || y >= covered.y + covered.height || covered.width <= 0) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        const size_t bpp = size_t(bitmap->bytesPerPixel);
        std::memset(row, 0, size_t(covered.x) * bpp);
        long end = covered.x + covered.width;
        // `covered` has to be clipped to the bitmap beforehand, because a negative difference
        // would turn into a huge size_t.
        std::memset(row + size_t(end) * bpp, 0, size_t(bitmap->width - end) * bpp);
    }
}

void scaleInto(const ZTBitmap *frame, ZTBitmap *bitmap, const FrameGeometry &g) {
    ZTRectT<long> target = coveredRect(g);
    ScaleBitmapZT(frame, bitmap, nullptr, &target);
}

ScratchRead readScratch(ZTClip *clip, int32_t number, ZTBitmap *bitmap, const FrameGeometry &g) {
    if (isIdentity(clip, bitmap, g)) return readScratchFrame(clip, number, bitmap);
    BitmapHolder frame;
    if (clip->width <= 0 || clip->height <= 0 || !(frame.bitmap = AllocBitmapZT(clip->width, clip->height, 32))) {
        files::setError(ZTERR_General);
        return ScratchRead::Failed;
    }
    ScratchRead read = readScratchFrame(clip, number, frame.bitmap);
    // Only a frame that was really read is scaled in. NotWritten and Failed go back to the caller,
    // which fills the bitmap itself.
    if (read == ScratchRead::Read) scaleInto(frame.bitmap, bitmap, g);
    return read;
}

// Returns 1 when read, 0 when the module or an allocation failed, and -1 when the frame's file
// could not be resolved. Callers set ZTERR_ModuleFailed for 0 only, so after -1 the current error
// stays.
int readStored(ZTClip *clip, int32_t stored, ZTBitmap *bitmap, const FrameGeometry &g) {
    SequenceFrameFile file;
    if (!file.resolve(clip, stored)) return -1;
    const int32_t index = file.moduleIndex(stored);
    // Give the system a chance to free memory before a large frame arrives.
    const unsigned long bytes = (unsigned long)(std::max(g.width, 0)) * (unsigned long)(std::max(g.height, 0)) * 4;
    if (AvailableMemoryZT(64) < bytes) FreeMemoryZT(AllocMemoryZT(bytes, 0));
    ZTFormatDesc *module = clip->format;
    // A module with ZTFP_PlacesFrames does the placing and scaling itself from the position and
    // size; otherwise a direct read is possible only for the identity geometry.
    if ((importProperties(module) & ZTFP_PlacesFrames) || isIdentity(clip, bitmap, g)) {
        ZTFramePosition position{g.x, g.y};
        return module->readFrame(clip, bitmap, index, &position, g.width, g.height, clip->streamIndex) ? 1 : 0;
    }
    BitmapHolder frame;
    // The temporary bitmap takes over a high-precision depth, so the module delivers its samples
    // at that depth before scaling.
    if (clip->width <= 0 || clip->height <= 0 ||
        !(frame.bitmap = AllocBitmapZT(clip->width, clip->height, isHighPrecision(bitmap) ? bitmap->depth : 32)))
        return 0;
    ZTFramePosition origin{0, 0};
    if (!module->readFrame(clip, frame.bitmap, index, &origin, clip->width, clip->height, clip->streamIndex))
        return 0;
    scaleInto(frame.bitmap, bitmap, g);
    return 1;
}

}  // namespace

// Returns true without a swap for one-file formats, clips of fewer than two source frames and
// clips without a fileSpec; moduleIndex then passes the index through. After a swap the file holds
// just the wanted frame, so moduleIndex gives 0. Call it once per object, as there is room for one
// saved fileSpec. The index must be valid for seqNumbers.
bool SequenceFrameFile::resolve(ZTClip *clip, int32_t index) {
    if ((importProperties(clip->format) & ZTFP_OneFile) || clip->sourceFrames < 2 || !clip->fileSpec) return true;
    std::string name(clip->fileSpec);
    // The number is written into the name in place, so 16 zero bytes are added to let the name
    // grow.
    name.resize(name.size() + 16, 0);
    long number = clip->seqNumbers ? clip->seqNumbers[index] : index;
    if (!SequenceNumberToNameValidateZT(name.data(), number)) return false;
    char *spec = MakeFileSpecZT(name.c_str());
    if (!spec) return false;
    clip_ = clip;
    saved_ = clip->fileSpec;
    clip->fileSpec = spec;
    swapped_ = true;
    return true;
}

// The object owns the replacement spec and frees it here; the clip's original was only set aside
// and returns unchanged.
SequenceFrameFile::~SequenceFrameFile() {
    if (!swapped_) return;
    FreeFileSpecZT(clip_->fileSpec);
    clip_->fileSpec = saved_;
}

FrameGeometry geometryFromTags(const ZTBitmap *bitmap, TagItem *tags) {
    FrameGeometry g;
    if (TagItem *t = FindTagItem(ZTFR_Position, tags); t && t->data) {
        const auto *p = reinterpret_cast<const ZTFramePosition *>(t->data);
        g.x = p->x;
        g.y = p->y;
    }
    g.width = int32_t(GetTagDataZT(ZTFR_Width, (unsigned long)(bitmap ? bitmap->width : 0), tags));
    g.height = int32_t(GetTagDataZT(ZTFR_Height, (unsigned long)(bitmap ? bitmap->height : 0), tags));
    return g;
}

// A frame into a high-precision bitmap: stored frames only (scratch frames
// hold 8-bit pixels), cleared where nothing is read.
static int readHighPrecision(ZTClip *clip, int32_t index, ZTBitmap *bitmap, const FrameGeometry &g) {
    const ZTRectT<long> covered = coveredRect(g);
    const int32_t limit = clip->runs ? runCoverage(clip) : clip->sourceFrames;
    bool covers = true;
    // The range is tested before the lookup because, without a run list, lookupFrame returns any
    // index unchanged and reports it as found.
    const int32_t frame = index >= 0 && index < limit ? lookupFrame(clip, index, &covers) : 0;
    std::memset(bitmap->pixels + bitmap->firstRowOffset, 0, bitmap->byteSize);
    if (index < 0 || index >= limit || !covers) return 1;  // outside the clip: nothing to show
    // A negative frame is a scratch frame, which cannot fill this bitmap, so the call fails with
    // the bitmap already cleared.
    if (frame < 0 || !clip->format || !clip->format->readFrame) return 0;
    const int read = readStored(clip, frame, bitmap, g);
    if (read <= 0) {
        if (read == 0) files::setError(ZTERR_ModuleFailed);
        std::memset(bitmap->pixels + bitmap->firstRowOffset, 0, bitmap->byteSize);
        return 0;
    }
    clearOutside(bitmap, clippedToBitmap(covered, bitmap));
    return 1;
}

int readFrame(ZTClip *clip, int32_t index, ZTBitmap *bitmap, int mode, const FrameGeometry &g) {
    if (clip && (clip->flags & ZTCF_InIO) && isHighPrecision(bitmap) && bitmap->pixels)
        return readHighPrecision(clip, index, bitmap, g);
    if (!clip || !(clip->flags & ZTCF_InIO) || !bitmap || bitmap->depth != 32 || !bitmap->pixels) return 0;
    const ZTRectT<long> covered = coveredRect(g);
    // Nothing of the frame is visible: it begins at or past the right or bottom edge, or ends at
    // or before the corner. For example, x = 640 with width 640 leaves no column.
    if (-long(g.x) >= bitmap->width || -long(g.y) >= bitmap->height || long(g.width) - g.x <= 0 ||
        long(g.height) - g.y <= 0) {
        FillBitmapZT(bitmap, clip->fillColour);
        return 1;
    }
    const int32_t limit = clip->runs ? runCoverage(clip) : clip->sourceFrames;
    bool covers = true;
    const int32_t frame = index >= 0 && index < limit ? lookupFrame(clip, index, &covers) : 0;
    if (index < 0 || index >= limit || !covers) {
        FillBitmapZT(bitmap, clip->fillColour);
        return 1;
    }
    bool scratch = frame < 0;
    if (scratch) {
        ScratchRead read = readScratch(clip, frame, bitmap, g);
        // A scratch frame that was inserted but never written is a valid blank frame and returns
        // 1; a failed read returns 0. Both show the fill colour.
        if (read != ScratchRead::Read) {
            FillBitmapZT(bitmap, clip->fillColour);
            return read == ScratchRead::NotWritten ? 1 : 0;
        }
    } else {
        if (!clip->format || !clip->format->readFrame) {
            FillBitmapZT(bitmap, clip->fillColour);
            return 0;
        }
        int read = readStored(clip, frame, bitmap, g);
        if (read <= 0) {
            if (read == 0) files::setError(ZTERR_ModuleFailed);
            FillBitmapZT(bitmap, clip->fillColour);
            return 0;
        }
    }
    if (mode & ReadKeepEven)
        keepEvenField(bitmap);
    else if (mode & ReadKeepOdd)
        keepOddField(bitmap);
    else if (mode & ReadSoften)
        softenRows(bitmap);
    // Scratch frames skip this step; only pixels that came from the module are interpreted, and
    // only within the covered rectangle.
    if ((mode & ReadInterpretAlpha) && !scratch) {
        if (!(clip->flags & ZTCF_AlphaSettled)) GuessAlphaZT(clip);
        interpretStoredAlpha(clip, bitmap, clippedToBitmap(covered, bitmap));
    }
    // Comes last so that neither the field filters nor the alpha step can alter the cleared
    // pixels.
    clearOutside(bitmap, clippedToBitmap(covered, bitmap));
    return 1;
}

}  // namespace zt::media
