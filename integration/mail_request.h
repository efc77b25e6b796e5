// What SendEmailZT hands to the mail sender.
#ifndef ZT_INTEGRATION_MAIL_REQUEST_H
#define ZT_INTEGRATION_MAIL_REQUEST_H

#include <string>
#include <vector>

#include "zt_integration.h"

namespace zt::integration {

constexpr size_t MostAttachments = 68;
constexpr const char *DefaultSubject = "No Subject.";
constexpr const char *TemporaryMessageFile = "TempEmailTemp.txt";

struct MailRequest {
    std::vector<std::string> arguments;  // the sender's argument vector
    ztcDisplayText *status = nullptr;
    bool showResult = false;
    bool background = false;
    std::string recipient, sender, subject, server;
    std::string messageFile;  // the file of ZTMAIL_MessageFile; empty: the message text
    std::string input;        // the sender's standard input (credentials)
    std::string sentText, failedText;
    std::string program;      // the sender, found on the caller's thread
};

// Reads the tags (the last of each kind wins; attachments accumulate in order,
// at most 68) into a request. The message file stays empty without
// ZTMAIL_MessageFile.
MailRequest readMailTags(const char *recipient, const char *sender, const char *server, TagItem *tags);

// The argument vector for a message file: "", file, "-noh2", "-t" recipient,
// "-f" sender, "-server" server, "-s" subject, "-attacht" file, then each
// attachment ("-attacht" or "-attach" and its path), and "-auth-stdin" when
// credentials travel on standard input.
void buildMailArguments(MailRequest *request, const std::string &messageFile,
                        const std::vector<std::pair<bool, std::string>> &attachments);

// The sending routine: status text, the sender, the result. Runs on any thread;
// the texts reach the user through the main thread.
void sendMail(MailRequest &request);

// The program that sends: ZTLIB_MAIL_SENDER, else ztmail beside the library,
// in the installed programs' folder or on PATH.
std::string mailSenderProgram();

}  // namespace zt::integration

#endif
