// The Ondra system's transfer library: found once through the machine value
// of its main folder, complete only with all twelve entry points; and the
// counted hold of the hardware codec the media layers borrow from it.
//
// The hold is taken by audio playback, which any thread may start, as well as
// by the movie modules on the main thread: the loading, the counter and the
// calls into the transfer library that go with it are serialised by one lock.
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "gui/windows/window_layer.h"
#include "integration/registry_store.h"
#include "platform/code_modules.h"
#include "zt_gui.h"
#include "zt_integration.h"

namespace {

using GetVersion = uint32_t (*)(ZTHandle window);
using FreeResources = uint32_t (*)(uint32_t waitLimit);
using NoArguments = uint32_t (*)();
using CountOut = uint32_t (*)(uint32_t *count);
using IndexCountOut = uint32_t (*)(uint32_t index, uint32_t *count);
using EnumerateJob = uint32_t (*)(uint32_t index, JobInfo *info);
using EnumerateBin = uint32_t (*)(uint32_t index, BinInfo *info);
using EnumerateBinRecord = uint32_t (*)(uint32_t index, BinRecordInfo *info);
using CreateBin = uint32_t (*)(BinInfo *info);
using CreateBinRecord = uint32_t (*)(BinRecordInfo *info);

struct EntryPoints {
    GetVersion getVersion;
    FreeResources freeResources;
    NoArguments setCodecAvailable;
    NoArguments shutDown;
    CountOut loadJobs;
    EnumerateJob enumerateJobs;
    IndexCountOut loadBins;
    EnumerateBin enumerateBins;
    IndexCountOut loadBinRecords;
    EnumerateBinRecord enumerateBinRecords;
    CreateBin createBin;
    CreateBinRecord createBinRecord;
};

struct TransferState {
    zt::platform::CodeModule library = nullptr;
    bool tried = false;
    bool complete = false;
    EntryPoints entries{};
    int32_t holds = 0;
};

TransferState Transfer;
// Guards Transfer's loading, unloading and hold counter.
std::mutex TransferLock;

constexpr unsigned long NotAvailable = 7;

template <class F>
bool lookUp(F *slot, const char *name) {
    *slot = reinterpret_cast<F>(zt::platform::codeModuleSymbol(Transfer.library, name));
    return *slot != nullptr;
}

ZTHandle mainWindowHandle() {
    ZTWindow *window = ZTEnv ? zt::wl::mainWindow() : nullptr;
    return window ? reinterpret_cast<ZTHandle>(window->nativeWindow) : nullptr;
}

void loadTransferLibrary() {
    // The folder is a machine value, at most 255 characters as the editing system stores it.
    zt::registry::Value value;
    if (!zt::registry::readValue(zt::registry::Scope::Machine, "Software\\orvane\\ondra", "Main Directory", &value) ||
        value.type != zt::registry::ValueType::Text || value.data.size() > 255)
        return;
    std::string folder = value.data;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(folder, ec)) return;
    if (folder.back() != '/') folder += '/';
    folder += "OVxferR.so";
    Transfer.library = zt::platform::openCodeModule(folder.c_str(), false);
    if (!Transfer.library) return;
    EntryPoints &e = Transfer.entries;
    if (!lookUp(&e.getVersion, "OVxferGetVersion") || e.getVersion(mainWindowHandle()) == 0) {
        zt::platform::closeCodeModule(Transfer.library);
        Transfer.library = nullptr;
        e = {};
        return;
    }
    const bool all = lookUp(&e.freeResources, "OVxferFreeResources") &&
                     lookUp(&e.setCodecAvailable, "OVxferSetCodecAvailable") &&
                     lookUp(&e.shutDown, "OVxferShutDown") && lookUp(&e.loadJobs, "OVxferLoadJobs") &&
                     lookUp(&e.enumerateJobs, "OVxferEnumerateJobs") && lookUp(&e.loadBins, "OVxferLoadBins") &&
                     lookUp(&e.enumerateBins, "OVxferEnumerateBins") &&
                     lookUp(&e.loadBinRecords, "OVxferLoadBinRecords") &&
                     lookUp(&e.enumerateBinRecords, "OVxferEnumerateBinRecords") &&
                     lookUp(&e.createBin, "OVxferCreateBin") && lookUp(&e.createBinRecord, "OVxferCreateBinRecord");
    if (!all) {
        e = {};
        zt::platform::closeCodeModule(Transfer.library);
        Transfer.library = nullptr;
        return;
    }
    Transfer.complete = true;
}

