// The scratch folder "ZTScratch/" in which replaced and inserted frames live,
// one raw 32-bit pixel block per file (no header), named by clip and number,
// in a subfolder per process.
#ifndef ZT_MEDIA_SCRATCH_FOLDER_H
#define ZT_MEDIA_SCRATCH_FOLDER_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

enum class ScratchRead {
    Read,
    NotWritten,  // made by an insertion and never written: shown in the fill colour
    Failed,      // written once but now missing, short or unreadable (error code set)
};

// Reads scratch frame `number` (negative) of the clip into a 32-bit bitmap of
// the clip's size.
ScratchRead readScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap);
// Writes the bitmap's pixel block as scratch frame `number`, always as a new
// file. False on failure, with the error code set.
bool writeScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap);
// Deletes the scratch files of the clip's scratch frames -1 to -count.
void deleteScratchFrames(uint32_t clipId, int32_t count);
// Deletes this process's scratch folder with everything in it, and "ZTScratch/"
// when no other process uses it, and forgets the scratch folder set by
// SetScratchDirZT.
void removeScratchFolder();
// The next clip id of the process.
uint32_t nextClipId();

}  // namespace zt::media

#endif
