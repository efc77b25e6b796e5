// The scratch folder "ZTScratch/" in which replaced and inserted frames live,
// one raw 32-bit pixel block per file (no header), named by clip and number.
#ifndef ZT_MEDIA_SCRATCH_FOLDER_H
#define ZT_MEDIA_SCRATCH_FOLDER_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// Reads scratch frame `number` (negative) of the clip into a 32-bit bitmap of
// the clip's size. False when the file is missing, short or unreadable.
bool readScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap);
// Writes the bitmap's pixel block as scratch frame `number`. False on failure.
bool writeScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap);
// Deletes the scratch files of the clip's scratch frames -1 to -count.
void deleteScratchFrames(uint32_t clipId, int32_t count);
// Deletes the "ZTScratch/" folder with everything in it and forgets the
// scratch folder set by SetScratchDirZT.
void removeScratchFolder();
// The next clip id of the process.
uint32_t nextClipId();

}  // namespace zt::media

#endif
