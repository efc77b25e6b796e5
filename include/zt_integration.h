// Integration: plug-in loading, the editing system bridge, launching programs and mail, help and registry values.
#ifndef ZT_INTEGRATION_H
#define ZT_INTEGRATION_H

#include <cstddef>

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
// ---------------------------------------------------------------------------
// The Ondra editing system's transfer library ("OVxferR.so" in the folder the
// machine value "Main Directory" of key "Software\orvane\ondra" names) and
// the hold of its hardware codec. Main thread.

// One job, filled by the transfer library.
struct JobInfo {
    uint32_t value;   // kept with the job
    char *name;       // a job without a name is skipped
    char *text;       // kept with the job
};

// One bin of the loaded job.
struct BinInfo {
    uint32_t word;    // 0 for a bin made here
    char *name;
};

// One bin record: a media file in a bin.
struct BinRecordInfo {
    uint32_t flag;
    uint32_t frameFiles;  // 1 when the file's module keeps a file per frame
    uint32_t word;
    char *path;
    const char *name;
    const char *textA, *textB, *textC;
    uint32_t reserved1[2];
    int64_t duration;     // microseconds
    uint32_t reserved2[2];
};

// Loads the transfer library once (later calls do nothing until UnloadOVxferZT).
ZT_API void InitializeOVxferZT(void);
// 1 when the transfer library is loaded with every entry point.
ZT_API int IsOVxferLoadedZT(void);
// Shuts the transfer library down and unloads it; a later InitializeOVxferZT tries again.
ZT_API void UnloadOVxferZT(void);
// InitializeOVxferZT, then IsOVxferLoadedZT.
ZT_API int IsOndraInstalledZT(void);
// Takes a hold of the shared codec: the first hold asks the Ondra system to
// free it within `waitLimit` (milliseconds). 1 when held (also without the
// Ondra system); 0 when refused, the hold undone.
ZT_API int RequestOndraCodecZT(unsigned long waitLimit);
// Gives a hold back; the last one tells the Ondra system the codec is free.
ZT_API void ReleaseOndraCodecZT(void);

// The entry points of the transfer library; 7 when it is not loaded.
ZT_API unsigned long OVxferLoadJobsZT(unsigned int *count);
ZT_API unsigned long OVxferEnumerateJobsZT(unsigned int index, JobInfo *info);
ZT_API unsigned long OVxferLoadBinsZT(unsigned int job, unsigned int *count);
ZT_API unsigned long OVxferEnumerateBinsZT(unsigned int index, BinInfo *info);
ZT_API unsigned long OVxferLoadBinRecordsZT(unsigned int bin, unsigned int *count);
ZT_API unsigned long OVxferEnumerateBinRecordsZT(unsigned int index, BinRecordInfo *info);
ZT_API unsigned long OVxferCreateBinZT(BinInfo *info);
ZT_API unsigned long OVxferCreateBinRecordZT(BinRecordInfo *info);
ZT_API unsigned long OVxferFreeResourcesZT(unsigned int waitLimit);
ZT_API unsigned long OVxferSetCodecAvailableZT(void);

// A node of ZTOndraHandler::make_job_list: named by the job, id its index.
struct ZTOndraJobNode {
    Node node;
    char text[256];   // the job's second text
    uint32_t value;   // the job's value
};

// Lists the Ondra system's jobs and bins and adds bins and bin records.
// Every operation reports through error(); lists belong to the caller
// (Free_List, then FreeMemoryZT on the list).
class ZT_API ZTOndraHandler {
public:
    enum : unsigned long {
        StatusOutOfMemory = 6,
        StatusNotAvailable = 7,
        StatusMissingArgument = 8,
        StatusBinExists = 10,
        StatusNoFormat = 17,
    };
    ZTOndraHandler();
    static void *operator new(size_t size);
    static void operator delete(void *memory);
    unsigned long error() const { return status_; }
    List *make_job_list();
    List *make_bin_list(unsigned int job);
    void create_bin(unsigned int job, const char *name);
    void create_bin_record(unsigned int job, unsigned int bin, char *file, const char *name, const char *text2,
                           const char *text3, const char *text4, double duration, bool flag);

private:
    uint32_t status_;
    uint32_t job_;
};

// ---------------------------------------------------------------------------
// Plug-in loading: a code module (shared library) named by its file, loaded on
// demand and released when idle. Loads are counted: every successful
// LoadPluginZT or LoadPlugin2ZT is balanced by one PluginIdleZT(plugin, 1).

// Allocated cleared by its owner. Field order is fixed.
struct ZTPlugin {
    void *link[2];          // not used by the loading functions
    char *pluginFile;       // file spec of the module; owned
    uint32_t pluginFlags;   // the owner's marks
    uint32_t ownerWords[4]; // set by the owner at registration; not used here
    uint16_t ownerValue;
    char *entryName;        // name of the entry function; null: "ENTRYPOINT1"; owned
    ZTHandle module;        // the loaded module, or the one last loaded
};

// Loads the module and finds its entry function (without entryName
// "ENTRYPOINT1", then "_ENTRYPOINT1"; with it the name, "_" + the name, and the
// name without a leading "_"). Null when the file is not a shared library for
// this machine, does not load, or has no entry (it is then released again).
// The second argument is not used.
ZT_API void *LoadPluginZT(ZTPlugin *plugin, int unused);
// Loads the module without looking for an entry, its own folder searched first
// for the libraries it needs; 1 on success, else 0.
ZT_API int LoadPlugin2ZT(ZTPlugin *plugin, int unused);
// With `unload` nonzero releases one load of the module and clears `module`;
// with 0 does nothing (the module stays loaded for the next call).
ZT_API void PluginIdleZT(ZTPlugin *plugin, int unload);
// The exported symbol `name` of the loaded module; null when none is loaded or
// it exports no such symbol.
ZT_API void *GetProcAddressZT(ZTPlugin *plugin, const char *name);
// 1 when the plug-in's file is a shared library this process can load (right
// machine, word size and byte order), checked without loading it.
ZT_API int IsPluginValidZT(ZTPlugin *plugin);

#endif
