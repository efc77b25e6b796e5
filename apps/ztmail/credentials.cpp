/*
 * Reads an account and password from standard input or a private file. Both ways go through
 * readAll, which limits the size, and split, which fills the result and wipes the text it was
 * given. On a failed read the callers wipe that text themselves.
 */
#include "credentials.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ztmail {
namespace {

constexpr size_t LargestInput = 4096;

// explicit_bzero is used because a plain memset just before the memory is given up may be
// optimised away.
void wipe(std::string *text) {
    if (!text->empty()) explicit_bzero(text->data(), text->size());
    text->clear();
}

bool readAll(int fd, std::string *text) {
    char block[512];
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        // Exactly 4096 bytes still pass; one more fails the whole read instead of cutting the
        // password short.
        if (text->size() + size_t(n) > LargestInput) {
            explicit_bzero(block, sizeof block);
            return false;
        }
        text->append(block, size_t(n));
    }
    explicit_bzero(block, sizeof block);
    return true;
}

bool split(std::string *text, Credentials *out, std::string *error) {
    size_t newline = text->find('\n');
    if (newline == std::string::npos || newline == 0) {
        *error = "credentials need the account on the first line and the password on the second";
        wipe(text);
        return false;
    }
    out->user.assign(*text, 0, newline);
    // In "joe\nsecret\n" the newlines are at 3 and 10, so the password is 10 - 3 - 1 = 6 bytes
    // from 4. Without a second newline it runs to the end; later lines are ignored.
    size_t end = text->find('\n', newline + 1);
    out->password.assign(*text, newline + 1, end == std::string::npos ? std::string::npos : end - newline - 1);
    wipe(text);
    // Files with CRLF line ends would otherwise leave a carriage return on both values.
    if (!out->user.empty() && out->user.back() == '\r') out->user.pop_back();
    if (!out->password.empty() && out->password.back() == '\r') out->password.pop_back();
    return true;
}

}  // namespace

Credentials::~Credentials() { wipe(&password); }

bool credentialsFromInput(Credentials *out, std::string *error) {
    std::string text;
    if (!readAll(0, &text)) {
        wipe(&text);
        *error = "credentials cannot be read from standard input";
        return false;
    }
    return split(&text, out, error);
}

bool credentialsFromFile(const std::string &path, Credentials *out, std::string *error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = "credential file " + path + ": " + strerror(errno);
        return false;
    }
    struct stat info;
    // Asks the open descriptor, not the path, so the file checked is the file read. Mode 0600
    // passes; 0640 fails, as 0640 & 077 is 040.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077)) {
        close(fd);
        *error = "credential file " + path + " must be a regular file of this user that no one else can read or write";
        return false;
    }
    std::string text;
    bool read = readAll(fd, &text);
    close(fd);
    if (!read) {
        wipe(&text);
        *error = "credential file " + path + " cannot be read";
        return false;
    }
    return split(&text, out, error);
}

}  // namespace ztmail
