// The Ondra system's transfer library: found once through the machine value
// of its main folder, complete only with all twelve entry points; and the
// counted hold of the hardware codec the media layers borrow from it.
#include <filesystem>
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

}  // namespace

void InitializeOVxferZT(void) {
    if (Transfer.tried) return;
    Transfer.tried = true;
    loadTransferLibrary();
}

int IsOVxferLoadedZT(void) { return Transfer.complete ? 1 : 0; }

void UnloadOVxferZT(void) {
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
    ++Transfer.holds;
    InitializeOVxferZT();
    if (!Transfer.complete || Transfer.holds > 1) return 1;
    if (Transfer.entries.freeResources(uint32_t(waitLimit)) != 0) return 1;
    ReleaseOndraCodecZT();
    return 0;
}

void ReleaseOndraCodecZT(void) {
    --Transfer.holds;
    InitializeOVxferZT();
    if (Transfer.complete && Transfer.holds <= 0) Transfer.entries.setCodecAvailable();
}

unsigned long OVxferLoadJobsZT(unsigned int *count) {
    return Transfer.complete ? Transfer.entries.loadJobs(count) : NotAvailable;
}
unsigned long OVxferEnumerateJobsZT(unsigned int index, JobInfo *info) {
    return Transfer.complete ? Transfer.entries.enumerateJobs(index, info) : NotAvailable;
}
unsigned long OVxferLoadBinsZT(unsigned int job, unsigned int *count) {
    return Transfer.complete ? Transfer.entries.loadBins(job, count) : NotAvailable;
}
unsigned long OVxferEnumerateBinsZT(unsigned int index, BinInfo *info) {
    return Transfer.complete ? Transfer.entries.enumerateBins(index, info) : NotAvailable;
}
unsigned long OVxferLoadBinRecordsZT(unsigned int bin, unsigned int *count) {
    return Transfer.complete ? Transfer.entries.loadBinRecords(bin, count) : NotAvailable;
}
unsigned long OVxferEnumerateBinRecordsZT(unsigned int index, BinRecordInfo *info) {
    return Transfer.complete ? Transfer.entries.enumerateBinRecords(index, info) : NotAvailable;
}
unsigned long OVxferCreateBinZT(BinInfo *info) {
    return Transfer.complete ? Transfer.entries.createBin(info) : NotAvailable;
}
unsigned long OVxferCreateBinRecordZT(BinRecordInfo *info) {
    return Transfer.complete ? Transfer.entries.createBinRecord(info) : NotAvailable;
}
unsigned long OVxferFreeResourcesZT(unsigned int waitLimit) {
    return Transfer.complete ? Transfer.entries.freeResources(waitLimit) : NotAvailable;
}
unsigned long OVxferSetCodecAvailableZT(void) {
    return Transfer.complete ? Transfer.entries.setCodecAvailable() : NotAvailable;
}
