// The image-file module: numbered sequences (and single files) of the picture
// formats OpenImageIO reads, one file per frame; the pictures of multi-part,
// multi-page and layered files as the clip's streams; render passes as
// G-buffers. Registered after the other built-in modules, so it takes only the
// files none of them claims.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/image_files/image_input.h"
#include "media/formats/image_files/image_output.h"
#include "media/formats/image_files/render_passes.h"
#include "media/formats/module_table.h"
#include "media/format_lookup.h"

namespace zt::media::formats {

namespace {

using namespace zt::media::imagefiles;

// The full set of bits: imageImport returns it as it stands, and imageExport does so unless the
// clip's path names a picture that cannot be written.
constexpr unsigned long ImportBits = ZTFP_Alpha | ZTFP_Read | ZTFP_Write;

// The picture a stream index names (0: the first).
int pictureOf(long streamIndex) { return streamIndex > 0 ? int(streamIndex - 1) : 0; }

// Empties clip->streams, freeing each node after its name. The Node pointer is freed as the whole
// block, so ZTStreamNode must keep its node member first. On an empty list this does nothing.
void dropStreams(ZTClip *clip) {
    while (Node *node = RemHead(&clip->streams)) {
        FreeMemoryZT(node->name);
        FreeMemoryZT(node);
    }
}

// The node joins the list only after its name is set, so a failure here leaves the list unchanged
// and the caller has only the earlier streams to drop.
bool addStream(ZTClip *clip, const PictureInfo &picture, int number) {
    auto *stream = static_cast<ZTStreamNode *>(AllocMemoryZT(sizeof(ZTStreamNode), ZTMEM_Clear));
    if (!stream) return false;
    if (!AddName(&stream->node, picture.name.c_str())) {
        FreeMemoryZT(stream);
        return false;
    }
    // The number counts from 0, while pictureOf takes stream index number + 1 to the same picture.
    stream->moduleWord0 = uint32_t(number);
    stream->moduleWord1 = picture.gbufferChannels;
    stream->width = picture.width;
    stream->height = picture.height;
    stream->depth = picture.hasAlpha ? 32 : 24;
    AddTail(&clip->streams, &stream->node);
    return true;
}

// Fills the clip from the file's headers without decoding pixels. The first picture gives the clip
// its own size, depth and alpha. A null path or a file that cannot be described fails before the
// clip is changed.
int imageOpen(ZTClip *clip, TagItem *) {
    FileInfo info;
    if (!clip->fileSpec || !describeFile(clip->fileSpec, info)) {
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    // describeFile succeeds only with at least one picture, so front() has an element to return.
    const PictureInfo &first = info.pictures.front();
    clip->width = first.width;
    clip->height = first.height;
    clip->depth = first.hasAlpha ? 32 : 24;
    clip->sourceFrames = 1;
    clip->contents = 1;
    clip->gbufferChannels = first.gbufferChannels;
    // Streams of an earlier open must go first, or the pictures would be listed twice. A file with
    // a single picture then leaves the list empty.
    dropStreams(clip);
    if (info.pictures.size() > 1)
        for (size_t i = 0; i < info.pictures.size(); ++i)
            if (!addStream(clip, info.pictures[i], int(i))) {
                // When memory runs out part way, the list is emptied again, so it holds either
                // every described picture or none.
                dropStreams(clip);
                files::setError(ZTERR_General);
                return 0;
            }
    // The file says what its alpha is; nothing is left to guessing.
    clip->alphaMode = first.hasAlpha ? ZTAlphaStored : ZTAlphaOpaque;
    clip->alphaInvert = 0;
    clip->alphaPremultiplied = first.hasAlpha && first.premultiplied ? 1 : 0;
    clip->matteColour = ZTFloatRGB{0, 0, 0, 0};
    clip->flags |= ZTCF_AlphaSettled;
    return 1;
}

// imageOpen keeps no file handle in the clip, and later calls start again from clip->fileSpec, so
// there is none to close here.
void imageClose(ZTClip *) {}

// Only checks that the path can be written; the picture itself is stored by imageWriteFrame.
int imageCreate(ZTClip *clip, unsigned long) { return clip->fileSpec && canWrite(clip->fileSpec) ? 1 : 0; }

int succeed(ZTClip *, int) { return 1; }

int imageReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *, long, long, long streamIndex) {
    // imageOpen gives the clip exactly one frame, so an index other than 0 fails.
    if (index != 0 || !clip->fileSpec) return 0;
    // Stream indexes 0 and 1 both read picture 0, and index 3 reads picture 2.
    return readPicture(clip->fileSpec, pictureOf(streamIndex), bitmap) ? 1 : 0;
}

// Writes to clip->fileSpec whatever the index is; the index only raises the frame count.
int imageWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTRectT<long> *region) {
    if (!clip->fileSpec || !bitmap) return 0;
    // A clip depth of 32 asks for alpha by itself. At depth 0 the alpha mode decides, and any
    // other depth, such as 24, stores none.
    const bool alpha = clip->depth == 32 || (clip->depth == 0 && clip->alphaMode == ZTAlphaStored);
    const bool premultiplied = clip->alphaMode == ZTAlphaStored && clip->alphaPremultiplied;
    if (bitmap->depth == 64 || bitmap->depth == 128) {
        // High-precision frames are stored as they are, alpha uninterpreted.
        if (!writePicture(clip->fileSpec, bitmap, alpha, premultiplied)) return 0;
        // The count grows only after a successful write and never shrinks: index 4 makes it at
        // least 5, and a negative index counts as 0.
        clip->sourceFrames = std::max<int32_t>(clip->sourceFrames, int32_t(std::max(index, 0L)) + 1);
        return 1;
    }
    if (bitmap->depth != 32) return 0;
    // The interpreted pixels go into a bitmap of their own, which is freed whether or not the
    // write succeeds.
    ZTBitmap *stored = AllocBitmapZT(bitmap->width, bitmap->height, 32);
    if (!stored) return 0;
    InterpretAlphaZT(clip, bitmap, stored, region);
    const bool ok = writePicture(clip->fileSpec, stored, alpha, premultiplied);
    FreeBitmapZT(stored);
    if (ok) clip->sourceFrames = std::max<int32_t>(clip->sourceFrames, int32_t(std::max(index, 0L)) + 1);
    return ok ? 1 : 0;
}

int imageReadGBuffers(ZTClip *clip, long index, unsigned long mask, ZTGBufferArray *gbuffers, long streamIndex) {
    if (index != 0 || !clip->fileSpec || !gbuffers) return 0;
    return readPasses(clip->fileSpec, pictureOf(streamIndex), mask, gbuffers) ? 1 : 0;
}

int imageProbe(ZTFormatDesc *module, const char *path, unsigned long creator, unsigned long type,
               unsigned long extensionWord) {
    // A file without an extension word is refused before genericProbe is asked, whatever its
    // creator and type codes are.
    return extensionWord && genericProbe(module, path, creator, type, extensionWord);
}

unsigned long imageImport(ZTFormatDesc *) { return ImportBits; }

unsigned long imageExport(ZTFormatDesc *, ZTClip *clip) {
    // Takes back the write bit only when there is a path to judge. Without a clip or a path, the
    // full set is returned.
    if (clip && clip->fileSpec && !canWrite(clip->fileSpec)) return ZTFP_Alpha | ZTFP_Read;
    return ImportBits;
}

}  // namespace

