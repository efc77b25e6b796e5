// Named shared memory: blocks that every process of the same user opening the
// same name maps alike. A block lives while any process keeps it open; the last one to close
// it removes the name.
#ifndef ZT_PLATFORM_SHARED_MEMORY_H
#define ZT_PLATFORM_SHARED_MEMORY_H

#include <cstddef>

namespace zt::platform {

struct SharedBlock;

// Opens the block called name, creating it when no process has it, and maps
// `size` bytes of it read-write at *view. An existing smaller block is grown; an
// existing block keeps its contents, a new one starts zeroed. A null or empty
// name makes an unnamed block no other process can open. Null when the name is
// too long or the block cannot be opened or mapped (size 0 included), and when
// a block of that name exists that another user owns or others may open.
SharedBlock *openSharedBlock(const char *name, size_t size, void **view);

// Unmaps this process's view and closes its handle; null is ignored.
void closeSharedBlock(SharedBlock *block);

}  // namespace zt::platform

#endif
