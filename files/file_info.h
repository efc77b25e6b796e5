// Shared inner workings of ZTFileInfo: the descriptor, the two buffer kinds and
// the raw system transfers with their error codes.
#ifndef ZT_FILES_FILE_INFO_H
#define ZT_FILES_FILE_INFO_H

#include <cstddef>

#include "zt_files.h"

namespace zt::files {

inline bool inMemory(const ZTFileInfo *file) { return file->memoryStart != nullptr; }
// The handle holds descriptor + 1, so that descriptor 0 is not mistaken for
// the null handle of a file in memory.
inline int descriptorOf(const ZTFileInfo *file) { return int(reinterpret_cast<intptr_t>(file->handle) - 1); }
inline ZTHandle handleOf(int descriptor) { return reinterpret_cast<ZTHandle>(intptr_t(descriptor) + 1); }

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
