// Opening clips from files, reopening and closing them, and the transfer bracket.
#include <cmath>
#include <cstring>
#include <string>

#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "media/footage_presets.h"
#include "media/format_lookup.h"
#include "media/sequence_template_file.h"
#include "platform/file_system.h"
#include "zt_files.h"

namespace {

using zt::files::setError;

// Guesses the alpha interpretation of a newly opened clip. False only when
// memory ran out: the open then fails. A frame 0 that cannot be read leaves a
// 32-bit clip with its alpha taken as stored, never as opaque.
bool settleAlpha(ZTClip *clip) {
    if (GuessAlphaZT(clip)) return true;
    if (GetErrorZT() == ZTERR_General) return false;
    if (clip->depth == 32) {
        clip->alphaMode = ZTAlphaStored;
        clip->alphaInvert = 0;
        clip->alphaPremultiplied = 0;
    }
    return true;
}

// Another stream of an open clip, as a clip of its own. The copy gets module
// state of its own, so it reads frames without borrowing the source's.
ZTClip *openStream(ZTClip *clip, ZTClip *source, long number) {
    if (!CloneClipZT(source, clip)) {
        FreeClipZT(clip);
        return nullptr;
    }
    clip->flags &= ~uint32_t(ZTCF_Open | ZTCF_InIO);
    Node *node = number > 0 ? List_Entry(&clip->streams, number - 1) : nullptr;
    if (!node || !OpenClipZT(clip, static_cast<TagItem *>(nullptr))) {
        FreeClipZT(clip);
        return nullptr;
    }
    auto *stream = reinterpret_cast<ZTStreamNode *>(List_Entry(&clip->streams, number - 1));
    if (!stream) {
        CloseClipZT(clip);
        FreeClipZT(clip);
        return nullptr;
    }
    clip->width = stream->width;
    clip->height = stream->height;
    clip->depth = stream->depth;
    clip->streamIndex = int32_t(number);
    clip->flags &= ~uint32_t(ZTCF_AlphaSettled);
    if (!settleAlpha(clip)) {
        CloseClipZT(clip);
        FreeClipZT(clip);
        setError(ZTERR_General);
        return nullptr;
    }
    setError(ZTERR_None);
    return clip;
}

void applyFootagePreset(ZTClip *clip) {
    double rate = 0, aspect = 0;
    bool noAspect = std::fabs(clip->pixelAspect) < 0.000005;
    if (zt::media::footagePresetFor(clip->width, clip->height, &rate, &aspect)) {
        if (noAspect) clip->pixelAspect = aspect;
        if (std::fabs(clip->frameRate - 30.0) < 0.000005) clip->frameRate = clip->fileRate = clip->openRate = rate;
    } else if (noAspect) {
        clip->pixelAspect = 1.0;
    }
}

}  // namespace

ZTClip *OpenClipZT(const char *path, TagItem *tags) {
    setError(ZTERR_None);
    ZTClip *clip = NewClipZT();
    if (!clip) {
        setError(ZTERR_General);
        return nullptr;
    }
    TagItem *sourceTag = FindTagItem(ZTOC_Clip, tags);
    TagItem *streamTag = FindTagItem(ZTOC_Stream, tags);
    if (sourceTag && streamTag && sourceTag->data)
        return openStream(clip, reinterpret_cast<ZTClip *>(sourceTag->data), long(streamTag->data));

    if (!path || !(clip->fileSpec = MakeFileSpecZT(path))) {
        setError(path ? ZTERR_General : ZTERR_NotFound);
        FreeClipZT(clip);
        return nullptr;
    }
    // A sequence named by its template opens at its first file.
    if (!FileExistsZT(clip->fileSpec)) {
        if (char *first = zt::media::firstFileOfTemplate(clip->fileSpec)) {
            FreeFileSpecZT(clip->fileSpec);
            clip->fileSpec = first;
        }
    }
    if (!FileExistsZT(clip->fileSpec)) {
        setError(ZTERR_NotFound);
        FreeClipZT(clip);
        return nullptr;
    }
    // A FIFO, socket or device would block or never end when read: only files and folders hold clips.
    if (zt::platform::PathInfo info; zt::platform::pathInfo(clip->fileSpec, true, &info) == 0 && !info.isRegular &&
                                     !info.isFolder) {
        setError(ZTERR_BadFormat);
        FreeClipZT(clip);
        return nullptr;
    }
    // Files carry no type or creator codes here; the extension decides.
    unsigned long extensionWord = ExtensionWordZT(clip->fileSpec);
    if (TagItem *ext = FindTagItem(ZTOC_Extension, tags); ext && ext->data) {
        const char *text = reinterpret_cast<const char *>(ext->data);
        extensionWord = zt::media::extensionWordOfText(*text == '.' ? text + 1 : text);
    }
    clip->format = zt::media::probeModules(clip->fileSpec, extensionWord);
    if (!clip->format || !clip->format->open) {
        setError(ZTERR_BadFormat);
        FreeClipZT(clip);
        return nullptr;
    }
    TagItem *rateTag = FindTagItem(ZTOC_FileRate, tags);
    clip->fileRate = rateTag && rateTag->data ? *reinterpret_cast<const double *>(rateTag->data) : 30.0;
    setError(ZTERR_ModuleFailed);
    if (!clip->format->open(clip, tags)) {
        if (GetErrorZT() == ZTERR_None) setError(ZTERR_ModuleFailed);
        FreeClipZT(clip);
        return nullptr;
    }
    unsigned long imports = zt::media::importProperties(clip->format);
    if ((imports & ZTFP_Read) && !(imports & ZTFP_OneFile)) {
        setError(ZTERR_ModuleFailed);
        if (!SequenceCheckZT(clip, tags)) {
            if (GetErrorZT() == ZTERR_None) setError(ZTERR_ModuleFailed);
            uint32_t error = GetErrorZT();
            if (clip->format->close) clip->format->close(clip);
            FreeClipZT(clip);
            setError(error);
            return nullptr;
        }
    }
    setError(ZTERR_None);
    clip->frameRate = clip->openRate = clip->fileRate;
    clip->frameCount = clip->sourceFrames;
    clip->streamIndex = 0;
    if (streamTag && long(streamTag->data) > 0) {
        if (Node *node = List_Entry(&clip->streams, long(streamTag->data) - 1)) {
            auto *stream = reinterpret_cast<ZTStreamNode *>(node);
            clip->width = stream->width;
            clip->height = stream->height;
            clip->depth = stream->depth;
            clip->streamIndex = int32_t(streamTag->data);
        }
    }
    applyFootagePreset(clip);
    clip->flags |= ZTCF_Open;
    if (FindTagItem(ZTOC_NoAlphaGuess, tags)) {
        clip->alphaMode = clip->depth == 32 ? ZTAlphaStored : ZTAlphaOpaque;
        clip->alphaInvert = 0;
        clip->alphaPremultiplied = 0;
        clip->flags |= ZTCF_AlphaSettled;
    } else if (!(clip->flags & ZTCF_AlphaSettled)) {
        if (!settleAlpha(clip)) {
            CloseClipZT(clip);
            FreeClipZT(clip);
            setError(ZTERR_General);
            return nullptr;
        }
        setError(ZTERR_None);
    }
    return clip;
}

