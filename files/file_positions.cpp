// Seeking, lengths and modification dates.
#include <algorithm>
#include <cstring>

#include "files/file_info.h"
#include "files/system_errors.h"
#include "platform/platform.h"

namespace {

using namespace zt::files;

// Moves and reports positions for both kinds of file: in memory by clamping a pointer, on disk by
// combining the system position with what the buffer holds. Seeks return the position before the
// move, not the new one. On disk the buffer is emptied before the system position changes, because
// its contents belong to the old place.
unsigned long seekMemory(ZTFileInfo *file, long offset, unsigned short origin) {
    uint8_t *start = file->memoryStart, *end = file->memoryEnd;
    unsigned long old = static_cast<unsigned long>(file->memoryPosition - start);
    // Offsets are applied as integers so that a wild offset cannot form a wild pointer.
    int64_t length = end - start;
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(old) + offset; break;
    case 2: target = length + offset - 1; break;
    default: return old;
    }
    target = std::clamp<int64_t>(target, 0, length);
    file->memoryPosition = start + target;
    return old;
}

// Appends zero bytes until the file is `target` bytes long.
void extendWithZeros(ZTFileInfo *file, int64_t length, int64_t target) {
    static const uint8_t zeros[4096] = {};
    if (zt::platform::seekFile(descriptorOf(file), length) != 0) return;
    while (length < target) {
        // A gap of 10000 bytes is written as 4096, 4096 and 1808.
        size_t piece = size_t(std::min<int64_t>(target - length, sizeof zeros));
        if (!rawWrite(file, zeros, piece)) return;
        length += int64_t(piece);
    }
}

}  // namespace

unsigned long SeekFileZT(ZTFileInfo *file, long offset, unsigned short origin) {
    if (!file) return 0;
    if (inMemory(file)) return seekMemory(file, offset, origin);
    int fd = descriptorOf(file);
    // The system position is not the caller's. After reading ahead to 4096 with 96 bytes unused,
    // the caller stands at 4000; with 96 bytes waiting to be written, at 4192.
    int64_t position = 0;
    if (int error = zt::platform::filePosition(fd, &position)) {
        setSystemError(error);
        return 0;
    }
    if (hasReadBuffer(file))
        position -= file->limit - file->current;
    else if (hasWriteBuffer(file))
        position += file->current - file->buffer;
    unsigned long logical = static_cast<unsigned long>(position);
    // A mere query returns here, keeping the buffer intact.
    if (origin == 1 && offset == 0) return logical;

    if (hasReadBuffer(file))
        file->current = file->limit = file->buffer;
    else
        flushWriteBuffer(file);
    // Dropping read-ahead leaves the system position too far on. Setting it to the logical one
    // keeps the place right even when an early return below makes no move.
    zt::platform::seekFile(fd, position);

    int64_t length = 0;
    zt::platform::fileLength(fd, &length);
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = position + offset; break;
    case 2: target = length + offset; break;
    default: return logical;
    }
    if (target < 0) return logical;  // before the start: stay
    bool writable = file->permission != ZTFileRead && file->permission != ZTFileQuery;
    // Growing the file needs write access; files opened for reading or querying just move past the
    // end.
    if (writable && target > length) extendWithZeros(file, length, target);
    zt::platform::seekFile(fd, target);
    return logical;
}

int64_t GetFileLengthZT(ZTFileInfo *file) {
    if (!file) return 0;
    if (inMemory(file)) return file->memoryEnd - file->memoryStart;
    int fd = descriptorOf(file);
    int64_t length = 0;
    if (int error = zt::platform::fileLength(fd, &length)) {
        setSystemError(error);
        return 0;
    }
    // Waiting bytes may already reach past the end on disk. With 100 bytes on disk and 10 waiting
    // at position 95 the length is 105; at position 40 it stays 100.
    if (hasWriteBuffer(file)) {
        int64_t position = 0;
        if (zt::platform::filePosition(fd, &position) == 0)
            length = std::max(length, position + (file->current - file->buffer));
    }
    return length;
}

long GetFileModificationDateZT(ZTFileInfo *file) {
    if (!file || inMemory(file)) return 0;
    int64_t seconds = 0;
    if (zt::platform::fileModificationTime(descriptorOf(file), &seconds) != 0) return 0;
    // Keeps the low 32 bits as a signed number, so the result has the same range whatever the
    // width of long.
    return long(int32_t(uint32_t(uint64_t(seconds))));
}
