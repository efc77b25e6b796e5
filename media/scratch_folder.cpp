// The scratch folder: where it is, the names of its files, its raw frames, and
// its removal at clean-up.
#include "media/scratch_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "zt_files.h"

namespace zt::media {

namespace {

constexpr const char *ScratchFolderName = "ZTScratch/";
uint32_t clipCounter = 0;

// The folder that holds "ZTScratch/", ending with "/".
std::string scratchBase() {
    std::string base;
    if (ZTEnv && ZTEnv->scratchFolderBase)
        base = ZTEnv->scratchFolderBase;
    else if (ZTEnv && ZTEnv->homeFolder)
        base = ZTEnv->homeFolder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

}  // namespace

uint32_t nextClipId() { return clipCounter++; }

bool readScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap) {
    char *name = Make_TempName(clip->clipId, number, 0);
    if (!name || !bitmap || bitmap->depth != 32) return false;
    ZTFileInfo *file = OpenFileZT(name, ZTFileRead);
    if (!file) return false;
    bool ok = GetFileLengthZT(file) >= int64_t(bitmap->byteSize) &&
              ReadFileZT(file, bitmap->pixels + bitmap->firstRowOffset, bitmap->byteSize);
    CloseFileZT(file);
    return ok;
}

bool writeScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap) {
    char *name = Make_TempName(clip->clipId, number, 0);
    if (!name || !bitmap) return false;
    ZTFileInfo *file = CreateFileZT(name, ZTFileWrite, 0x20202020, 0x20202020);
    if (!file) return false;
    bool ok = WriteFileZT(file, bitmap->pixels + bitmap->firstRowOffset, bitmap->byteSize);
    CloseFileZT(file);
    if (!ok) DeleteFileZT(name);
    return ok;
}

void deleteScratchFrames(uint32_t clipId, int32_t count) {
    for (int32_t k = 1; k <= count && k <= 999999; ++k)
        if (char *name = Make_TempName(clipId, -k, 0)) DeleteFileZT(name);
}

}  // namespace zt::media

void SetScratchDirZT(const char *spec) {
    if (!ZTEnv) return;
    FreeFileSpecZT(ZTEnv->scratchFolderBase);
    ZTEnv->scratchFolderBase = spec ? MakeFileSpecZT(spec) : nullptr;
}

char *Make_TempName(unsigned long clipId, long number, int audio) {
    if (!ZTEnv || number >= 0 || number < -999999) return nullptr;
    std::string folder = zt::media::scratchBase() + zt::media::ScratchFolderName;
    char name[16];
    long positive = -number;
    std::snprintf(name, sizeof name, "%04lu%04ld.%02ld%c", clipId % 10000, positive / 100, positive % 100,
                  audio ? 'A' : 'V');
    std::string path = folder + name;
    if (path.size() >= sizeof ZTEnv->scratchText2) return nullptr;
    if (!FileExistsZT(folder.data())) CreateDirZT(folder.data());
    std::memcpy(ZTEnv->scratchText2, path.c_str(), path.size() + 1);
    return ZTEnv->scratchText2;
}

namespace zt::media {

void removeScratchFolder() {
    if (!ZTEnv) return;
    std::string folder = zt::media::scratchBase() + zt::media::ScratchFolderName;
    if (FileExistsZT(folder.data())) DeleteDirZT(folder.data());
    FreeFileSpecZT(ZTEnv->scratchFolderBase);
    ZTEnv->scratchFolderBase = nullptr;
}

}  // namespace zt::media
