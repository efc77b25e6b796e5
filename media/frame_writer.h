// Writing one video frame: the module's writer (into the frame's own file for
// a sequence), or the caller's writer or copy target from the tags.
#ifndef ZT_MEDIA_FRAME_WRITER_H
#define ZT_MEDIA_FRAME_WRITER_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// Writes `bitmap` as stored frame `index` by the ZTFR_ tags. Nonzero on success.
int writeVideoFrame(ZTClip *clip, ZTBitmap *bitmap, int32_t index, TagItem *tags);

// Stores a picture of the clip's size as the scratch frame of stored or
// presented frame `index`: rewrites the scratch file it already shows, or
// makes a new one and points the run list at it.
bool storeScratchFrame(ZTClip *clip, int32_t index, ZTBitmap *picture);

// A 32-bit copy of `bitmap` at the clip's size (scaled when the sizes differ);
// null when out of memory.
ZTBitmap *pictureAtClipSize(const ZTClip *clip, const ZTBitmap *bitmap);

// Copies the rows of one parity (0 even, 1 odd) from one bitmap to another of the same size.
void copyRowsOfParity(const ZTBitmap *from, ZTBitmap *to, int parity);

}  // namespace zt::media

#endif
