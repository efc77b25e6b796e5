// The account and password for the server: never on the command line.
#ifndef ZTMAIL_CREDENTIALS_H
#define ZTMAIL_CREDENTIALS_H

#include <string>

namespace ztmail {

struct Credentials {
    std::string user;
    std::string password;
    Credentials() = default;
    Credentials(const Credentials &) = delete;
    Credentials &operator=(const Credentials &) = delete;
    ~Credentials();  // wipes the password
};

// Reads "account\npassword\n" from standard input.
bool credentialsFromInput(Credentials *out, std::string *error);
// Reads the same from a file, which must be a regular file of this user that
// no one else can read or write.
bool credentialsFromFile(const std::string &path, Credentials *out, std::string *error);

}  // namespace ztmail

#endif
