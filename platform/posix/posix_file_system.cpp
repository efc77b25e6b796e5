// The file system contract over POSIX descriptors and directory streams.
// Windows sharing modes have no counterpart here: files are not locked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zt::platform {

namespace {

// Sub-second digits are dropped, so two changes within one second give equal times.
int64_t seconds(const struct stat &st) { return int64_t(st.st_mtim.tv_sec); }

// The caller passes isLink separately because st may describe the link's target, where S_ISLNK is
// no longer true.
void fill(PathInfo *info, const struct stat &st, bool isLink) {
    info->isFolder = S_ISDIR(st.st_mode);
    info->isLink = isLink;
    info->size = int64_t(st.st_size);
    info->modified = seconds(st);
    info->device = uint64_t(st.st_dev);
    info->inode = uint64_t(st.st_ino);
    info->isRegular = S_ISREG(st.st_mode);
}

}  // namespace

// On success the caller owns the descriptor and must hand it to closeFile; on failure *descriptor
// is left as it was.
int openFile(const char *path, FileAccess access, bool create, int *descriptor) {
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
    // O_PATH needs no read permission on the file itself, but it ignores O_CREAT, so creating
    // falls back to O_RDONLY.
    case FileAccess::Attributes: flags |= create ? O_RDONLY : O_PATH; break;
    case FileAccess::Folder: flags |= O_RDONLY | O_DIRECTORY; break;
    }
    if (create) flags |= O_CREAT | O_TRUNC;
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // Opening a folder read-only succeeds on POSIX, so folders are turned away here unless the
    // caller asked for one.
    if (access != FileAccess::Folder) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return EISDIR;
        }
    }
    *descriptor = fd;
    return 0;
}