ZTClip *OpenClipZT(const char *path, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, OpenClipZT(path, zt_tags)); }

int OpenClipZT(ZTClip *clip, TagItem *tags) {
    if (!clip || !clip->format) return 0;
    if (clip->flags & ZTCF_Open) return 1;
    if (!clip->format->open) return 0;
    setError(ZTERR_ModuleFailed);
    ZTClip *kept = CloneClipZT(clip, nullptr);
    if (!kept) return 0;
    setError(ZTERR_ModuleFailed);
    if (clip->fileSpec && IsSequenceZT(clip->fileSpec)) {
        // The module opens the file of the first frame.
        std::string first(clip->fileSpec);
        first.resize(first.size() + 16, 0);
        long number = clip->seqNumbers ? clip->seqNumbers[0] : 0;
        if (SequenceNumberToNameValidateZT(first.data(), number)) {
            if (char *spec = MakeFileSpecZT(first.c_str())) {
                FreeFileSpecZT(clip->fileSpec);
                clip->fileSpec = spec;
            }
        }
        setError(ZTERR_ModuleFailed);
    }
    int ok = clip->format->open(clip, tags);
    if (!ok && GetErrorZT() == ZTERR_None) setError(ZTERR_ModuleFailed);
    uint32_t error = GetErrorZT();
    const int32_t width = clip->width, height = clip->height, depth = clip->depth, frames = clip->sourceFrames;
    const uint32_t contents = clip->contents;
    // The kept settings go back over what the module filled in, the template path among them.
    CloneClipZT(kept, clip);
    FreeClipZT(kept);
    if (ok && (clip->flags & ZTCF_Created)) {
        // A clip made for writing knew nothing of its file but what it wrote:
        // the file now says what it holds.
        clip->width = width, clip->height = height, clip->depth = depth;
        clip->sourceFrames = frames;
        clip->contents = contents;
        if (!clip->runs) clip->frameCount = frames;
    }
    if (!ok) {
        setError(error);
        return 0;
    }
    setError(ZTERR_None);
    // Opened again, the file is read: closing it must not finish it as a new file.
    clip->flags = (clip->flags & ~uint32_t(ZTCF_Created)) | ZTCF_Open;
    return 1;
}

int OpenClipZT(ZTClip *clip, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, OpenClipZT(clip, zt_tags)); }

void CloseClipZT(ZTClip *clip) {
    if (!clip) return;
    if (clip->format && (clip->flags & ZTCF_Open) && clip->format->close) clip->format->close(clip);
    FreeBitmapZT(clip->fieldCache);
    clip->fieldCache = nullptr;
    clip->flags &= ~uint32_t(ZTCF_Open);
}

int BeginClipIOZT(ZTClip *clip, TagItem *) {
    if (!clip) return 0;
    setError(ZTERR_None);
    if (clip->format && clip->format->beginIO && !clip->format->beginIO(clip, int(clip->flags & ZTCF_Created))) {
        setError(ZTERR_ModuleFailed);
        return 0;
    }
    clip->flags |= ZTCF_InIO;
    return 1;
}

int BeginClipIOZT(ZTClip *clip, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, BeginClipIOZT(clip, zt_tags)); }

int EndClipIOZT(ZTClip *clip, TagItem *) {
    if (!clip) return 0;
    setError(ZTERR_None);
    int result = 1;
    if (clip->format && clip->format->endIO) result = clip->format->endIO(clip, int(clip->flags & ZTCF_Created));
    clip->flags &= ~uint32_t(ZTCF_InIO);
    return result;
}

int EndClipIOZT(ZTClip *clip, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, EndClipIOZT(clip, zt_tags)); }
