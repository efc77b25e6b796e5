// The command line of ztmail.
#ifndef ZTMAIL_ARGUMENTS_H
#define ZTMAIL_ARGUMENTS_H

#include <string>
#include <vector>

namespace ztmail {

// Exit statuses: 0 is "delivered to the server"; every other one names why not.
enum Status : int {
    Delivered = 0,
    UsageError = 1,      // the arguments are unfit
    FileError = 2,       // the message or an attachment cannot be read
    NoConnection = 3,    // the server cannot be reached
    Refused = 4,         // the server refused the mail or the dialogue failed
    TimedOut = 5,        // the server did not answer in time
    CredentialError = 6, // credentials unfit, unsafe or refused
};

struct Attachment {
    std::string path;
    bool text = false;
};

struct Arguments {
    std::string messageFile;
    std::vector<std::string> recipients;
    std::string sender;
    std::string host;
    long port = 25;
    std::string subject = "No Subject.";
    std::vector<Attachment> attachments;
    bool mailerHeader = true;   // -noh2 leaves it out
    bool credentialsFromInput = false;
    std::string credentialFile;
    long timeoutSeconds = 60;
    std::string caFile;         // certificates trusted beside the system's; empty: the system's only
};

// Parses argv[1..]; on failure returns false with the reason in *error.
bool parseArguments(int argc, char **argv, Arguments *out, std::string *error);

extern const char *UsageText;

}  // namespace ztmail

#endif
