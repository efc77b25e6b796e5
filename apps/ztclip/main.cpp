// ztclip: what a clip holds, and converting clips between the formats the
// library reads and writes.
//
//   ztclip info [FILE...]      (without files: the format modules, with the
//                              modules found in the Plugins folder and their files)
//   ztclip convert IN OUT [--frames A-B] [--alpha opaque|luminance|stored]
//
// IN and OUT may be numbered sequences of files, named by a template such as
// shot[####].ei. Frames are counted from 0.
#include <ztlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_sink.h"
#include "frame_source.h"
#include "messages.h"
#include "output_files.h"
#include "progress_bar.h"

namespace {

using namespace ztclip;

int usage() {
    std::fprintf(stderr,
                 "usage: ztclip info [FILE...]\n"
                 "       ztclip convert IN OUT [--frames A-B] [--alpha opaque|luminance|stored]\n"
                 "FILE, IN and OUT may name numbered sequences: shot[####].ei. Frames count from 0.\n");
    return 2;
}

const char *alphaName(int32_t mode) {
    switch (mode) {
    case ZTAlphaOpaque: return "none (opaque)";
    case ZTAlphaLuminance: return "from luminance";
    case ZTAlphaStored: return "stored";
    default: return "unknown";
    }
}

const char *fieldName(int32_t order) {
    switch (order) {
    case 0: return "none (whole frames)";
    case 1: return "even rows first";
    case 2: return "odd rows first";
    default: return "unknown";
    }
}

// The alternatives a file holds (parts, pages, layers), one line each.
void printStreams(ZTClip *clip) {
    const long count = List_Entries(&clip->streams);
    if (count == 0) return;
    std::printf("  streams:     %ld\n", count);
    long number = 1;
    for (Node *n = clip->streams.head; n->succ; n = n->succ, ++number) {
        const auto *stream = reinterpret_cast<const ZTStreamNode *>(n);
        std::printf("    %ld: %s%s%s, %d x %d, %d bits\n", number, n->name && *n->name ? "\"" : "",
                    n->name && *n->name ? n->name : "(unnamed)", n->name && *n->name ? "\"" : "", stream->width,
                    stream->height, stream->depth);
    }
}

void printGBuffers(unsigned long channels) {
    static const char *const names[ZTGBufferChannelCount] = {
        "depth", "id (8-bit)", "id (16-bit)", "value (8 bytes)", "value (4 bytes)", "colour (HDR)",
        "coverage", "value (3 bytes)", "render id", "colour", "transparency", "value (8 bytes, second)",
        "weight", "layer index"};
    if (!channels) return;
    std::printf("  G-buffers:  ");
    const char *separator = " ";
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        if (channels & (1ul << c)) {
            std::printf("%s%d %s", separator, c, names[c]);
            separator = ", ";
        }
    std::printf("\n");
}

// The format modules in registration order; those from the Plugins folder
// with their kind and file.
int listModules() {
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ) {
        auto *module = reinterpret_cast<ZTFormatDesc *>(n);
        if (!module->plugin) {
            std::printf("  %-24s built in\n", n->name);
            continue;
        }
        const char *kind = (module->plugin->pluginFlags & 16) ? "image plug-in" : "module library";
        std::printf("  %-24s %s, %s\n", n->name, kind, module->plugin->pluginFile);
    }
    return 0;
}

