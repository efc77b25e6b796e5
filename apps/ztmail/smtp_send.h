// One mail to one server over SMTP.
#ifndef ZTMAIL_SMTP_SEND_H
#define ZTMAIL_SMTP_SEND_H

#include <string>

#include "arguments.h"
#include "credentials.h"

namespace ztmail {

// Reads the files, builds the message (body, attachments as MIME parts) and
// delivers it. Returns the exit status; *error says why when it is not 0.
Status sendMail(const Arguments &arguments, const Credentials *credentials, std::string *error);

// The subject as a header value: line breaks become blanks, and a text that is
// not plain ASCII is encoded as UTF-8 words.
std::string subjectHeader(const std::string &subject);

}  // namespace ztmail

#endif
