// A stand-in for the editing system's transfer library: three jobs (one
// without a name), bins per job, and bin records it only remembers.
#include "fake_transfer_library.h"

#include "zt_integration.h"

// Exported C functions answer from one shared state object, where a test can preset answers
// beforehand and read call counts and arguments afterwards. Browsing is stateful: OVxferLoadBins
// selects the job that the later bin calls index with, so it must succeed before
// OVxferEnumerateBins or OVxferCreateBin is called.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeTransfer State;

struct Job {
    uint32_t value;
    const char *name;
    const char *text;
};
// The middle entry gives callers a null name and an empty text to cope with. The 3 in
// OVxferLoadJobs and OVxferEnumerateJobs is this table's length and must change with it.
const Job Jobs[] = {{70, "News", "evening"}, {71, nullptr, ""}, {72, "Sport", "weekend"}};

}  // namespace

EXPORT FakeTransfer *FakeTransferState() { return &State; }

EXPORT uint32_t OVxferGetVersion(void *) {
    ++State.versionCalls;
    return State.versionAnswer;
}
EXPORT uint32_t OVxferFreeResources(uint32_t wait) {
    ++State.freeCalls;
    State.lastWait = wait;
    return State.freeAnswer;
}
// The mask turns the incremented counter into a constant answer of 0.
EXPORT uint32_t OVxferSetCodecAvailable() { return uint32_t(++State.availableCalls) & 0; }
EXPORT uint32_t OVxferShutDown() { return uint32_t(++State.shutDownCalls) & 0; }
EXPORT uint32_t OVxferLoadJobs(uint32_t *count) {
    *count = 3;
    return 0;
}
EXPORT uint32_t OVxferEnumerateJobs(uint32_t index, JobInfo *info) {
    if (index >= 3) return 99;
    info->value = Jobs[index].value;
    info->name = const_cast<char *>(Jobs[index].name);
    info->text = const_cast<char *>(Jobs[index].text);
    return 0;
}
EXPORT uint32_t OVxferLoadBins(uint32_t job, uint32_t *count) {
    // A refused job leaves the earlier selection standing. With the default bins, job 1 succeeds
    // with a count of 0 and job 3 gets 42.
    if (job >= State.bins.size()) return 42;
    State.loadedJob = job;
    if (count) *count = uint32_t(State.bins[job].size());
    return 0;
}
EXPORT uint32_t OVxferEnumerateBins(uint32_t index, BinInfo *info) {
    const auto &bins = State.bins[State.loadedJob];
    if (index >= bins.size()) return 99;
    info->word = index;
    // The pointer leads into the stored string, so it holds only until the bins change.
    info->name = const_cast<char *>(bins[index].c_str());
    return 0;
}
EXPORT uint32_t OVxferLoadBinRecords(uint32_t bin, uint32_t *count) {
    // Before any job is loaded, loadedJob is 0xFFFFFFFF; testing it first keeps the second index
    // in range.
    if (State.loadedJob >= State.bins.size() || bin >= State.bins[State.loadedJob].size()) return 43;
    State.loadedBin = bin;
    if (count) *count = 0;
    return 0;
}
EXPORT uint32_t OVxferEnumerateBinRecords(uint32_t, BinRecordInfo *) { return 99; }
EXPORT uint32_t OVxferCreateBin(BinInfo *info) {
    State.bins[State.loadedJob].push_back(info->name);
    return 0;
}
#ifndef FAKE_TRANSFER_INCOMPLETE
EXPORT uint32_t OVxferCreateBinRecord(BinRecordInfo *r) {
    State.recordMade = true;
    State.recordFlag = r->flag;
    State.recordFrameFiles = r->frameFiles;
    State.recordPath = r->path;
    State.recordName = r->name;
    State.recordA = r->textA;
    State.recordB = r->textB;
    State.recordC = r->textC;
    State.recordDuration = r->duration;
    return 0;
}
#endif
