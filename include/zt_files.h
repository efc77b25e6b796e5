// Files: file I/O with byte-order helpers, file specs and paths, directory
// scanning and search, shell objects and module resources.
//
// Threads: file records belong to the thread that opened them; spec helpers
// that only touch caller texts are safe on any thread. Functions that set the
// error code, show messages or validate specs belong to the main thread.
#ifndef ZT_FILES_H
#define ZT_FILES_H

#include "zt_foundation.h"

// ---------------------------------------------------------------------------
// File I/O. Numbers in the library's own files are big-endian.

// How a file is opened; it also decides the buffering. Any other value is taken
// as a system access mask (read bit 0x80000000, write bit 0x40000000) and the
// file is unbuffered.
enum ZTFilePermission : uint32_t {
    ZTFileRead = 0,       // read, others may read; 4096-byte read buffer
    ZTFileWrite = 1,      // write; 20480-byte write buffer
    ZTFileReadWrite = 2,  // read and write; unbuffered
    ZTFileQuery = 3,      // attributes only; 20480-byte buffer used like a read buffer
};

constexpr uint32_t ZTFileReadBufferSize = 4096;
constexpr uint32_t ZTFileWriteBufferSize = 20480;

// An open file on disk or over a block of memory. Callers may read the fields;
// the file functions keep them consistent.
struct ZTFileInfo {
    uint8_t *buffer;          // start of the buffer; null when unbuffered or in memory
    uint8_t *current;         // next byte to read or to fill
    uint8_t *limit;           // read: end of the valid data; write: end of the buffer
    uint32_t bufferSize;
    ZTFilePermission permission;
    uint8_t *memoryStart;     // non-null marks a file in memory
    uint8_t *memoryEnd;       // one past the last byte of the block
    uint8_t *memoryPosition;  // next byte to read or write in memory
    ZTHandle handle;          // the system's file; null for a file in memory
};

// Creates (or empties) a file. type and creator are four-character codes kept
// for other systems and not used here. Null on failure: error 8, or the system's
// reason (11 not found, 9 access denied, 6 disk full...). Any thread.
ZT_API ZTFileInfo *CreateFileZT(const char *name, ZTFilePermission permission, unsigned long type,
                                unsigned long creator);
// Opens an existing file (folders are refused with 9). Null on failure with the
// system's reason, 11 when nothing more is known; 0 on success. Any thread.
ZT_API ZTFileInfo *OpenFileZT(const char *name, ZTFilePermission permission);
// A file over the caller's block of length bytes, which stays the caller's.
// Null for null data, a negative length or no memory (error 1). Any thread.
ZT_API ZTFileInfo *OpenFileinMemoryZT(unsigned char *data, long length, ZTFilePermission permission);
// Opens a folder so that its modification date can be read. Null on failure
// (11 or the system's reason). Any thread.
ZT_API ZTFileInfo *OpenFolderZT(const char *name);
// Writes out pending data, closes the file and frees the record; null is ignored.
ZT_API void CloseFileZT(ZTFileInfo *file);

// Reads exactly `bytes` bytes. 0 when fewer are available (error 12) or the
// system fails (its reason); the target may then hold part of the data. Any thread.
ZT_API int ReadFileZT(ZTFileInfo *file, void *to, unsigned long bytes);
// Writes `bytes` bytes. 0 on failure (13, 6 disk full, ...). Any thread.
ZT_API int WriteFileZT(ZTFileInfo *file, const void *from, unsigned long bytes);

// Big-endian numbers: 4 or 2 bytes, most significant first. 0 on failure,
// the target untouched. GetLongZT sign-extends, GetULongZT zero-extends.
ZT_API int PutLongZT(ZTFileInfo *file, long value);
ZT_API int PutShortZT(ZTFileInfo *file, short value);
ZT_API int GetLongZT(ZTFileInfo *file, long *value);
ZT_API int GetShortZT(ZTFileInfo *file, short *value);
ZT_API int GetULongZT(ZTFileInfo *file, unsigned long *value);
ZT_API int GetUShortZT(ZTFileInfo *file, unsigned short *value);

// Writes the text and CR LF in one write. 0 for a null file or text, or on failure.
ZT_API int FPutStringZT(ZTFileInfo *file, const char *text);
// Reads the next non-empty line (ended by LF, CR or a zero byte, which are not
// kept) into `to`, at most `max` bytes plus the terminator; a longer line comes
// back in pieces. Returns `to` (error 0), or null at the end of the file, for a
// null file or buffer, or for max 0. Any thread.
ZT_API char *FGetStringZT(ZTFileInfo *file, char *to, unsigned long max);

