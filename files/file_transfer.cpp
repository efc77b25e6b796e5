// Reading and writing bytes: the read and write buffers, unbuffered files and
// files in memory. A read either delivers every byte asked for or fails.
#include <cstring>

#include "files/file_info.h"
#include "files/system_errors.h"
#include "platform/platform.h"

namespace zt::files {

// The fault is set in advance because a short read brings no system error of its own. The count
// goes to "delivered" on failure too, which bufferedRead needs for a file that ends inside the
// buffer.
bool rawRead(ZTFileInfo *file, void *to, size_t bytes, size_t *delivered) {
    setError(ZTERR_ReadFault);
    size_t got = 0;
    int error = platform::readFile(descriptorOf(file), to, bytes, &got);
    if (delivered) *delivered = got;
    if (error) {
        setSystemError(error);
        return false;
    }
    if (got < bytes) return false;  // the file ended first: the read fault stands
    setError(ZTERR_None);
    return true;
}

bool rawWrite(ZTFileInfo *file, const void *from, size_t bytes) {
    setError(ZTERR_WriteFault);
    if (int error = platform::writeFile(descriptorOf(file), from, bytes)) {
        setSystemError(error);
        return false;
    }
    setError(ZTERR_None);
    return true;
}

bool flushWriteBuffer(ZTFileInfo *file) {
    // The bytes between buffer and current are the ones waiting to be written; when there are
    // none, no write is made.
    if (!hasWriteBuffer(file) || file->current == file->buffer) return true;
    if (!rawWrite(file, file->buffer, size_t(file->current - file->buffer))) return false;
    // Reset only after the write succeeded, so a failure keeps the waiting bytes.
    file->current = file->buffer;
    return true;
}

}  // namespace zt::files

namespace {

using namespace zt::files;

// A failed read leaves the logical position where it was, so nothing is lost.
int bufferedRead(ZTFileInfo *file, uint8_t *to, size_t bytes) {
    // Here current is the next byte to hand out and limit the end of the valid bytes; when they
    // are equal the buffer is empty.
    if (file->current == file->limit) {  // used up: refill
        size_t got = 0;
        bool whole = rawRead(file, file->buffer, file->bufferSize, &got);
        file->current = file->buffer;
        file->limit = file->buffer + got;
        if (got == 0) return 0;
        if (!whole) setError(ZTERR_None);  // the file ended inside the buffer: not a fault yet
    }
    size_t available = size_t(file->limit - file->current);
    if (bytes <= available) {
        std::memcpy(to, file->current, bytes);
        file->current += bytes;
        // Both pointers go back to the start, which marks the buffer empty for the next call.
        if (file->current == file->limit) file->current = file->limit = file->buffer;
        return 1;
    }
    // This measures how far the buffer was filled, not what is left in it. With 100 bytes filled
    // out of 4096, a request for 200 fails here and current stays put.
    if (size_t(file->limit - file->buffer) < file->bufferSize) {
        // The buffer holds the end of the file: the request cannot be met.
        setError(ZTERR_ReadFault);
        return 0;
    }
    // The system position is already past the buffered bytes. If it is 4096 with 96 bytes unread
    // and the read of the rest fails, seeking to 4096 - 96 = 4000 makes the next refill deliver
    // those 96 again.
    int64_t systemPosition = 0;
    if (int error = zt::platform::filePosition(descriptorOf(file), &systemPosition)) {
        setSystemError(error);
        return 0;
    }
    std::memcpy(to, file->current, available);
    file->current = file->limit = file->buffer;
    // The rest goes straight to the caller, past the emptied buffer.
    if (rawRead(file, to + available, bytes - available)) return 1;
    // Kept across the seek, so that the caller sees the error of the read.
    uint32_t code = ZTEnv ? ZTEnv->errorCode : 0;
    zt::platform::seekFile(descriptorOf(file), systemPosition - int64_t(available));
    setError(code);
    return 0;
}

int bufferedWrite(ZTFileInfo *file, const uint8_t *from, size_t bytes) {
    // The test is ">=", so a buffer filled exactly is written at once and some room remains on
    // success. With 4000 of 4096 bytes used, writing 5000 takes 96, then a full 4096, and leaves
    // 808 in the buffer.
    while (bytes >= size_t(file->limit - file->current)) {
        size_t room = size_t(file->limit - file->current);
        std::memcpy(file->current, from, room);
        file->current += room;
        from += room;
        bytes -= room;
        if (!rawWrite(file, file->buffer, file->bufferSize)) return 0;
        file->current = file->buffer;
    }
    std::memcpy(file->current, from, bytes);
    file->current += bytes;
    return 1;
}

}  // namespace

int ReadFileZT(ZTFileInfo *file, void *to, unsigned long bytes) {
    if (!file || (!to && bytes)) return 0;
    if (bytes == 0) return 1;
    auto *target = static_cast<uint8_t *>(to);
    if (inMemory(file)) {
        // Compared with the bytes remaining before anything is copied, so a request that is too
        // large moves neither data nor position.
        if (bytes > size_t(file->memoryEnd - file->memoryPosition)) return 0;
        std::memcpy(target, file->memoryPosition, bytes);
        file->memoryPosition += bytes;
        return 1;
    }
    if (hasReadBuffer(file)) return bufferedRead(file, target, bytes);
    // Waiting writes have to reach the file first, or the read would start before the place where
    // they belong.
    if (!flushWriteBuffer(file)) return 0;
    int64_t position = 0;
    bool known = zt::platform::filePosition(descriptorOf(file), &position) == 0;
    if (rawRead(file, target, bytes)) return 1;
    // Where the position could not be obtained there is nothing to seek back to.
    if (known) {
        uint32_t code = ZTEnv ? ZTEnv->errorCode : 0;
        zt::platform::seekFile(descriptorOf(file), position);
        setError(code);
    }
    return 0;
}

int WriteFileZT(ZTFileInfo *file, const void *from, unsigned long bytes) {
    if (!file || (!from && bytes)) return 0;
    if (bytes == 0) return 1;
    auto *source = static_cast<const uint8_t *>(from);
    if (inMemory(file)) {
        if (bytes > size_t(file->memoryEnd - file->memoryPosition)) return 0;
        std::memcpy(file->memoryPosition, source, bytes);
        file->memoryPosition += bytes;
        return 1;
    }
    // With a buffer, success may only mean that the bytes are waiting; they reach the file when it
    // fills or flushWriteBuffer runs.
    if (hasWriteBuffer(file)) return bufferedWrite(file, source, bytes);
    return rawWrite(file, source, bytes) ? 1 : 0;
}