void closeFile(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

// Loops because read may return less than asked. Success with *delivered below bytes means the end
// of the file came first; on an error *delivered still counts what arrived before it.
int readFile(int descriptor, void *to, size_t bytes, size_t *delivered) {
    auto *at = static_cast<char *>(to);
    size_t done = 0;
    while (done < bytes) {
        ssize_t got = ::read(descriptor, at + done, std::min<size_t>(bytes - done, SSIZE_MAX));
        if (got < 0) {
            if (errno == EINTR) continue;
            *delivered = done;
            return errno;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    *delivered = done;
    return 0;
}

int writeFile(int descriptor, const void *from, size_t bytes) {
    auto *at = static_cast<const char *>(from);
    while (bytes) {
        ssize_t put = ::write(descriptor, at, std::min<size_t>(bytes, SSIZE_MAX));
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A zero-length write makes no progress, so it ends the loop as a full disk instead of
        // spinning.
        if (put == 0) return ENOSPC;
        at += put;
        bytes -= size_t(put);
    }
    return 0;
}

int seekFile(int descriptor, int64_t position) {
    if (position < 0) return EINVAL;
    return ::lseek(descriptor, off_t(position), SEEK_SET) < 0 ? errno : 0;
}

int filePosition(int descriptor, int64_t *position) {
    off_t at = ::lseek(descriptor, 0, SEEK_CUR);
    if (at < 0) return errno;
    *position = int64_t(at);
    return 0;
}

int fileLength(int descriptor, int64_t *length) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return errno;
    *length = int64_t(st.st_size);
    return 0;
}

int fileModificationTime(int descriptor, int64_t *secondsOut) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return errno;
    *secondsOut = seconds(st);
    return 0;
}

// isLink tells about the path itself even when the rest describes the target: a followed link to a
// folder has both isLink and isFolder set. A dangling link fails if followed and succeeds if not.
int pathInfo(const char *path, bool followLinks, PathInfo *info) {
    struct stat st;
    if (::lstat(path, &st) != 0) return errno;
    bool isLink = S_ISLNK(st.st_mode);
    if (isLink && followLinks && ::stat(path, &st) != 0) return errno;
    fill(info, st, isLink);
    return 0;
}

int removeFile(const char *path) {
    struct stat st;
    // lstat keeps a link to a folder removable as a file: only the link goes, not what it leads
    // to.
    if (::lstat(path, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return ::unlink(path) == 0 ? 0 : errno;
}

int removeFolder(const char *path) { return ::rmdir(path) == 0 ? 0 : errno; }

int makeFolder(const char *path) { return ::mkdir(path, 0777) == 0 ? 0 : errno; }

// An existing folder counts as success only if it is a real folder, owned by this user and not
// writable by others.
int makePrivateFolder(const char *path) {
    if (::mkdir(path, 0700) == 0) return 0;
    if (errno != EEXIST) return errno;
    // Looked at without a final "/", which would lead through a link.
    std::string itself = path;
    while (itself.size() > 1 && itself.back() == '/') itself.pop_back();
    struct stat st;
    if (::lstat(itself.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return S_ISLNK(st.st_mode) ? EPERM : ENOTDIR;
    // For example 0755 passes, since 0755 & 022 is 0, while 0775 leaves 020 and is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) return EPERM;
    return 0;
}

// O_EXCL makes the call fail with EEXIST when the name is taken, even by a dangling link, so the
// file is new when this succeeds.
int createNewFile(const char *path, int *descriptor) {
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    *descriptor = fd;
    return 0;
}

int renamePath(const char *from, const char *to) { return ::rename(from, to) == 0 ? 0 : errno; }

int resolvePath(const char *path, std::string *target) {
    char *resolved = ::realpath(path, nullptr);
    if (!resolved) return errno;
    target->assign(resolved);
    // realpath allocated this buffer with malloc because it was given a null one.
    std::free(resolved);
    return 0;
}

int readLink(const char *path, std::string *target) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink(path, buffer.data(), buffer.size());
        if (length < 0) return errno;
        // readlink cuts a long target silently, so a completely filled buffer may hold only part
        // of it. A 300-byte target fills the first 256 bytes, then fits on the second try with
        // 512.
        if (size_t(length) < buffer.size()) {
            target->assign(buffer.data(), size_t(length));
            return 0;
        }
        if (buffer.size() >= 65536) return ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

int64_t currentTime() { return int64_t(std::time(nullptr)); }

// Entries come back sorted by the bytes of their names, with "." and ".." included as readdir
// gives them. After a read error the entries gathered so far are still there beside the error
// number.
int listFolder(const char *path, bool withDetails, std::vector<FolderEntry> *entries) {
    entries->clear();
    DIR *dir = ::opendir(path);
    if (!dir) return errno;
    int dirFd = ::dirfd(dir);
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be zero before each call.
    errno = 0;
    while (struct dirent *entry = ::readdir(dir)) {
        FolderEntry e;
        e.name = entry->d_name;
        unsigned char type = entry->d_type;
        struct stat st;
        bool haveStat = false;
        // Some file systems do not report a type, and then the entry has to be examined itself.
        if (type == DT_UNKNOWN || withDetails) {
            haveStat = ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (haveStat) type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        // The type is the entry's own: a link to a folder is a link here, not a folder.
        e.isFolder = type == DT_DIR;
        e.isLink = type == DT_LNK;
        if (withDetails && haveStat) {
            struct stat target;
            // Size and time come from a link's target, or from the link itself when the target
            // cannot be reached.
            const struct stat &shown =
                (e.isLink && ::fstatat(dirFd, entry->d_name, &target, 0) == 0) ? target : st;
            e.size = int64_t(shown.st_size);
            e.modified = seconds(shown);
        }
        entries->push_back(std::move(e));
        // The calls in the loop body may have set errno, which would look like a readdir failure
        // at the end.
        errno = 0;
    }
    // Saved before closedir can overwrite it.
    int failure = errno;
    ::closedir(dir);
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return failure;
}

}  // namespace zt::platform
