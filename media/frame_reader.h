// The frame reader: one presented frame of a clip, through the run list, the
// sequence's files and the module, placed and scaled into a bitmap.
#ifndef ZT_MEDIA_FRAME_READER_H
#define ZT_MEDIA_FRAME_READER_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// Mode bits of the frame reader; of 1, 2 and 4 only the first set one applies.
enum : int {
    ReadKeepEven = 1,       // keep rows 0, 2, ...; rebuild the others
    ReadKeepOdd = 2,        // keep rows 1, 3, ...; rebuild the others
    ReadSoften = 4,         // vertical 1-2-1 softening
    ReadInterpretAlpha = 8, // apply the clip's alpha interpretation
};

// Where the scaled frame lands: its point (x, y) goes to the bitmap's corner
// and the whole frame is width x height pixels large.
struct FrameGeometry {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
};

// Reads presented frame `index`. 1 on success and for frames outside the clip
// or the bitmap or scratch frames not yet written (filled with the fill colour);
// 0 outside a transfer bracket, without a module or file (filled), or with
// error 17 when the module failed (filled).
int readFrame(ZTClip *clip, int32_t index, ZTBitmap *bitmap, int mode, const FrameGeometry &geometry);

// Bitmaps of depth 64 and 128. The reader hands them to the module as they
// are (the module stores its samples in them or fails) and applies no alpha
// interpretation or field filter; what the frame does not cover is cleared.
inline bool isHighPrecision(const ZTBitmap *bitmap) {
    return bitmap && (bitmap->depth == 64 || bitmap->depth == 128);
}

// The geometry of the ZTFR_ tags, defaulting to the whole bitmap.
FrameGeometry geometryFromTags(const ZTBitmap *bitmap, TagItem *tags);

// Points the clip's fileSpec at the file of one frame of a sequence for the
// length of a module call, and back.
class SequenceFrameFile {
public:
    // False when the clip is a sequence and the frame's file does not exist.
    bool resolve(ZTClip *clip, int32_t index);
    // The frame index to hand the module.
    int32_t moduleIndex(int32_t index) const { return swapped_ ? 0 : index; }
    ~SequenceFrameFile();

private:
    ZTClip *clip_ = nullptr;
    char *saved_ = nullptr;
    bool swapped_ = false;
};

}  // namespace zt::media

#endif
