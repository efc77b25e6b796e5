// The files ztclip writes, made under temporary names in their own folders and
// renamed into place only when everything was written: a failed conversion
// leaves no output that looks complete, and no earlier file is lost.
#ifndef ZTCLIP_OUTPUT_FILES_H
#define ZTCLIP_OUTPUT_FILES_H

#include <string>
#include <utility>
#include <vector>

namespace ztclip {

class OutputFiles {
public:
    // Removes whatever was not committed.
    ~OutputFiles();
    // The temporary name `final` is written under; it keeps the extension, which chooses the module.
    std::string add(const std::string &final);
    // Renames every file into place; false with `error` set (the rest stay temporary and go).
    bool commit(std::string *error);
    // Removes the temporary files.
    void discard();

private:
    std::vector<std::pair<std::string, std::string>> files_;  // temporary, final
};

// Why `path` may not be written when it exists: it is one of the input files
// (same device and inode) or not a plain file. Empty when it may be written.
std::string refusalToWrite(const std::string &path, const std::vector<std::string> &inputs);

}  // namespace ztclip

#endif