// Returns false before any callback is set if the identity, the extension list or its memory is
// lacking. The set drops repeated words and the zero word is skipped, so extCount counts distinct,
// usable words.
bool fillImageFilesModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 504007, "Image Files", ZTFourCC("    "), ZTFourCC("    "), 0, 0, 0))
        return false;
    // Every extension OpenImageIO reads, as extension words (the first three
    // characters: tiff and tif are one word).
    std::set<uint32_t> words;
    for (const std::string &ext : readableExtensions())
        if (uint32_t word = uint32_t(extensionWordOfText(ext.c_str()))) words.insert(word);
    if (words.empty()) return false;
    // The words are copied out of the local set because the module needs them after this function
    // returns.
    module->extensions = static_cast<uint32_t *>(AllocMemoryZT(sizeof(uint32_t) * words.size(), 0));
    if (!module->extensions) return false;
    module->extCount = int32_t(words.size());
    std::copy(words.begin(), words.end(), module->extensions);
    module->open = imageOpen;
    module->close = imageClose;
    module->create = imageCreate;
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = imageReadFrame;
    module->writeFrame = imageWriteFrame;
    module->readGBuffers = imageReadGBuffers;
    module->probe = imageProbe;
    module->importProperties = imageImport;
    module->exportProperties = imageExport;
    return true;
}

}  // namespace zt::media::formats
