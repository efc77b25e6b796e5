// Fuzz target: picture files of the image-file module, opened and read through
// the clip layer, with their streams and render passes. The first byte picks
// the file's extension (and so the reader), the rest is the file.
#include "clip_file_fuzzing.h"

// OpenImageIO's PNG reader leaks its error text when libpng abandons a damaged
// file (the error unwinds past the text's owner); the allocation is
// std::string's own, so only such leaks are waived.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() { return "leak:_M_assign\n"; }

namespace {

const char *const Extensions[] = {"png", "exr", "tif", "dpx", "tga", "bmp", "jpg"};

// Streams and G-buffers of the file, within the same pixel cap as frames.
void readExtras(const std::string &path) {
    ZTClip *clip = OpenClipZT(const_cast<char *>(path.c_str()), ZTOC_NoAlphaGuess, 1ul, ZTOC_SingleFrame, 1ul, TagDone);
    if (!clip) return;
    if (clip->gbufferChannels && long(clip->width) * clip->height <= zt::fuzz::MaxPixels) {
        ZTGBufferArray gbuffers{};
        GetGBuffersZT(clip, GBM_All, &gbuffers, nullptr, nullptr, ZTGB_Width, 7ul, ZTGB_Height, 5ul, TagDone);
        FreeGBufferArrayZT(&gbuffers);
    }
    long number = 1;
    for (Node *n = clip->streams.head; n->succ && number <= 4; n = n->succ, ++number) {
        const auto *stream = reinterpret_cast<const ZTStreamNode *>(n);
        if (stream->width <= 0 || stream->height <= 0 || long(stream->width) * stream->height > zt::fuzz::MaxPixels)
            continue;
        ZTClip *part = OpenClipZT(static_cast<char *>(nullptr), ZTOC_Clip, (unsigned long)clip, ZTOC_Stream,
                                  (unsigned long)number, TagDone);
        if (!part) continue;
        if (ZTBitmap *frame = AllocBitmapZT(part->width, part->height, 32)) {
            if (BeginClipIOZT(part, TagDone)) {
                GetFrameZT(part, frame, nullptr, nullptr, TagDone);
                EndClipIOZT(part, TagDone);
            }
            FreeBitmapZT(frame);
        }
        CloseClipZT(part);
        FreeClipZT(part);
    }
    CloseClipZT(clip);
    FreeClipZT(clip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const char *extension = Extensions[data[0] % (sizeof Extensions / sizeof *Extensions)];
    zt::fuzz::runClipFile(data + 1, size - 1, extension);
    // The same bytes again for the streams and passes.
    const char *tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ztfuzz-extras-" + std::to_string(getpid()) +
                             "." + extension;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
        readExtras(path);
        std::remove(path.c_str());
    }
    return 0;
}
