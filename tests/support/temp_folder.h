// Test helpers: a library session and a scratch folder removed afterwards.
#ifndef ZT_TESTS_SUPPORT_TEMP_FOLDER_H
#define ZT_TESTS_SUPPORT_TEMP_FOLDER_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zt_foundation.h"

namespace zt::test {

// A unique folder under the system's temporary folder, deleted with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zttest-XXXXXX").string();
        char *made = mkdtemp(pattern.data());
        if (made) path_ = std::string(made) + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // The folder, ending with "/".
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + name; }

    // Writes a file (creating its folders) and returns its path.
    std::string write(const std::string &name, const std::string &bytes) const {
        std::string full = path_ + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string folder(const std::string &name) const {
        std::filesystem::create_directories(path_ + name);
        return path_ + name + (name.empty() || name.back() == '/' ? "" : "/");
    }

private:
    std::string path_;
};

inline std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A running library; messages and questions are answered unseen ("no").
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        SetErrorModeZT(2);
    }
    void TearDown() override { CleanUpZT(); }
};

}  // namespace zt::test

#endif
