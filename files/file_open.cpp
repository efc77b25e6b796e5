// Opening and closing disk files, folders and files in memory.
#include <cstring>

#include "files/file_info.h"
#include "files/system_errors.h"
#include "platform/platform.h"

namespace {

using zt::platform::FileAccess;

// Raw access-mask bits accepted for permissions outside the enumeration.
constexpr uint32_t AccessRead = 0x80000000u;
constexpr uint32_t AccessWrite = 0x40000000u;
// Counts as both read and write in accessFor.
constexpr uint32_t AccessAll = 0x10000000u;

FileAccess accessFor(ZTFilePermission permission) {
    switch (permission) {
    case ZTFileRead: return FileAccess::Read;
    case ZTFileWrite: return FileAccess::Write;
    case ZTFileReadWrite: return FileAccess::ReadWrite;
    case ZTFileQuery: return FileAccess::Attributes;
    default: break;
    }
    // Other values are taken as a bit mask. A mask with none of the three bits opens the file for
    // its attributes only.
    bool read = permission & (AccessRead | AccessAll);
    bool write = permission & (AccessWrite | AccessAll);
    if (read && write) return FileAccess::ReadWrite;
    if (write) return FileAccess::Write;
    return read ? FileAccess::Read : FileAccess::Attributes;
}

uint32_t bufferSizeFor(ZTFilePermission permission) {
    switch (permission) {
    case ZTFileRead: return ZTFileReadBufferSize;
    case ZTFileWrite:
    case ZTFileQuery: return ZTFileWriteBufferSize;
    // Size 0 means no buffer at all, which is what read-write files and raw masks get.
    default: return 0;
    }
}

// Allocates the record and its buffer, then opens the system file.
ZTFileInfo *openDisk(const char *name, ZTFilePermission permission, FileAccess access, bool create) {
    // Clearing matters: a null memoryStart is what marks the record as a disk file, and a null
    // buffer as unbuffered.
    auto *file = static_cast<ZTFileInfo *>(AllocMemoryZT(sizeof(ZTFileInfo), ZTMEM_Clear));
    if (!file) {
        zt::files::setError(ZTERR_General);
        return nullptr;
    }
    file->permission = permission;
    if (uint32_t size = access == FileAccess::Folder ? 0 : bufferSizeFor(permission)) {
        file->buffer = static_cast<uint8_t *>(AllocMemoryZT(size, 0));
        if (!file->buffer) {
            FreeMemoryZT(file);
            zt::files::setError(ZTERR_General);
            return nullptr;
        }
        file->bufferSize = size;
        // Equal pointers mean an empty read buffer. For a write buffer, limit instead marks the
        // end of the space, and current advances as bytes wait to be written.
        file->current = file->limit = file->buffer;
        if (permission == ZTFileWrite) file->limit = file->buffer + size;
    }
    int fd = -1;
    // The system file is opened last, so the failures above have no descriptor to close.
    if (int error = zt::platform::openFile(name, access, create, &fd)) {
        zt::files::setSystemError(error);
        FreeMemoryZT(file->buffer);
        FreeMemoryZT(file);
        return nullptr;
    }
    file->handle = zt::files::handleOf(fd);
    return file;
}

}  // namespace

ZTFileInfo *CreateFileZT(const char *name, ZTFilePermission permission, unsigned long, unsigned long) {
    // The error is set in advance, so a null name reports it too; openDisk replaces it when it
    // knows a more exact cause, and success clears it.
    zt::files::setError(ZTERR_CreateFailed);
    if (!name) return nullptr;
    ZTFileInfo *file = openDisk(name, permission, accessFor(permission), true);
    if (file) zt::files::setError(ZTERR_None);
    return file;
}

ZTFileInfo *OpenFileZT(const char *name, ZTFilePermission permission) {
    zt::files::setError(ZTERR_NotFound);
    if (!name) return nullptr;
    ZTFileInfo *file = openDisk(name, permission, accessFor(permission), false);
    if (file) zt::files::setError(ZTERR_None);
    return file;
}

ZTFileInfo *OpenFolderZT(const char *name) {
    zt::files::setError(ZTERR_NotFound);
    if (!name) return nullptr;
    // The folder access is passed directly; the read-write permission only fills the record and
    // asks for no buffer.
    ZTFileInfo *file = openDisk(name, ZTFileReadWrite, FileAccess::Folder, false);
    if (file) zt::files::setError(ZTERR_None);
    return file;
}

ZTFileInfo *OpenFileinMemoryZT(unsigned char *data, long length, ZTFilePermission permission) {
    // Null data must be refused, since a null memoryStart would make the record look like a disk
    // file. An empty block is allowed.
    if (!data || length < 0) return nullptr;
    auto *file = static_cast<ZTFileInfo *>(AllocMemoryZT(sizeof(ZTFileInfo), ZTMEM_Clear));
    if (!file) {
        zt::files::setError(ZTERR_General);
        return nullptr;
    }
    file->permission = permission;
    // The caller's block is used in place, not copied. It must stay valid while the file is open,
    // and CloseFileZT does not free it.
    file->memoryStart = file->memoryPosition = data;
    file->memoryEnd = data + length;
    return file;
}

void CloseFileZT(ZTFileInfo *file) {
    if (!file) return;
    if (!zt::files::inMemory(file)) {
        // Waiting bytes must go out while the descriptor is still open and before the buffer is
        // freed.
        zt::files::flushWriteBuffer(file);
        if (file->handle) zt::platform::closeFile(zt::files::descriptorOf(file));
    }
    FreeMemoryZT(file->buffer);
    FreeMemoryZT(file);
}
