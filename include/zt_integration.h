// Integration: plug-in loading, the editing system bridge, launching programs and mail, help and registry values.
#ifndef ZT_INTEGRATION_H
#define ZT_INTEGRATION_H

#include "zt_foundation.h"

class ztcDisplayText;

// ---------------------------------------------------------------------------
// Launching programs and sending mail

enum : unsigned long {
    ZTLAUNCH_Arguments = 5001,  // char*: the argument text after the program
    ZTMAIL_Subject = 5002,      // char*: the subject (default "No Subject.")
    ZTMAIL_AttachText = 5003,   // char*: a file attached as text (repeatable)
    ZTMAIL_AttachBinary = 5004, // char*: a file attached as binary (repeatable)
    ZTMAIL_Status = 5005,       // ztcDisplayText*: shows the sending and result texts
    ZTMAIL_ShowResult = 5006,   // presence: the result text as a user message too
    ZTMAIL_Background = 5007,   // presence: send on a new thread and return at once
    ZTMAIL_MessageFile = 5008,  // char*: the message text is this file's
    ZTMAIL_User = 5009,         // char*: the account name at the server
    ZTMAIL_Password = 5010,     // char*: its password; handed to the mail sender
                                // through its standard input, never its arguments
};

// Starts `program` (searched through PATH when it names no folder) with the
// arguments of ZTLAUNCH_Arguments, split into words as a command line is:
// blanks separate words, double quotes group them ("" inside quotes and \"
// give a quote), and nothing else is special: no shell sees the text, so it
// can never run a second command. The process gets the caller's environment
// and current folder and no descriptors but standard input, output and error.
// 1 when it was started; otherwise 0, and the reason goes to standard error.
// `unused` is not read.
ZT_API int LaunchApplicationZT(const char *program, unsigned long unused, TagItem *tags);
ZT_API int LaunchApplicationZT(const char *program, unsigned long unused, ZTTagArg tag1, ...);

// Hands `message` (or the file of ZTMAIL_MessageFile) with the attachments to
// the mail sender ztmail for `server` ("host" or "host:port"). Without a
// message file the text is written to "TempEmailTemp.txt" in the current
// folder, which stays. The outcome (texts 508001 and 508002) reaches the
// status display and, with ZTMAIL_ShowResult, a user message, always on the
// main thread: a background sending hands it over through the event loop.
// 1 once sending was done or started, 0 when the request could not be made.
// ZTLIB_MAIL_SENDER, when set, names the sender program instead of ztmail.
ZT_API int SendEmailZT(const char *message, const char *recipient, const char *sender, const char *server, TagItem *tags);
ZT_API int SendEmailZT(const char *message, const char *recipient, const char *sender, const char *server, ZTTagArg tag1, ...);

// ---------------------------------------------------------------------------
// Help and registry values

// Opens the help file `name` of the folder "Help/" in the home folder with the
// desktop's viewer (xdg-open through PATH; ZTLIB_HELP_COMMAND names another
// command, run with the file's path as its one argument). 1 when the file
// exists (message 503014 when the viewer cannot be started), 0 with message
// 503012 when it does not. The tags are not read.
ZT_API int HelpZT(char *name, TagItem *tags);
ZT_API int HelpZT(char *name, ZTTagArg tag, ...);

// Reads the default value of the registry key `keyPath` ("Software\Firm\App")
// into `value` (at least 255 bytes; emptied first). The user's store is read
// first, then the machine's. 1 when a text value that fits was read, else 0.
ZT_API int GetRegistryValueZT(char *value, const char *keyPath);

#endif
