// What the library needs of the file system: descriptors, path attributes,
// folders, links and sorted folder listings. Every call returns 0 or the
// system's error number (errno values); the file layer translates those into
// the library's error codes.
#ifndef ZT_PLATFORM_FILE_SYSTEM_H
#define ZT_PLATFORM_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zt::platform {

enum class FileAccess {
    Read,        // read only
    Write,       // write only
    ReadWrite,   // read and write
    Attributes,  // neither: the descriptor only answers attribute queries
    Folder,      // a folder, for its attributes
};

// Opens `path`; with `create` the file is created or emptied. Plain opens of a
// folder fail with EISDIR. On success *descriptor is set.
int openFile(const char *path, FileAccess access, bool create, int *descriptor);
void closeFile(int descriptor);
// Reads until `bytes` are delivered, the file ends or an error occurs; *delivered
// says how many arrived (also on error).
int readFile(int descriptor, void *to, size_t bytes, size_t *delivered);
// Writes all `bytes` or fails.
int writeFile(int descriptor, const void *from, size_t bytes);
// Sets the absolute position.
int seekFile(int descriptor, int64_t position);
int filePosition(int descriptor, int64_t *position);
int fileLength(int descriptor, int64_t *length);
// Last-write time in whole seconds since 1970-01-01 UTC.
int fileModificationTime(int descriptor, int64_t *seconds);

struct PathInfo {
    bool isFolder = false;
    bool isLink = false;   // the path itself is a symbolic link
    int64_t size = 0;
    int64_t modified = 0;  // seconds since 1970-01-01 UTC
    uint64_t device = 0;
    uint64_t inode = 0;
    bool isRegular = false;  // a plain file: not a folder, FIFO, socket or device
};

// Attributes of `path`; links are followed unless `followLinks` is false.
int pathInfo(const char *path, bool followLinks, PathInfo *info);
int removeFile(const char *path);    // files and links, never folders
int removeFolder(const char *path);  // an empty folder
int makeFolder(const char *path);
// Makes a folder only this user can enter, or accepts an existing one that is a
// real folder (no link), owned by this user and writable by nobody else; EPERM
// for an existing folder that fails those checks.
int makePrivateFolder(const char *path);
// Creates a new file for writing that only this user can open. Fails with EEXIST
// when the name exists, also as a link: an existing file is never reused.
int createNewFile(const char *path, int *descriptor);
int renamePath(const char *from, const char *to);
// The canonical path a link (or any path) leads to; fails for dangling links.
int resolvePath(const char *path, std::string *target);
// The text a symbolic link holds (its target as stored, maybe relative).
int readLink(const char *path, std::string *target);
// Seconds since 1970-01-01 UTC now.
int64_t currentTime();

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // the entry itself (a link to a folder is not one)
    bool isLink = false;
    int64_t size = 0;       // with details: of the link's target when it has one
    int64_t modified = 0;
};

// The entries of a folder sorted by name, "." and ".." included. Sizes and
// dates are filled only `withDetails`.
int listFolder(const char *path, bool withDetails, std::vector<FolderEntry> *entries);

}  // namespace zt::platform

#endif
