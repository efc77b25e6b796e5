// The scratch folder: where it is, the names of its files, its raw frames, and
// its removal at clean-up.
//
// "ZTScratch/" may sit in a folder other users can write to, and a process may
// run with more rights than the folder's owner. So the folder and each
// process's own subfolder in it are private to the user, an existing one
// is used only when it is the user's and nobody else can write to it, and
// scratch files are always made new, never through a link. Each process keeps
// its frames in "ZTScratch/<process id>/", so instances of one program (whose
// clip ids restart at 0) never meet, and the subfolders of processes that ended
// without cleaning up are removed when the next process starts using the folder.
#include "media/scratch_folder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "files/system_errors.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "zt_files.h"

namespace zt::media {

namespace {

constexpr const char *ScratchFolderName = "ZTScratch/";
uint32_t clipCounter = 0;
// The process folders made ready by this process (one per scratch base used).
std::vector<std::string> preparedFolders;
// Scratch frames this process wrote, by clip id and number: a missing file of
// one of them is a lost frame, not one that was never written.
std::set<uint64_t> writtenFrames;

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

std::string topFolder() { return scratchBase() + ScratchFolderName; }

std::string processFolder() { return topFolder() + std::to_string(platform::currentProcessId()) + "/"; }

uint64_t frameKey(uint32_t clipId, int32_t number) { return (uint64_t(clipId) << 32) | uint32_t(-number); }

bool wasWritten(uint32_t clipId, int32_t number) { return writtenFrames.count(frameKey(clipId, number)) != 0; }

// A process id as a folder name: digits only.
long processOfFolder(const std::string &name) {
    if (name.empty() || name.size() > 9) return 0;
    for (char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::stol(name);
}

void removeStaleFolders(const std::string &top, long self) {
    std::vector<platform::FolderEntry> entries;
    if (platform::listFolder(top.c_str(), false, &entries) != 0) return;
    for (const platform::FolderEntry &entry : entries) {
        long owner = processOfFolder(entry.name);
        if (!entry.isFolder || entry.isLink || owner == 0 || owner == self || platform::processExists(owner))
            continue;
        std::string stale = top + entry.name + "/";
        DeleteDirZT(stale.data());
    }
}

// Makes "ZTScratch/<process id>/" ready: private, empty when this process first
// uses it, the leftovers of ended processes gone. False (with the error code set)
// when the scratch folder cannot be used safely.
bool prepareProcessFolder(const std::string &mine) {
    for (const std::string &ready : preparedFolders)
        if (ready == mine) return true;
    const std::string top = topFolder();
    int error = platform::makePrivateFolder(top.c_str());
    if (error == 0) {
        const long self = platform::currentProcessId();
        removeStaleFolders(top, self);
        // A folder of our id already there was left by an ended process that had it.
        if (FileExistsZT(mine.c_str())) DeleteDirZT(mine.c_str());
        error = platform::makePrivateFolder(mine.c_str());
    }
    if (error != 0) {
        files::setError(error == EPERM ? ZTERR_AccessDenied : files::translateSystemError(error));
        return false;
    }
    try {
        preparedFolders.push_back(mine);
    } catch (const std::bad_alloc &) {
        // Still usable; it is only left behind at clean-up, for the next start to remove.
    }
    return true;
}

}  // namespace

// Make_TempName's work; may throw std::bad_alloc.
char *tempName(unsigned long clipId, long number, int audio);

uint32_t nextClipId() { return clipCounter++; }

ScratchRead readScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap) {
    if (!bitmap || bitmap->depth != 32) return ScratchRead::Failed;
    char *name = Make_TempName(clip->clipId, number, 0);
    if (!name) return ScratchRead::Failed;
    const bool written = wasWritten(clip->clipId, number);
    if (!written && !FileExistsZT(name)) return ScratchRead::NotWritten;
    ZTFileInfo *file = OpenFileZT(name, ZTFileRead);
    if (!file) return ScratchRead::Failed;  // the open set the error code
    bool ok = GetFileLengthZT(file) >= int64_t(bitmap->byteSize) &&
              ReadFileZT(file, bitmap->pixels + bitmap->firstRowOffset, bitmap->byteSize);
    CloseFileZT(file);
    if (!ok) files::setError(ZTERR_ReadFault);
    return ok ? ScratchRead::Read : ScratchRead::Failed;
}

bool writeScratchFrame(ZTClip *clip, int32_t number, ZTBitmap *bitmap) {
    if (!bitmap) return false;
    char *name = Make_TempName(clip->clipId, number, 0);
    if (!name) return false;
    char path[sizeof ZTEnv->scratchText2];
    std::memcpy(path, name, std::strlen(name) + 1);
    // A frame of ours is rewritten as a new file; any other file of that name is not ours to replace.
    if (wasWritten(clip->clipId, number)) platform::removeFile(path);
    int fd = -1;
    if (int error = platform::createNewFile(path, &fd)) {
        uint32_t code = error == EEXIST ? 0 : files::translateSystemError(error);
        files::setError(code ? code : ZTERR_CreateFailed);
        return false;
    }
    int error = platform::writeFile(fd, bitmap->pixels + bitmap->firstRowOffset, bitmap->byteSize);
    platform::closeFile(fd);
    if (error == 0) {
        try {
            writtenFrames.insert(frameKey(clip->clipId, number));
        } catch (const std::bad_alloc &) {
            error = ENOMEM;
        }
    }
    if (error != 0) {
        platform::removeFile(path);
        files::setError(error == ENOMEM ? ZTERR_General : error == ENOSPC ? ZTERR_DiskFull : ZTERR_WriteFault);
        return false;
    }
    return true;
}

void deleteScratchFrames(uint32_t clipId, int32_t count) {
    for (int32_t k = 1; k <= count && k <= 999999; ++k) {
        writtenFrames.erase(frameKey(clipId, -k));
        if (char *name = Make_TempName(clipId, -k, 0)) platform::removeFile(name);
    }
}

}  // namespace zt::media

