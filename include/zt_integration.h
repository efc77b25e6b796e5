// Integration: plug-in loading, the editing system bridge, launching programs and mail, help and registry values.
#ifndef ZT_INTEGRATION_H
#define ZT_INTEGRATION_H

#include <cstddef>

#include "zt_foundation.h"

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

#endif