// Moves the position (origin 0 start, 1 current, 2 end) and returns the position
// it had before. Seeking past the end of a file opened for writing extends it
// with zero bytes; a target before the start leaves the position where it was.
// In memory the target is clamped to the block (origin 2 counts from its last byte).
ZT_API unsigned long SeekFileZT(ZTFileInfo *file, long offset, unsigned short origin);
// The length in bytes, including data still in the write buffer; 0 for null.
ZT_API int64_t GetFileLengthZT(ZTFileInfo *file);
// Last-write time in seconds since 1970-01-01 UTC as a signed 32-bit value; 0
// for null or when the system cannot tell.
ZT_API long GetFileModificationDateZT(ZTFileInfo *file);
// Nonzero when the file or folder exists; 0 for null. Any thread.
ZT_API int FileExistsZT(const char *name);
// Deletes a file (not a folder). 0 for null or on failure (the system's reason).
ZT_API int DeleteFileZT(const char *name);
// Renames or moves a file or folder; a trailing "/" of either name is ignored.
// Names are at most 299 characters. Nonzero on success; 0 with the system's reason.
ZT_API int RenameFileZT(const char *from, const char *to);

// ---------------------------------------------------------------------------
// File specs: path texts in memory from AllocMemoryZT, freed with
// FreeFileSpecZT. The separator is "/"; a folder spec ends with "/".

// Validation tags of ReadFileSpecZT and MakeFileSpecValidateZT.
enum : unsigned long {
    ZTFS_AskUser = 2816,           // presence: ask the user to locate a missing file
    ZTFS_IsSequence = 2817,        // int*: 1 when the path names an image sequence
    ZTFS_Frames = 2818,            // long*: frame numbers the sequence must have
    ZTFS_FramesValid = 2819,       // int*: whether the found sequence has all of them
    ZTFS_FrameCount = 2820,        // long: entries of ZTFS_Frames; 0 or less: no frame check
    ZTFS_SearchFolders = 2821,     // char**: null-terminated folder specs to search
    ZTFS_Located = 2822,           // int*: 1 when the user located the file
    ZTFS_SearchSubfolders = 2823,  // presence: search the subfolders of those folders too
    ZTFS_NoCheck = 2824,           // presence: return the spec as stored, unchecked
    ZTFS_StoredPath = 2825,        // char* of at least 511 bytes: receives the stored path
};

constexpr int ZTMaxPath = 255;        // paths the library builds or searches
constexpr int ZTMaxStoredPath = 510;  // paths read from stored specs

// A new spec holding a copy of path; null for null or no memory (error 1, else 0).
ZT_API char *MakeFileSpecZT(const char *path);
// The same as MakeFileSpecZT.
ZT_API char *CopyFileSpecZT(const char *spec);
// Frees a spec; null is ignored. Any thread.
ZT_API void FreeFileSpecZT(char *spec);
// A new spec with the extension replaced by `extension` (given without the dot):
// a "." among the last five characters cuts the text there. Null when out of memory.
ZT_API char *MakeNewFileSpecZT(const char *spec, const char *extension);
// Copies the name part (after the last "/"); a spec ending with "/" gives "".
ZT_API void GetFileNameZT(const char *spec, char *to);
// Copies the folder part with its final "/"; a spec without "/" is copied whole. Returns 1.
ZT_API int GetPathZT(const char *spec, char *to);
// 1 when the texts are equal ignoring the case of A to Z, else 0.
ZT_API int FileSpecCompareZT(const char *a, const char *b);
// Cuts the text at its last "."; no "." leaves it unchanged.
ZT_API void TruncateExtensionZT(char *spec);
// A new spec whose extension suits a format: byModule 0 takes descriptor as a
// ZTFileTypeDescriptor, otherwise as a ZTFormatDesc. A null descriptor gives a
// copy. Null when out of memory. Main thread.
ZT_API char *MakeValidExtensionZT(const char *spec, int byModule, const void *descriptor, int unused,
                                  int stripNumbering);
// Internal and native path forms are the same here: these change nothing / copy.
ZT_API void ConvertDOStoPathZT(char *path);
ZT_API void ConvertPathtoDOSZT(char *path);
ZT_API void FileSpecToDosZT(char *to, const char *spec);

