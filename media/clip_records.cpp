// Making, copying and freeing clip records.
#include <cstring>
#include <new>

#include "files/system_errors.h"
#include "media/format_lookup.h"
#include "media/options_blocks.h"
#include "media/scratch_folder.h"
#include "zt_files.h"

namespace {

using zt::files::setError;
using zt::media::copyOptionsBlock;
using zt::media::dropOptionsBlock;

void freeStreams(List *streams) {
    while (Node *node = RemHead(streams)) {
        FreeMemoryZT(node->name);
        FreeMemoryZT(node);
    }
}

template <class T>
T *copyArray(const T *from, size_t count, size_t room) {
    if (!from) return nullptr;
    auto *to = static_cast<T *>(AllocMemoryZT(sizeof(T) * (room ? room : 1), ZTMEM_Clear));
    if (to) std::memcpy(to, from, sizeof(T) * count);
    return to;
}

// The clip's owned parts, copied before anything of the target is touched so
// a failure leaves the target as it was.
struct ClipParts {
    ZTOptionsBlock *options = nullptr;
    ZTOptionsBlock *audioOptions = nullptr;
    char *fileSpec = nullptr;
    int32_t *runs = nullptr;
    int32_t *seqNumbers = nullptr;
    List streams;

    ClipParts() { NewList(&streams); }
    void release() {
        dropOptionsBlock(&options);
        dropOptionsBlock(&audioOptions);
        FreeFileSpecZT(fileSpec);
        FreeMemoryZT(runs);
        FreeMemoryZT(seqNumbers);
        freeStreams(&streams);
        fileSpec = nullptr;
        runs = seqNumbers = nullptr;
    }

    bool copyFrom(const ZTClip *source) {
        if (source->options && !(options = copyOptionsBlock(source->options))) return false;
        if (source->audioOptions && !(audioOptions = copyOptionsBlock(source->audioOptions))) return false;
        if (source->fileSpec && !(fileSpec = CopyFileSpecZT(source->fileSpec))) return false;
        if (source->runs) {
            size_t count = size_t(source->runCount > 0 ? source->runCount : 0);
            size_t room = size_t(source->runCapacity > source->runCount ? source->runCapacity : source->runCount);
            if (!(runs = copyArray(source->runs, 2 * count, 2 * room))) return false;
        }
        if (source->seqNumbers) {
            size_t count = size_t(source->sourceFrames > 0 ? source->sourceFrames : 0);
            if (!(seqNumbers = copyArray(source->seqNumbers, count, count))) return false;
        }
        for (Node *n = source->streams.head; n->succ; n = n->succ) {
            auto *copy = static_cast<ZTStreamNode *>(AllocMemoryZT(sizeof(ZTStreamNode), 0));
            if (!copy) return false;
            std::memcpy(copy, n, sizeof(ZTStreamNode));
            copy->node.name = nullptr;
            AddTail(&streams, &copy->node);
            if (n->name && !AddName(&copy->node, n->name)) return false;
        }
        return true;
    }
};

}  // namespace

ZTClip *NewClipZT(void) {
    if (!ZTEnv) return nullptr;
    auto *clip = static_cast<ZTClip *>(AllocMemoryZT(sizeof(ZTClip), ZTMEM_Clear));
    if (!clip) {
        setError(ZTERR_General);
        return nullptr;
    }
    clip->clipId = zt::media::nextClipId();
    clip->seqStep = 1;
    clip->alphaPremultiplied = 1;
    clip->fillColour = 0xFF000000;
    clip->lastFrame = -1;
    // A new clip runs at the rate stored frames have until someone says otherwise;
    // a rate of 0 would put every time at frame 0.
    clip->frameRate = clip->fileRate = clip->openRate = 30.0;
    NewList(&clip->streams);
    clip->format = zt::media::defaultModule(true);
    return clip;
}

ZTClip *CloneClipZT(ZTClip *source, ZTClip *target) {
    if (!source || source == target) return nullptr;
    ClipParts parts;
    if (!parts.copyFrom(source)) {
        parts.release();
        setError(ZTERR_General);
        return nullptr;
    }
    bool made = !target;
    if (made && !(target = NewClipZT())) {
        parts.release();
        return nullptr;
    }
    // The target's own parts go; its identity, module state and field cache stay.
    dropOptionsBlock(&target->options);
    dropOptionsBlock(&target->audioOptions);
    FreeMemoryZT(target->runs);
    FreeMemoryZT(target->seqNumbers);
    FreeFileSpecZT(target->fileSpec);
    freeStreams(&target->streams);

    uint32_t clipId = target->clipId;
    void *moduleData = target->moduleData;
    ZTBitmap *fieldCache = target->fieldCache;
    std::memcpy(static_cast<void *>(target), source, sizeof(ZTClip));
    target->clipId = clipId;
    target->moduleData = moduleData;
    target->fieldCache = fieldCache;
    target->options = parts.options;
    target->audioOptions = parts.audioOptions;
    target->fileSpec = parts.fileSpec;
    target->runs = parts.runs;
    target->seqNumbers = parts.seqNumbers;
    NewList(&target->streams);
    while (Node *node = RemHead(&parts.streams)) AddTail(&target->streams, node);
    if (!target->runs) target->runCapacity = target->runCount = 0;
    return target;
}

void FreeClipZT(ZTClip *clip) {
    if (!clip) return;
    // A clip freed while open would lose its file and module state (and a new
    // file would never be finished): close it first.
    if (clip->flags & ZTCF_Open) CloseClipZT(clip);
    // Every scratch frame the clip made, also those its run list no longer shows.
    zt::media::deleteScratchFrames(clip->clipId, clip->lastTempFrame);
    dropOptionsBlock(&clip->options);
    dropOptionsBlock(&clip->audioOptions);
    FreeMemoryZT(clip->runs);
    FreeMemoryZT(clip->seqNumbers);
    freeStreams(&clip->streams);
    FreeFileSpecZT(clip->fileSpec);
    FreeBitmapZT(clip->fieldCache);
    FreeMemoryZT(clip);
}

int CreateClipZT(ZTClip *clip, unsigned long createFlags) {
    setError(ZTERR_None);
    if (!clip) return 0;
    if (!clip->format && clip->fileSpec) {
        if ((clip->format = zt::media::moduleByExtension(ExtensionWordZT(clip->fileSpec))))
            dropOptionsBlock(&clip->options);
    }
    if (!clip->format) {
        if ((clip->format = zt::media::defaultModule(false))) dropOptionsBlock(&clip->options);
    }
    if (!clip->format || !clip->format->create) {
        setError(ZTERR_ModuleFailed);
        return 0;
    }
    unsigned long exports = zt::media::exportProperties(clip);
    if (((clip->contents & 2) && !(exports & ZTFP_WriteSound)) || ((clip->contents & 1) && !(exports & ZTFP_Write))) {
        setError(ZTERR_ModuleFailed);
        return 0;
    }
    clip->createFlags = uint32_t(createFlags);
    if (!clip->format->create(clip, createFlags)) {
        // A file the module could not make keeps the file layer's reason (no
        // such folder, access denied, disk full...); anything else is the module's failure.
        switch (GetErrorZT()) {
        case ZTERR_Cancelled:
        case ZTERR_CreateFailed:
        case ZTERR_AccessDenied:
        case ZTERR_WriteProtected:
        case ZTERR_NotFound:
        case ZTERR_DiskFull: break;
        default: setError(ZTERR_ModuleFailed);
        }
        return 0;
    }
    clip->sourceFrames = 0;
    clip->flags |= ZTCF_Created | ZTCF_Open;
    return 1;
}