void SetScratchDirZT(const char *spec) {
    if (!ZTEnv) return;
    FreeFileSpecZT(ZTEnv->scratchFolderBase);
    ZTEnv->scratchFolderBase = spec ? MakeFileSpecZT(spec) : nullptr;
}

char *Make_TempName(unsigned long clipId, long number, int audio) {
    if (!ZTEnv || number >= 0 || number < -999999) return nullptr;
    try {
        return zt::media::tempName(clipId, number, audio);
    } catch (const std::bad_alloc &) {
        zt::files::setError(ZTERR_General);
        return nullptr;
    }
}

namespace zt::media {

char *tempName(unsigned long clipId, long number, int audio) {
    if (number >= 0 || number < -999999) return nullptr;
    std::string folder = processFolder();
    char name[16];
    long positive = -number;
    std::snprintf(name, sizeof name, "%04lu%04ld.%02ld%c", clipId % 10000, positive / 100, positive % 100,
                  audio ? 'A' : 'V');
    std::string path = folder + name;
    if (path.size() >= sizeof ZTEnv->scratchText2) return nullptr;
    if (!prepareProcessFolder(folder)) return nullptr;
    std::memcpy(ZTEnv->scratchText2, path.c_str(), path.size() + 1);
    return ZTEnv->scratchText2;
}

void removeScratchFolder() {
    if (!ZTEnv) return;
    for (std::string &folder : preparedFolders) {
        DeleteDirZT(folder.data());
        // "ZTScratch/" itself goes when no other process still uses it.
        folder.resize(folder.find_last_of('/', folder.size() - 2) + 1);
        platform::removeFolder(folder.c_str());
    }
    preparedFolders.clear();
    writtenFrames.clear();
    FreeFileSpecZT(ZTEnv->scratchFolderBase);
    ZTEnv->scratchFolderBase = nullptr;
}

}  // namespace zt::media