// Creates one folder; nonzero on success or when it already exists, 1 for null;
// 0 with the system's reason otherwise.
ZT_API int CreateDirZT(const char *path);
// Deletes the folder and everything below it (links are removed, never followed).
// Returns the result of removing the folder itself; 1 for a null or empty path.
ZT_API int DeleteDirZT(const char *path);

// Writes the stored form of a spec: a big-endian length, the text, a zero and a
// pad byte to an even size. 0 on failure.
ZT_API int WriteFileSpecZT(ZTFileInfo *file, const char *spec);
// Reads a stored spec and validates it with the ZTFS_ tags; returns the found
// spec or null (a corrupt length: error 14). The file always continues after
// the stored spec. Main thread.
ZT_API char *ReadFileSpecZT(ZTFileInfo *file, TagItem *tags);
ZT_API char *ReadFileSpecZT(ZTFileInfo *file, ZTTagArg tag1, ...);
// Validates a path text like ReadFileSpecZT. Main thread.
ZT_API char *MakeFileSpecValidateZT(const char *path, TagItem *tags);
ZT_API char *MakeFileSpecValidateZT(const char *path, ZTTagArg tag1, ...);

// ---------------------------------------------------------------------------
// Directory scanning and search

// Walks each folder of the null-terminated array (subfolders depth-first, at
// most 20 levels below, when `subfolders` is nonzero) and calls back for every
// file with its path, its type code (first three extension characters
// upper-cased, then a blank, first character in the low byte), userData and a
// stop flag. Symbolic links are followed to their targets; link cycles are cut.
// `types` has no effect. Returns 1. Any thread.
ZT_API int EnumFilesZT(char **folders, unsigned long *types,
                       int (*callback)(char *spec, unsigned long type, long userData, int *stop),
                       long userData, int subfolders);

// What a search looks for; filled by the caller.
struct ZTSearchCriteria {
    char folder[256];     // the folder to start in
    char namePart[256];   // fragment the name must contain; "*" and "?" allowed; empty: all
    uint8_t subfolders;   // nonzero: search the subfolders too
    uint8_t byDate;       // filter by modification time
    uint8_t olderThan;    // nonzero: keep entries at or before the reference time
    int32_t dateAmount;   // date units back from now
    int32_t dateUnit;     // 2 day, 3 month, 4 year, other: hour
    uint8_t bySize;       // filter by size
    uint8_t atMost;       // nonzero: keep sizes up to the threshold
    int32_t sizeAmount;   // threshold in size units
    int32_t sizeUnit;     // 1 byte, 2 KiB, 4 GiB, other: MiB
};

// A search under way; start from a zeroed record.
struct ZTSearchState {
    List folderQueue;     // nodes whose names are folder specs still to search
    int64_t referenceTime;
    int64_t sizeThreshold;
    void *listing;        // the open listing of the current folder
    char *currentFolder;
    char pattern[260];
};

// Prepares a search; 0 for a null state, else 1.
ZT_API int InitFileFindZT(const ZTSearchCriteria &criteria, ZTSearchState *state);
// The spec of the next entry that passes the filters (the caller frees it), or
// null when the search is done. date and size, when non-null, receive the
// entry's modification time (seconds since 1970 UTC) and size in bytes.
ZT_API char *FindNextFileZT(const ZTSearchCriteria &criteria, ZTSearchState *state, long *date,
                            int64_t *size);
// Releases what the state holds.
ZT_API void EndFileFindZT(ZTSearchState *state);

// ---------------------------------------------------------------------------
// Shell objects: folders listed the way the desktop shows them, one object at
// a time, including the desktop's places (the desktop and home folders, the
// mounted file systems, the recently used files). Symbolic links and desktop
// link files are shortcuts. Main thread.

struct ZTDrawInfo;

// An open listing of one folder (made by the library, freed by FreeShellFolderZT).
struct ZTShellFolderS {
    void *folder;       // the folder listed; each opening has its own
    void *enumeration;  // made by the first GetNextFileObjectZT
    void *allocator;    // not used on this system
};

// One listed object (made by GetNextFileObjectZT, freed by FreeEnumObjectZT).
struct ZTEnumObjectS {
    uint32_t isShortcut;          // 1 for a shortcut
    uint32_t isFolder;            // 1 for a folder, or a shortcut whose target is one (or is gone)
    ZTShellFolderS *shellFolder;  // the listing it came from; must outlive the object
    void *itemId;                 // the object itself; owned
    ZTHandle icon;                // folders: the theme's icon; else null
    ZTHandle openIcon;            // folders: the open-state icon; else null
};