int info(const std::string &path) {
    FrameSource source;
    std::string error;
    if (!source.open(path, &error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    ZTClip *clip = source.firstClip();
    std::printf("%s\n", path.c_str());
    std::printf("  module:      %s\n", clip->format && clip->format->node.name ? clip->format->node.name : "?");
    std::printf("  size:        %d x %d, pixel aspect %.4g\n", clip->width, clip->height, clip->pixelAspect);
    std::printf("  depth:       %d bits\n", clip->depth);
    std::printf("  frames:      %ld", source.frameCount());
    if (source.isFileSequence()) std::printf(" in %zu files", source.files().size());
    std::printf("\n");
    if (clip->fileRate > 0)
        std::printf("  rates:       %.6g frames per second (stored %.6g)\n", clip->frameRate, clip->fileRate);
    else
        std::printf("  rates:       not recorded\n");
    std::printf("  fields:      %s\n", fieldName(clip->fieldOrder));
    // Guessing reads frames through the cadence test; the clip stays as it was when nothing is found.
    EndClipIOZT(clip, TagDone);
    if (clip->sourceFrames >= 5 && GuessPullDownZT(clip))
        std::printf("  pulldown:    3:2, phase %d (%s)\n", clip->pulldown, fieldName(clip->fieldOrder));
    else
        std::printf("  pulldown:    none found\n");
    BeginClipIOZT(clip, TagDone);
    std::printf("  alpha:       %s%s%s\n", alphaName(clip->alphaMode),
                clip->alphaMode == ZTAlphaStored && clip->alphaInvert ? ", inverted" : "",
                clip->alphaMode == ZTAlphaStored && clip->alphaPremultiplied ? ", premultiplied" : "");
    if (clip->alphaMode == ZTAlphaStored && clip->alphaPremultiplied)
        std::printf("  matte:       %.3g %.3g %.3g\n", clip->matteColour.red, clip->matteColour.green,
                    clip->matteColour.blue);
    if (source.isFileSequence()) {
        auto numbers = source.numbers();
        std::printf("  numbering:   %s, files %ld to %ld", path.c_str(), numbers.front(), numbers.back());
        long gaps = (numbers.back() - numbers.front() + 1) - long(numbers.size());
        if (gaps > 0) std::printf(", %ld missing", gaps);
        std::printf("\n");
    } else if (clip->fileSpec && IsSequenceZT(clip->fileSpec)) {
        std::printf("  numbering:   %s, first %d, step %d\n", clip->fileSpec,
                    clip->seqNumbers ? clip->seqNumbers[0] : clip->seqFirst, clip->seqStep);
    } else {
        std::printf("  numbering:   none (one file)\n");
    }
    printStreams(clip);
    printGBuffers(clip->gbufferChannels);
    return 0;
}

// Frame numbers as clips count them: 0 to 2^31 - 1.
bool parseFrameNumber(const char *text, char **end, long *number) {
    errno = 0;
    long long value = std::strtoll(text, end, 10);
    if (*end == text || errno == ERANGE || value < 0 || value > INT32_MAX) return false;
    *number = long(value);
    return true;
}

bool parseRange(const char *text, long *first, long *last) {
    char *end = nullptr;
    if (!parseFrameNumber(text, &end, first) || *end != '-') return false;
    const char *second = end + 1;
    return parseFrameNumber(second, &end, last) && *end == 0 && *last >= *first;
}

bool parseAlpha(const char *text, int32_t *mode) {
    struct Name {
        const char *name;
        int32_t mode;
    } names[] = {{"opaque", ZTAlphaOpaque}, {"none", ZTAlphaOpaque}, {"0", ZTAlphaOpaque},
                 {"luminance", ZTAlphaLuminance}, {"1", ZTAlphaLuminance},
                 {"stored", ZTAlphaStored}, {"straight", ZTAlphaStored}, {"2", ZTAlphaStored}};
    for (const Name &n : names)
        if (std::strcmp(text, n.name) == 0) return *mode = n.mode, true;
    return false;
}

int convert(int argc, char **argv) {
    if (argc < 2) return usage();
    std::string in = argv[0], out = argv[1];
    long first = 0, last = -1;
    bool alphaGiven = false;
    int32_t alpha = ZTAlphaStored;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            if (!parseRange(argv[++i], &first, &last)) {
                std::fprintf(stderr, "ztclip: --frames wants A-B with 0 <= A <= B <= 2147483647, not %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--alpha") == 0 && i + 1 < argc) {
            if (!parseAlpha(argv[++i], &alpha)) {
                std::fprintf(stderr, "ztclip: --alpha wants opaque, luminance or stored, not %s\n", argv[i]);
                return 2;
            }
            alphaGiven = true;
        } else {
            return usage();
        }
    }
    FrameSource source;
    std::string error;
    if (!source.open(in, &error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    ZTClip *clip = source.firstClip();
    if (last < 0) last = source.frameCount() - 1;
    if (source.frameCount() == 0 || first >= source.frameCount()) {
        std::fprintf(stderr, "ztclip: %s has no frames %ld to %ld\n", in.c_str(), first, last);
        return 1;
    }
    if (last >= source.frameCount()) last = source.frameCount() - 1;

    SinkSettings settings;
    settings.width = clip->width;
    settings.height = clip->height;
    settings.rate = clip->frameRate > 0 ? clip->frameRate : 30.0;
    // Without --alpha, what the source has is kept: stored alpha stays, opaque stays opaque.
    settings.alphaMode = alphaGiven ? alpha : clip->depth == 32 ? ZTAlphaStored : ZTAlphaOpaque;
    FrameSink sink;
    if (!sink.open(out, settings, &error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    // Nothing is written over an input or into a FIFO or device.
    for (long i = first; i <= last; ++i) {
        std::string refusal = refusalToWrite(sink.fileFor(i), source.files());
        if (!refusal.empty()) {
            std::fprintf(stderr, "ztclip: %s\n", refusal.c_str());
            return 1;
        }
        if (!IsSequenceZT(out.c_str())) break;  // one file for every frame
    }
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    if (!frame) {
        std::fprintf(stderr, "ztclip: out of memory for frames of %d x %d\n", clip->width, clip->height);
        return 1;
    }
    int status = 0;
    {
        ProgressBar progress(last - first + 1);
        for (long i = first; i <= last; ++i) {
            if (!source.read(i, frame)) {
                std::fprintf(stderr, "%sztclip: cannot read frame %ld of %s: %s\n", "\n", i, in.c_str(),
                             reason(GetErrorZT()));
                status = 1;
                break;
            }
            if (!sink.write(i, frame, &error)) {
                std::fprintf(stderr, "\nztclip: %s\n", error.c_str());
                status = 1;
                break;
            }
            progress.show(i - first + 1);
        }
    }
    FreeBitmapZT(frame);
    // Only a complete conversion takes the output's names; otherwise the sink drops what it wrote.
    if (status == 0 && !sink.close(&error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        usage();
        return 0;
    }
    if (command != "info" && command != "convert") return usage();
    if (!InitZT(nullptr, "ztclip", nullptr, nullptr, TagDone)) {
        std::fprintf(stderr, "ztclip: the library did not start\n");
        return 1;
    }
    SetErrorModeZT(2);  // no questions: sequences are taken as found
    InitAllFormatModulesZT(nullptr);
    int status = 0;
    if (command == "info") {
        if (argc < 3) {
            std::printf("format modules:\n");
            status = listModules();
        }
        for (int i = 2; i < argc; ++i) status |= info(argv[i]);
    } else {
        status = convert(argc - 2, argv + 2);
    }
    CleanUpZT();
    return status;
}
