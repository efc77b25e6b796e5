// Writing frames: AddFrameZT (and PullDownClipZT) and replacing presented
// frames by scratch frames.
#include <algorithm>
#include <cstring>
#include <string>

#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "media/format_lookup.h"
#include "media/frame_runs.h"
#include "media/frame_writer.h"
#include "media/pulldown.h"
#include "media/scratch_folder.h"
#include "zt_files.h"

namespace zt::media {

// The first destination that applies takes the frame: the bitmap in ZTFR_CopyTo, then the callback
// in ZTFR_Writer, then the format module. A copy returns 1, while the other two pass on their own
// result.
int writeVideoFrame(ZTClip *clip, ZTBitmap *bitmap, int32_t index, TagItem *tags) {
    if (TagItem *copy = FindTagItem(ZTFR_CopyTo, tags); copy && copy->data) {
        CopyBitmapZT(bitmap, reinterpret_cast<ZTBitmap *>(copy->data), 0, 0, -1, -1, 0, 0);
        return 1;
    }
    ZTRectT<long> whole{0, 0, bitmap->width, bitmap->height};
    TagItem *regionTag = FindTagItem(ZTFR_Region, tags);
    // Without a region tag this points at the local `whole`, so the receiver must not keep the
    // pointer after the call.
    ZTRectT<long> *region = regionTag && regionTag->data ? reinterpret_cast<ZTRectT<long> *>(regionTag->data) : &whole;
    const unsigned long userValue = GetTagDataZT(ZTFR_UserValue, 0, tags);
    if (TagItem *writer = FindTagItem(ZTFR_Writer, tags); writer && writer->data)
        return reinterpret_cast<ZTFrameWriter>(writer->data)(clip, bitmap, index, region, userValue);

    char *saved = nullptr;
    // One file per frame is used when the format cannot hold several frames in one file, the clip
    // has a fileSpec, and it has at least two frames or asks for it by flag.
    const bool perFrameFiles = !(exportProperties(clip) & ZTFP_OneFile) &&
                               (clip->frameCount >= 2 || (clip->flags & ZTCF_FramePerFile)) && clip->fileSpec;
    if (perFrameFiles) {
        std::string name(std::strlen(clip->fileSpec) + 32, '\0');
        if (!FrameNumberToNameZT(name.data(), index, clip)) return 0;
        char *spec = MakeFileSpecZT(name.c_str());
        if (!spec) return 0;
        // A non-zero ZTFR_UserValue keeps frames that are already on disk: a file with content
        // counts as written, while a missing or empty one is written now.
        if (userValue) {
            ZTFileInfo *existing = FileExistsZT(spec) ? OpenFileZT(spec, ZTFileQuery) : nullptr;
            int64_t length = GetFileLengthZT(existing);
            CloseFileZT(existing);
            if (length > 0) {
                FreeFileSpecZT(spec);
                files::setError(ZTERR_None);
                return 1;  // kept as it is
            }
        }
        // The module sees a clip whose file holds a single frame, hence index 0. The original spec
        // is set aside and comes back after the call, whether or not the write succeeded.
        saved = clip->fileSpec;
        clip->fileSpec = spec;
        index = 0;
    }
    int ok = clip->format->writeFrame(clip, bitmap, index, region);
    if (saved) {
        FreeFileSpecZT(clip->fileSpec);
        clip->fileSpec = saved;
    }
    return ok;
}

// The caller owns the returned bitmap and must free it. A bitmap of the right size but another
// depth also goes through ScaleBitmapZT, since the result has to be 32 bits deep.
ZTBitmap *pictureAtClipSize(const ZTClip *clip, const ZTBitmap *bitmap) {
    if (clip->width <= 0 || clip->height <= 0) return nullptr;
    ZTBitmap *picture = AllocBitmapZT(clip->width, clip->height, 32);
    if (!picture) return nullptr;
    if (bitmap->width == clip->width && bitmap->height == clip->height && bitmap->depth == 32)
        CopyBitmapZT(bitmap, picture, 0, 0, -1, -1, 0, 0);
    else
        ScaleBitmapZT(bitmap, picture, nullptr, nullptr);
    return picture;
}

bool storeScratchFrame(ZTClip *clip, int32_t index, ZTBitmap *picture) {
    int32_t shown = lookupFrame(clip, index);
    // The frame already shows a scratch frame, so its pixels are replaced under the same number
    // and the run list stays as it is.
    if (shown < 0) return writeScratchFrame(clip, shown, picture);
    if (clip->lastTempFrame >= 999999) return false;
    int32_t number = -(clip->lastTempFrame + 1);
    // The pixels are written before the run list refers to them, so a failed write leaves the clip
    // showing its old frame.
    if (!writeScratchFrame(clip, number, picture)) return false;
    // Claimed before the list changes: once written, the number is not reused even if
    // setFrameToScratch fails.
    clip->lastTempFrame = -number;
    if (!setFrameToScratch(clip, index, number)) return false;
    return true;
}

// Parity 0 copies rows 0, 2, ... and parity 1 rows 1, 3, ..., up to the smaller height and row
// length. The bytes are copied without conversion, so both bitmaps need the same pixel layout.
void copyRowsOfParity(const ZTBitmap *from, ZTBitmap *to, int parity) {
    const int rows = std::min(from->height, to->height);
    const size_t bytes = size_t(std::min(from->bytesPerRow, to->bytesPerRow));
    for (int y = parity; y < rows; y += 2)
        std::memcpy(to->pixels + to->firstRowOffset + size_t(y) * size_t(to->bytesPerRow),
                    from->pixels + from->firstRowOffset + size_t(y) * size_t(from->bytesPerRow), bytes);
}

}  // namespace zt::media