// The places EnumSpecialFileObjectsZT opens. Network, printers and control
// panel have no folder on this desktop: opening them fails.
enum ZTSpecialFolder : int32_t {
    ZTSF_Desktop = 0,
    ZTSF_Network = 1,
    ZTSF_Printers = 2,
    ZTSF_ControlPanel = 3,
    ZTSF_Computer = 4,  // the mounted file systems
    ZTSF_Home = 5,
    ZTSF_Recent = 6,    // the recently used files
};

// Opens the folder at a path; null for a null path or no such folder.
ZT_API ZTShellFolderS *EnumFileObjectsZT(const char *path);
// Opens a listed folder (a shortcut opens its target); null opens the desktop.
ZT_API ZTShellFolderS *EnumFileObjectsZT(ZTEnumObjectS *object);
// Opens a place; any value not listed opens the desktop. Null on failure.
ZT_API ZTShellFolderS *EnumSpecialFileObjectsZT(ZTSpecialFolder which);
// Frees the listing (every object from it first); null is ignored.
ZT_API void FreeShellFolderZT(ZTShellFolderS *folder);
// The next object, or null at the end. `isFolder` (when given) receives 1 for a folder.
ZT_API ZTEnumObjectS *GetNextFileObjectZT(ZTShellFolderS *folder, unsigned long *isFolder);
// Frees the object (icons stay the library's); null is ignored.
ZT_API void FreeEnumObjectZT(ZTEnumObjectS *object);
// A new file spec of the object (folders end with "/"), or of the desktop
// folder for null; null when the object has no path.
ZT_API char *GetFileSpecZT(ZTEnumObjectS *object);
// The name to show, into `to` (256 bytes); 0 for a null object, else 1.
ZT_API int GetDisplayNameZT(ZTEnumObjectS *object, char *to);
// Modification date (seconds since 1970) and size (0 for folders), type and
// creator (four blanks), extension (after the name's last "."; at most 255
// bytes). Any output may be null.
ZT_API void GetEnumObjectInfoZT(ZTEnumObjectS *object, long *modDate, int64_t *size, unsigned long *type,
                                unsigned long *creator, char *extension);
// 1 when both are the same opening of a folder, else 0.
ZT_API int CompareShellFoldersZT(ZTShellFolderS *a, ZTShellFolderS *b);
// The object's isShortcut flag; the object must not be null.
ZT_API int IsShortcutZT(ZTEnumObjectS *object);
// Draws the object's (open) icon at 16 x 16 over the colour of style pen 1, at
// device coordinates (the context's origin is not added); nothing for a null
// object or one without an icon.
ZT_API void DrawShellIconZT(ZTEnumObjectS *object, ZTDrawInfo *context, int x, int y, int open);

// ---------------------------------------------------------------------------
// Module resources: typed, numbered blocks stored in a code module's file
// (put there by the zt_add_module_resources build helper). The file is parsed,
// never loaded. Main thread.

// One resource as handed to an enumeration callback (valid during the call).
struct ZTResource {
    void *data;     // the bytes (after the header when stripped)
    char *name;     // the name of a kind-3 header; null otherwise
    uint32_t id;
    uint32_t size;  // header included
};

// Tags of EnumResourceIDZT.
enum : unsigned long {
    ZTRES_StripHeader = 0x10000,  // presence: skip a leading word 1, or word 3 and a name
    ZTRES_MinID = 0x10001,        // smallest id reported (inclusive)
    ZTRES_MaxID = 0x10002,        // largest id reported (inclusive)
};

// Opens the resources of a code module file; null when it is missing, not a
// code module, or its resources are damaged.
ZT_API void *BeginResourceAccessZT(const char *file);
// Releases a handle of BeginResourceAccessZT; null is ignored.
ZT_API void EndResourceAccessZT(void *module);
// Calls back for every resource of the named type (a type beginning with a
// digit is stored with "_" in front: 8BIF under _8BIF), in stored order.
// Returns 1; the callback's result is not used.
ZT_API int EnumResourceIDZT(void *module, const char *type, int (*callback)(ZTResource *resource, long userData),
                            long userData, TagItem *tags);
ZT_API int EnumResourceIDZT(void *module, const char *type, int (*callback)(ZTResource *resource, long userData),
                            long userData, ZTTagArg tag1, ...);
// The number of resources of the type.
ZT_API long NumResourceIDZT(void *module, const char *type);

#endif
