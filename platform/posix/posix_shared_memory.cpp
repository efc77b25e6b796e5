// Named shared memory over POSIX shm_open and mmap.
//
// POSIX names outlive their users, while a block must disappear when the last
// process closes it. Every holder keeps a shared flock on its descriptor; a
// closer that can take the lock exclusively is the last one and removes the name.
// An opener that raced with such a removal notices that the name no longer
// leads to the block it locked and starts again.
//
// Object names are public to every user of the machine. Ours carry the user id,
// and a block that already exists is used only when this user owns it and no one
// else may open it; otherwise another user could read or change the pixels, or
// shrink the block under our mapping.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

#include "platform/shared_memory.h"

namespace zt::platform {

struct SharedBlock {
    int fd = -1;  // -1 for an unnamed block
    void *view = nullptr;
    size_t size = 0;
    std::string objectName;
};

namespace {

constexpr int OpenAttempts = 8;

// The library's own namespace of objects, one per user; '/' and '%' are escaped
// so that every caller's name maps to one valid object name and distinct names
// stay distinct.
bool objectNameFor(const char *name, std::string &out) {
    out = "/ztlib." + std::to_string(geteuid()) + ".";
    for (const char *p = name; *p; ++p) {
        if (*p == '/')
            out += "%2F";
        else if (*p == '%')
            out += "%25";
        else
            out += *p;
    }
    return out.size() - 1 <= NAME_MAX;
}

bool lockRetrying(int fd, int operation) {
    while (flock(fd, operation) != 0)
        if (errno != EINTR) return false;
    return true;
}

// True when the name still leads to the object behind fd.
bool nameLeadsTo(const std::string &objectName, int fd) {
    struct stat held {}, named {};
    if (fstat(fd, &held) != 0) return false;
    int other = shm_open(objectName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (other < 0) return false;
    bool same = fstat(other, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    close(other);
    return same;
}

// A block this user owns and nobody else can open.
bool trustworthy(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Opens and share-locks the named object, making sure the name was not removed meanwhile.
int openLocked(const std::string &objectName) {
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0 && errno == ENOENT) continue;  // removed meanwhile: create it afresh
            if (fd >= 0 && !trustworthy(fd)) {
                close(fd);
                return -1;
            }
        }
        if (fd < 0) return -1;
        if (lockRetrying(fd, LOCK_SH) && nameLeadsTo(objectName, fd)) return fd;
        close(fd);
    }
    return -1;
}

// True when the object holds at least size bytes, so every mapped page is backed.
bool holds(int fd, size_t size) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_size >= 0 && uint64_t(st.st_size) >= uint64_t(size);
}

// Grows the object to at least size bytes; never shrinks it under another process.
bool ensureSize(int fd, size_t size) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if (size_t(st.st_size) >= size) return true;
    int rc = posix_fallocate(fd, 0, off_t(size));
    if (rc == 0) return true;
    if (rc != EOPNOTSUPP && rc != EINVAL) return false;
    return ftruncate(fd, off_t(size)) == 0;
}

}  // namespace

SharedBlock *openSharedBlock(const char *name, size_t size, void **view) {
    *view = nullptr;
    if (size == 0) return nullptr;
    auto *block = new (std::nothrow) SharedBlock;
    if (!block) return nullptr;
    block->size = size;

    if (!name || !*name) {
        block->view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (block->view == MAP_FAILED) {
            delete block;
            return nullptr;
        }
        *view = block->view;
        return block;
    }

    if (!objectNameFor(name, block->objectName)) {
        delete block;
        return nullptr;
    }
    block->fd = openLocked(block->objectName);
    if (block->fd < 0) {
        delete block;
        return nullptr;
    }
    void *mapped = MAP_FAILED;
    if (ensureSize(block->fd, size) && holds(block->fd, size))
        mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, block->fd, 0);
    if (mapped == MAP_FAILED) {
        closeSharedBlock(block);
        return nullptr;
    }
    block->view = mapped;
    *view = mapped;
    return block;
}

void closeSharedBlock(SharedBlock *block) {
    if (!block) return;
    if (block->view) munmap(block->view, block->size);
    if (block->fd >= 0) {
        // The last holder removes the name, unless it already leads to a newer block.
        if (flock(block->fd, LOCK_EX | LOCK_NB) == 0 && nameLeadsTo(block->objectName, block->fd))
            shm_unlink(block->objectName.c_str());
        close(block->fd);
    }
    delete block;
}

}  // namespace zt::platform