using namespace zt::media;

int AddFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *, TagItem *tags) {
    if (!clip || !bitmap || !clip->format || !clip->format->writeFrame || !(exportProperties(clip) & ZTFP_Write))
        return 0;
    if (!(clip->flags & ZTCF_InIO)) return 0;
    zt::files::setError(ZTERR_None);
    if (clip->pulldown) return writeFilmFrame(clip, bitmap, time, tags);
    long step = long(GetTagDataZT(ZTFR_FrameStep, 1, tags));
    if (step == 0) step = 1;
    // The division maps times that advance by several frames to consecutive indices: with a step
    // of 4, frame 24 is written as index 6. A step of 0 was turned into 1 above.
    int32_t index = int32_t(editIndex(clip, time) / step);
    return writeVideoFrame(clip, bitmap, index, tags);
}

int AddFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, AddFrameZT(clip, bitmap, time, duration, zt_tags));
}

int PullDownClipZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, TagItem *tags) {
    return AddFrameZT(clip, bitmap, time, duration, tags);
}

int PullDownClipZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, ZTTagArg tag1,
                   ...) {
    ZT_FORWARD_TAGS(tag1, AddFrameZT(clip, bitmap, time, duration, zt_tags));
}

// Replaces a frame that is already presented; the duration and tags have no effect. Unlike
// AddFrameZT it does not ask for ZTCF_InIO, because the pixels go to a scratch frame and not to
// the module.
int ModifyFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *, TagItem *) {
    if (!clip || !bitmap || bitmap->depth != 32) return 0;
    int32_t index = editIndex(clip, time);
    if (index < 0 || index >= clip->frameCount) return 0;
    if (clip->pulldown) return modifyFilmFrame(clip, bitmap, index);
    ZTBitmap *picture = pictureAtClipSize(clip, bitmap);
    if (!picture) return 0;
    bool ok = storeScratchFrame(clip, index, picture);
    // The picture is a private copy at clip size, freed whether or not it could be stored.
    FreeBitmapZT(picture);
    return ok ? 1 : 0;
}

int ModifyFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration, ZTTagArg tag1,
                  ...) {
    ZT_FORWARD_TAGS(tag1, ModifyFrameZT(clip, bitmap, time, duration, zt_tags));
}
