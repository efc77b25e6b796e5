// Shared inner workings of ZTFileInfo: the descriptor, the two buffer kinds and
// the raw system transfers with their error codes.
#ifndef ZT_FILES_FILE_INFO_H
#define ZT_FILES_FILE_INFO_H

#include <cstddef>

#include "zt_files.h"

namespace zt::files {

inline bool inMemory(const ZTFileInfo *file) { return file->memoryStart != nullptr; }
inline int descriptorOf(const ZTFileInfo *file) { return int(file->handle - 1); }

// Read and query files keep a read buffer; write files a write buffer.
inline bool hasReadBuffer(const ZTFileInfo *file) {
    return file->buffer && (file->permission == ZTFileRead || file->permission == ZTFileQuery);
}
inline bool hasWriteBuffer(const ZTFileInfo *file) {
    return file->buffer && file->permission == ZTFileWrite;
}

// Reads exactly `bytes` from the system: error 12 before, 0 once all arrived.
// *delivered (when given) receives how many did arrive.
bool rawRead(ZTFileInfo *file, void *to, size_t bytes, size_t *delivered = nullptr);
// Writes all `bytes` to the system: error 13 before, 0 after success.
bool rawWrite(ZTFileInfo *file, const void *from, size_t bytes);
// Writes out the bytes waiting in a write buffer; true when there were none.
bool flushWriteBuffer(ZTFileInfo *file);

}  // namespace zt::files

#endif
