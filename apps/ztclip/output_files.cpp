/*
 * Keeps pairs of temporary and final names so that output appears under its own name only when
 * complete. add hands out the temporary name, commit renames them all, and discard, also run by
 * the destructor, removes what was not renamed. refusalToWrite is a separate check to make before
 * writing.
 */
#include "output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ztclip {

OutputFiles::~OutputFiles() { discard(); }

std::string OutputFiles::add(const std::string &final) {
    size_t slash = final.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : final.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? final : final.substr(slash + 1);
    // In the same folder, so the rename stays within one file system; the extension is kept.
    std::string temporary = folder + ".ztclip-" + std::to_string(getpid()) + "-" + name;
    files_.push_back({temporary, final});
    return temporary;
}

bool OutputFiles::commit(std::string *error) {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (std::rename(files_[i].first.c_str(), files_[i].second.c_str()) != 0) {
            *error = "cannot put " + files_[i].second + " in place: " + std::strerror(errno);
            // Files already renamed are dropped from the list: a failure at index 2 keeps files 0
            // and 1 and discards the rest.
            files_.erase(files_.begin(), files_.begin() + long(i));
            discard();
            return false;
        }
    }
    files_.clear();
    return true;
}

void OutputFiles::discard() {
    for (const auto &file : files_) std::remove(file.first.c_str());
    files_.clear();
}

std::string refusalToWrite(const std::string &path, const std::vector<std::string> &inputs) {
    struct stat out {};
    if (stat(path.c_str(), &out) != 0) return {};
    if (!S_ISREG(out.st_mode)) return path + " is not a plain file";
    for (const std::string &input : inputs) {
        struct stat in {};
        // Device and inode reveal the same file behind links or another spelling.
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return path + " is also an input (" + input + "): choose another output";
    }
    return {};
}

}  // namespace ztclip