// Caller holds TransferLock.
void initializeLocked() {
    if (Transfer.tried) return;
    Transfer.tried = true;
    loadTransferLibrary();
}

// Caller holds TransferLock.
void releaseLocked() {
    --Transfer.holds;
    initializeLocked();
    if (Transfer.complete && Transfer.holds <= 0) Transfer.entries.setCodecAvailable();
}

// The entry point while the library is loaded and complete, else null; taken
// under the lock, called outside it (the transfer library may take its time).
template <class F>
F entry(F EntryPoints::*slot) {
    std::lock_guard<std::mutex> hold(TransferLock);
    return Transfer.complete ? Transfer.entries.*slot : nullptr;
}

}  // namespace

void InitializeOVxferZT(void) {
    std::lock_guard<std::mutex> hold(TransferLock);
    initializeLocked();
}

int IsOVxferLoadedZT(void) {
    std::lock_guard<std::mutex> hold(TransferLock);
    return Transfer.complete ? 1 : 0;
}

void UnloadOVxferZT(void) {
    std::lock_guard<std::mutex> hold(TransferLock);
    if (Transfer.library) {
        if (Transfer.entries.shutDown) Transfer.entries.shutDown();
        zt::platform::closeCodeModule(Transfer.library);
    }
    Transfer.library = nullptr;
    Transfer.entries = {};
    Transfer.tried = false;
    Transfer.complete = false;
}

int IsOndraInstalledZT(void) {
    InitializeOVxferZT();
    return IsOVxferLoadedZT();
}

int RequestOndraCodecZT(unsigned long waitLimit) {
    // The lock stays held while the editing system frees the codec, so a
    // second holder never returns before the first one has it.
    std::lock_guard<std::mutex> hold(TransferLock);
    ++Transfer.holds;
    initializeLocked();
    if (!Transfer.complete || Transfer.holds > 1) return 1;
    if (Transfer.entries.freeResources(uint32_t(waitLimit)) != 0) return 1;
    releaseLocked();
    return 0;
}

void ReleaseOndraCodecZT(void) {
    std::lock_guard<std::mutex> hold(TransferLock);
    releaseLocked();
}

unsigned long OVxferLoadJobsZT(unsigned int *count) {
    auto f = entry(&EntryPoints::loadJobs);
    return f ? f(count) : NotAvailable;
}
unsigned long OVxferEnumerateJobsZT(unsigned int index, JobInfo *info) {
    auto f = entry(&EntryPoints::enumerateJobs);
    return f ? f(index, info) : NotAvailable;
}
unsigned long OVxferLoadBinsZT(unsigned int job, unsigned int *count) {
    auto f = entry(&EntryPoints::loadBins);
    return f ? f(job, count) : NotAvailable;
}
unsigned long OVxferEnumerateBinsZT(unsigned int index, BinInfo *info) {
    auto f = entry(&EntryPoints::enumerateBins);
    return f ? f(index, info) : NotAvailable;
}
unsigned long OVxferLoadBinRecordsZT(unsigned int bin, unsigned int *count) {
    auto f = entry(&EntryPoints::loadBinRecords);
    return f ? f(bin, count) : NotAvailable;
}
unsigned long OVxferEnumerateBinRecordsZT(unsigned int index, BinRecordInfo *info) {
    auto f = entry(&EntryPoints::enumerateBinRecords);
    return f ? f(index, info) : NotAvailable;
}
unsigned long OVxferCreateBinZT(BinInfo *info) {
    auto f = entry(&EntryPoints::createBin);
    return f ? f(info) : NotAvailable;
}
unsigned long OVxferCreateBinRecordZT(BinRecordInfo *info) {
    auto f = entry(&EntryPoints::createBinRecord);
    return f ? f(info) : NotAvailable;
}
unsigned long OVxferFreeResourcesZT(unsigned int waitLimit) {
    auto f = entry(&EntryPoints::freeResources);
    return f ? f(waitLimit) : NotAvailable;
}
unsigned long OVxferSetCodecAvailableZT(void) {
    auto f = entry(&EntryPoints::setCodecAvailable);
    return f ? f() : NotAvailable;
}
