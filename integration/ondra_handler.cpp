// The handler through which applications list the Ondra system's jobs and
// bins and add bins and bin records for their media files.
#include <cmath>
#include <cstring>

#include "zt_files.h"
#include "zt_integration.h"
#include "zt_media.h"

namespace {

// The caller owns the list and frees it in two steps, as create_bin does: Free_List for the nodes,
// then FreeMemoryZT for the header.
List *newList() {
    auto *list = static_cast<List *>(AllocMemoryZT(sizeof(List), ZTMEM_Clear));
    if (list) NewList(list);
    return list;
}

// The size may be that of a larger structure, as for job nodes, provided that it begins with its
// Node. The id is the index by which the transfer library knows the entry.
Node *newNamedNode(size_t size, const char *name, uint32_t id) {
    auto *node = static_cast<Node *>(AllocMemoryZT(size, ZTMEM_Clear));
    if (!node) return nullptr;
    if (!AddName(node, name)) {
        FreeMemoryZT(node);
        return nullptr;
    }
    node->id = id;
    return node;
}

}  // namespace

void *ZTOndraHandler::operator new(size_t size) {
    void *memory = AllocMemoryZT(size, ZTMEM_Clear);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void ZTOndraHandler::operator delete(void *memory) { FreeMemoryZT(memory); }

// No job is loaded yet, which the all-ones number marks until make_bin_list succeeds in loading
// one.
ZTOndraHandler::ZTOndraHandler() : status_(0), job_(0xFFFFFFFF) {
    if (!IsOndraInstalledZT()) status_ = StatusNotAvailable;
}

// Null means that not even the list header could be allocated. On a later failure the entries
// gathered so far are returned, so the caller checks the status as well and frees the list either
// way.
List *ZTOndraHandler::make_job_list() {
    List *list = newList();
    if (!list) {
        status_ = StatusOutOfMemory;
        return nullptr;
    }
    unsigned int count = 0;
    status_ = uint32_t(OVxferLoadJobsZT(&count));
    if (status_) return list;
    for (unsigned int i = 0; i < count; ++i) {
        JobInfo info{};
        status_ = uint32_t(OVxferEnumerateJobsZT(i, &info));
        if (status_) return list;
        // Skipped jobs leave gaps in the ids: with job 1 unnamed, the nodes carry 0 and 2.
        if (!info.name || !*info.name) continue;
        auto *node = reinterpret_cast<ZTOndraJobNode *>(newNamedNode(sizeof(ZTOndraJobNode), info.name, i));
        if (!node) {
            status_ = StatusOutOfMemory;
            return list;
        }
        // The last byte is never copied over and stays zero from the cleared allocation, so a text
        // cut short is still terminated.
        if (info.text) std::strncpy(node->text, info.text, sizeof node->text - 1);
        node->value = info.value;
        AddTail(list, &node->node);
    }
    return list;
}

List *ZTOndraHandler::make_bin_list(unsigned int job) {
    List *list = newList();
    if (!list) {
        status_ = StatusOutOfMemory;
        return nullptr;
    }
    unsigned int count = 0;
    status_ = uint32_t(OVxferLoadBinsZT(job, &count));
    if (status_) return list;
    job_ = job;
    for (unsigned int i = 0; i < count; ++i) {
        BinInfo info{};
        status_ = uint32_t(OVxferEnumerateBinsZT(i, &info));
        if (status_) return list;
        // Unlike the job list, this one keeps entries whose name is empty.
        if (!info.name) continue;
        Node *node = newNamedNode(sizeof(Node), info.name, i);
        if (!node) {
            status_ = StatusOutOfMemory;
            return list;
        }
        AddTail(list, node);
    }
    return list;
}

void ZTOndraHandler::create_bin(unsigned int job, const char *name) {
    status_ = 0;
    if (!name) {
        status_ = StatusMissingArgument;
        return;
    }
    List *bins = make_bin_list(job);
    // The status is tested too, because a list cut short by an error cannot show that the name is
    // free.
    const bool exists = bins && !status_ && Find_Name(bins, name);
    if (bins) {
        Free_List(bins);
        FreeMemoryZT(bins);
    }
    if (status_) return;
    if (exists) {
        status_ = StatusBinExists;
        return;
    }
    BinInfo info{0, const_cast<char *>(name)};
    // This call gets no job number; the job was given when make_bin_list loaded its bins above.
    status_ = uint32_t(OVxferCreateBinZT(&info));
}

void ZTOndraHandler::create_bin_record(unsigned int job, unsigned int bin, char *file, const char *name,
                                       const char *text2, const char *text3, const char *text4, double duration,
                                       bool flag) {
    if (!file || !name) {
        status_ = StatusMissingArgument;
        return;
    }
    ZTFormatDesc *module = GetFormatModuleZT(file);
    if (!module) {
        status_ = StatusNoFormat;
        return;
    }
    char path[1024] = {0};
    if (std::strlen(file) < sizeof path) FileSpecToDosZT(path, file);
    BinRecordInfo record{};
    record.flag = flag ? 1 : 0;
    record.frameFiles = (GetImportPropertiesZT(module) & ZTFP_OneFile) ? 0 : 1;
    record.path = path;
    record.name = name;
    // The texts change order here: the fourth goes to textA, the second to textB and the third to
    // textC.
    record.textA = text4 ? text4 : "";
    record.textB = text2 ? text2 : "";
    record.textC = text3 ? text3 : "";
    // Scaled by a million and rounded to the nearest whole number for durations from zero up: 1.5
    // becomes 1500000.
    record.duration = int64_t(std::trunc(duration * 1000000.0 + 0.5));
    // The job's bins, then the bin's records, are loaded before the record is created. Each step
    // runs only if the one before succeeded, so the status keeps the first error.
    status_ = uint32_t(OVxferLoadBinsZT(job, nullptr));
    if (!status_) status_ = uint32_t(OVxferLoadBinRecordsZT(bin, nullptr));
    if (!status_) status_ = uint32_t(OVxferCreateBinRecordZT(&record));
}
