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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_sink.h"
#include "frame_source.h"
#include "messages.h"
#include "output_files.h"
#include "progress_bar.h"

namespace {

using namespace ztclip;

// Printed to standard output when help is asked for and to standard error by usage. The option
// names here are repeated by hand in main, parseConvert and parseAlpha, so a change to one needs
// the others.
const char *const UsageText =
    "usage: ztclip info [--json] [FILE...]\n"
    "       ztclip convert IN OUT [--frames A-B] [--alpha opaque|luminance|stored]\n"
    "       ztclip -h | --help | --version\n"
    "FILE, IN and OUT may name numbered sequences: shot[####].ei. Frames count from 0.\n"
    "\n"
    "  info      what each clip holds; --json prints a JSON object per file (an\n"
    "            array of them for several files); without files, the format modules\n"
    "  convert   writes the frames of IN (all, or A to B) to OUT, whose extension\n"
    "            chooses the format; --alpha sets how the alpha channel is written\n";

// Wrong use: the usage on standard error, exit status 2.
int usage(const char *problem = nullptr) {
    // Without a problem text, as when ztclip runs with no arguments, only the usage is printed.
    if (problem) std::fprintf(stderr, "ztclip: %s\n", problem);
    std::fputs(UsageText, stderr);
    return 2;
}

// Shared by the text report and the JSON object, so rewording a name also changes the JSON value
// that scripts may compare.
const char *alphaName(int32_t mode) {
    switch (mode) {
    case ZTAlphaOpaque: return "none (opaque)";
    case ZTAlphaLuminance: return "from luminance";
    case ZTAlphaStored: return "stored";
    default: return "unknown";
    }
}

// Like alphaName, this feeds both reports. An order outside 0 to 2 becomes "unknown" instead of
// failing the report.
const char *fieldName(int32_t order) {
    switch (order) {
    case 0: return "none (whole frames)";
    case 1: return "even rows first";
    case 2: return "odd rows first";
    default: return "unknown";
    }
}

// Indexed by channel number, which is also the bit number in gbufferChannels, so the order must
// not change. If ZTGBufferChannelCount grows without a new name here, the added entries are null
// pointers.
const char *const GBufferNames[ZTGBufferChannelCount] = {
    "depth", "id (8-bit)", "id (16-bit)", "value (8 bytes)", "value (4 bytes)", "colour (HDR)",
    "coverage", "value (3 bytes)", "render id", "colour", "transparency", "value (8 bytes, second)",
    "weight", "layer index"};

// The alternatives a file holds (parts, pages, layers), one line each.
void printStreams(ZTClip *clip) {
    // A clip without streams prints nothing at all, not even the heading.
    const long count = List_Entries(&clip->streams);
    if (count == 0) return;
    std::printf("  streams:     %ld\n", count);
    long number = 1;
    // The list ends in a node whose succ is null; that node is a marker and no stream, so the loop
    // stops before using it. Numbers shown to the user start at 1.
    for (Node *n = clip->streams.head; n->succ; n = n->succ, ++number) {
        const auto *stream = reinterpret_cast<const ZTStreamNode *>(n);
        std::printf("    %ld: %s%s%s, %d x %d, %d bits\n", number, n->name && *n->name ? "\"" : "",
                    n->name && *n->name ? n->name : "(unnamed)", n->name && *n->name ? "\"" : "", stream->width,
                    stream->height, stream->depth);
    }
}

// Each set bit c stands for channel c. A mask of 5 has bits 0 and 2 set and prints "0 depth, 2 id
// (16-bit)".
void printGBuffers(unsigned long channels) {
    if (!channels) return;
    std::printf("  G-buffers:  ");
    const char *separator = " ";
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        if (channels & (1ul << c)) {
            std::printf("%s%d %s", separator, c, GBufferNames[c]);
            // Only the first entry is preceded by a plain space; later ones get a comma.
            separator = ", ";
        }
    std::printf("\n");
}

// The format modules in registration order; those from the Plugins folder
// with their kind and file.
int listModules() {
    // The list is filled by InitAllFormatModulesZT, so main calls that before coming here.
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ) {
        auto *module = reinterpret_cast<ZTFormatDesc *>(n);
        // A module without a plugin record is built in and has no file to name; the lines below
        // dereference that record.
        if (!module->plugin) {
            std::printf("  %-24s built in\n", n->name);
            continue;
        }
        const char *kind = (module->plugin->pluginFlags & 16) ? "image plug-in" : "module library";
        std::printf("  %-24s %s, %s\n", n->name, kind, module->plugin->pluginFile);
    }
    return 0;
}

// Text as a JSON string: quotes, backslashes and control characters escaped.
std::string jsonText(const char *text) {
    // A null text gives the empty string "\"\"", so callers may pass names that are not set.
    std::string out = "\"";
    for (const char *c = text ? text : ""; *c; ++c) {
        // Compared as unsigned, because where char is signed a byte from 0x80 up would be negative
        // and fall under the control character test. Such bytes are copied unchanged.
        unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += char(u);
        }
    }
    return out + "\"";
}

// A number JSON accepts: NaN and infinities become null.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Ten significant digits without trailing zeros: 24.0 prints as 24, and 30000/1001 as
    // 29.97002997.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// What info reports, gathered once for both forms.
struct ClipFacts {
    // Only whether a cadence was found is kept here. Its phase stays in clip->pulldown, which the
    // reports read when this is true.
    bool pulldownFound = false;
};

// Has to run before a report is built, since the reports read clip->pulldown afterwards. It
// expects a clip whose reading has begun, as FrameSource::open leaves it.
ClipFacts gatherFacts(ZTClip *clip) {
    ClipFacts facts;
    // Guessing reads frames through the cadence test; the clip stays as it was when nothing is found.
    EndClipIOZT(clip, TagDone);
    // The 3:2 cadence repeats every five video frames, so a shorter clip is not tested at all.
    facts.pulldownFound = clip->sourceFrames >= 5 && GuessPullDownZT(clip);
    // Pairs with the EndClipIOZT above, because the destructor of FrameSource ends the reading
    // once more.
    BeginClipIOZT(clip, TagDone);
    return facts;
}

// Builds the object by appending text in a fixed order. The clip is the first one of the source,
// so size, rates and alpha describe that file, while the frame count covers all files.
std::string jsonObject(const std::string &path, const FrameSource &source, ZTClip *clip, const ClipFacts &facts) {
    std::string o = "{";
    // The value is inserted as it is, so it must already be JSON: strings go through jsonText,
    // floating-point numbers through jsonNumber. A length above 1 means that something follows the
    // opening brace and a comma is due.
    auto field = [&](const char *name, const std::string &value) {
        if (o.size() > 1) o += ", ";
        o += jsonText(name) + ": " + value;
    };
    field("file", jsonText(path.c_str()));
    field("module", jsonText(clip->format && clip->format->node.name ? clip->format->node.name : ""));
    field("width", std::to_string(clip->width));
    field("height", std::to_string(clip->height));
    field("pixel_aspect", jsonNumber(clip->pixelAspect));
    field("depth", std::to_string(clip->depth));
    field("frames", std::to_string(source.frameCount()));
    // The stored rate decides for both fields: when fileRate is not positive, frame_rate is null
    // too.
    field("frame_rate", clip->fileRate > 0 ? jsonNumber(clip->frameRate) : "null");
    field("file_rate", clip->fileRate > 0 ? jsonNumber(clip->fileRate) : "null");
    field("fields", jsonText(fieldName(clip->fieldOrder)));
    field("pulldown", facts.pulldownFound ? "{\"cadence\": \"3:2\", \"phase\": " + std::to_string(clip->pulldown) + "}"
                                          : "null");
    // Unlike the text report, the JSON gives both flags whatever the alpha mode is.
    std::string alpha = "{\"mode\": " + jsonText(alphaName(clip->alphaMode));
    alpha += std::string(", \"inverted\": ") + (clip->alphaInvert ? "true" : "false");
    alpha += std::string(", \"premultiplied\": ") + (clip->alphaPremultiplied ? "true" : "false") + "}";
    field("alpha", alpha);
    // A sequence shows up in two ways: as files that FrameSource opened one by one, or, in the
    // next branch, as a single clip whose own fileSpec is a template.
    if (source.isFileSequence()) {
        auto numbers = source.numbers();
        // Files numbered 1, 2 and 5 span five numbers, so two are missing. front and back need at
        // least one number, which open ensures by failing on an empty sequence.
        long gaps = (numbers.back() - numbers.front() + 1) - long(numbers.size());
        field("numbering", "{\"template\": " + jsonText(path.c_str()) + ", \"files\": " +
                               std::to_string(source.files().size()) + ", \"first\": " +
                               std::to_string(numbers.front()) + ", \"last\": " + std::to_string(numbers.back()) +
                               ", \"missing\": " + std::to_string(gaps) + "}");
    } else if (clip->fileSpec && IsSequenceZT(clip->fileSpec)) {
        // When the clip carries a list of numbers, its first entry takes precedence over seqFirst.
        field("numbering", "{\"template\": " + jsonText(clip->fileSpec) + ", \"first\": " +
                               std::to_string(clip->seqNumbers ? clip->seqNumbers[0] : clip->seqFirst) +
                               ", \"step\": " + std::to_string(clip->seqStep) + "}");
    } else {
        field("numbering", "null");
    }
    // Always an array, empty when the clip has no streams, so readers need no test for a missing
    // field.
    std::string streams = "[";
    for (Node *n = clip->streams.head; n->succ; n = n->succ) {
        const auto *stream = reinterpret_cast<const ZTStreamNode *>(n);
        if (streams.size() > 1) streams += ", ";
        streams += "{\"name\": " + jsonText(n->name) + ", \"width\": " + std::to_string(stream->width) +
                   ", \"height\": " + std::to_string(stream->height) + ", \"depth\": " +
                   std::to_string(stream->depth) + "}";
    }
    field("streams", streams + "]");
    std::string channels = "[";
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        if (clip->gbufferChannels & (1ul << c)) {
            if (channels.size() > 1) channels += ", ";
            channels += "{\"channel\": " + std::to_string(c) + ", \"kind\": " + jsonText(GBufferNames[c]) + "}";
        }
    field("gbuffer_channels", channels + "]");
    return o + "}";
}

// Prints the text report, or with `json` adds the clip's JSON object to it.
int info(const std::string &path, std::vector<std::string> *json) {
    // Owns the clips and closes them on return; clip below is only borrowed from it.
    FrameSource source;
    std::string error;
    if (!source.open(path, &error)) {
        // Nothing is added to json for a file that fails, so the caller may end up with fewer
        // objects than files.
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    // Not null here: a successful open has opened at least one clip.
    ZTClip *clip = source.firstClip();
    ClipFacts facts = gatherFacts(clip);
    if (json) {
        json->push_back(jsonObject(path, source, clip, facts));
        return 0;
    }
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
    if (facts.pulldownFound)
        std::printf("  pulldown:    3:2, phase %d (%s)\n", clip->pulldown, fieldName(clip->fieldOrder));
    else
        std::printf("  pulldown:    none found\n");
    // Inversion and premultiplication are mentioned only for stored alpha, the matte colour only
    // when that alpha is premultiplied.
    std::printf("  alpha:       %s%s%s\n", alphaName(clip->alphaMode),
                clip->alphaMode == ZTAlphaStored && clip->alphaInvert ? ", inverted" : "",
                clip->alphaMode == ZTAlphaStored && clip->alphaPremultiplied ? ", premultiplied" : "");
    if (clip->alphaMode == ZTAlphaStored && clip->alphaPremultiplied)
        std::printf("  matte:       %.3g %.3g %.3g\n", clip->matteColour.red, clip->matteColour.green,
                    clip->matteColour.blue);
    if (source.isFileSequence()) {
        auto numbers = source.numbers();
        std::printf("  numbering:   %s, files %ld to %ld", path.c_str(), numbers.front(), numbers.back());
        // The same count as in jsonObject, but shown only when something is missing.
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
    // strtoll reports overflow only through errno and never resets it, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long long value = std::strtoll(text, end, 10);
    // An end equal to text means that no digits were read. Text after the digits is left for the
    // caller to judge through end, and number stays untouched on failure.
    if (*end == text || errno == ERANGE || value < 0 || value > INT32_MAX) return false;
    *number = long(value);
    return true;
}

// For "10-20" the first number stops at the dash and the second must reach the end of the text.
// "10", "10-" and "20-10" are refused, while "7-7" selects one frame.
bool parseRange(const char *text, long *first, long *last) {
    char *end = nullptr;
    if (!parseFrameNumber(text, &end, first) || *end != '-') return false;
    const char *second = end + 1;
    return parseFrameNumber(second, &end, last) && *end == 0 && *last >= *first;
}

// Takes more spellings than the usage lists: none and 0 for opaque, 1 for luminance, straight and
// 2 for stored.
bool parseAlpha(const char *text, int32_t *mode) {
    struct Name {
        const char *name;
        int32_t mode;
    } names[] = {{"opaque", ZTAlphaOpaque}, {"none", ZTAlphaOpaque}, {"0", ZTAlphaOpaque},
                 {"luminance", ZTAlphaLuminance}, {"1", ZTAlphaLuminance},
                 {"stored", ZTAlphaStored}, {"straight", ZTAlphaStored}, {"2", ZTAlphaStored}};
    for (const Name &n : names)
        if (std::strcmp(text, n.name) == 0) return *mode = n.mode, true;
    // An unknown name leaves mode as it was.
    return false;
}

struct ConvertArguments {
    std::string in, out;
    // A last of -1 means up to the final frame. It cannot come from the command line, because
    // parseFrameNumber refuses negative numbers.
    long first = 0, last = -1;
    bool rangeGiven = false, alphaGiven = false;
    int32_t alpha = ZTAlphaStored;
};

// 0 when the arguments hold; otherwise the exit status of wrong use.
int parseConvert(int argc, char **argv, ConvertArguments *args) {
    // Names and options may come in any order. A repeated option overrides the earlier one.
    std::vector<const char *> names;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            if (i + 1 >= argc) return usage("--frames needs a range A-B");
            // The step past the option makes the next argument its value, even one that starts
            // with a dash.
            if (!parseRange(argv[++i], &args->first, &args->last)) {
                std::fprintf(stderr, "ztclip: --frames wants A-B with 0 <= A <= B <= 2147483647, not %s\n", argv[i]);
                return 2;
            }
            args->rangeGiven = true;
        } else if (std::strcmp(argv[i], "--alpha") == 0) {
            if (i + 1 >= argc) return usage("--alpha needs opaque, luminance or stored");
            if (!parseAlpha(argv[++i], &args->alpha)) {
                std::fprintf(stderr, "ztclip: --alpha wants opaque, luminance or stored, not %s\n", argv[i]);
                return 2;
            }
            args->alphaGiven = true;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            // A lone "-" counts as a name, but anything longer that starts with a dash is an
            // option. A file called -x.ei has to be given as ./-x.ei.
            return usage((std::string("unknown option ") + argv[i]).c_str());
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.size() != 2) return usage("convert needs one IN and one OUT");
    args->in = names[0];
    args->out = names[1];
    return 0;
}

int convert(const ConvertArguments &args) {
    const std::string &in = args.in, &out = args.out;
    long first = args.first, last = args.last;
    const bool alphaGiven = args.alphaGiven;
    const int32_t alpha = args.alpha;
    FrameSource source;
    std::string error;
    if (!source.open(in, &error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    ZTClip *clip = source.firstClip();
    // Without --frames the range is 0 to the final frame.
    if (last < 0) last = source.frameCount() - 1;
    if (source.frameCount() == 0 || first >= source.frameCount()) {
        std::fprintf(stderr, "ztclip: %s has no frames %ld to %ld\n", in.c_str(), first, last);
        return 1;
    }
    if (last >= source.frameCount()) {
        if (args.rangeGiven)
            std::fprintf(stderr, "ztclip: warning: %s has frames 0 to %ld; frames %ld to %ld are not there\n",
                         in.c_str(), source.frameCount() - 1, source.frameCount(), last);
        // With 100 frames and --frames 90-120, the warning names frames 100 to 120 as absent and
        // the conversion goes on with 90 to 99.
        last = source.frameCount() - 1;
    }

    SinkSettings settings;
    settings.width = clip->width;
    settings.height = clip->height;
    // A source without a usable rate is written at 30 frames per second, since the sink also needs
    // a rate to time its frames.
    settings.rate = clip->frameRate > 0 ? clip->frameRate : 30.0;
    // Without --alpha, what the source has is kept: stored alpha stays, opaque stays opaque.
    settings.alphaMode = alphaGiven ? alpha : clip->depth == 32 ? ZTAlphaStored : ZTAlphaOpaque;
    // A module asked to create a file in a missing folder reports only that it failed.
    {
        // Empty for a bare file name, which means the current folder and needs no check.
        std::filesystem::path folder = std::filesystem::path(out).parent_path();
        std::error_code failed;
        if (!folder.empty() && !std::filesystem::is_directory(folder, failed)) {
            std::fprintf(stderr, "ztclip: cannot create %s: %s\n", out.c_str(),
                         std::filesystem::exists(folder, failed) ? "its folder is not a folder" : "no such folder");
            return 1;
        }
    }
    FrameSink sink;
    if (!sink.open(out, settings, &error)) {
        std::fprintf(stderr, "ztclip: %s\n", error.c_str());
        return 1;
    }
    // Nothing is written over an input or into a FIFO or device.
    for (long i = first; i <= last; ++i) {
        // i is the index within the source, not the number in an input file's name: --frames 10-12
        // writes output numbers 10, 11 and 12. A number that does not fit gives an empty name,
        // which passes here and is reported by write.
        std::string refusal = refusalToWrite(sink.fileFor(i), source.files());
        if (!refusal.empty()) {
            std::fprintf(stderr, "ztclip: %s\n", refusal.c_str());
            return 1;
        }
        if (!IsSequenceZT(out.c_str())) break;  // one file for every frame
    }
    // One bitmap serves every frame. FrameSource::read expects 32 bits and the size of the first
    // clip.
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    if (!frame) {
        std::fprintf(stderr, "ztclip: out of memory for frames of %d x %d\n", clip->width, clip->height);
        return 1;
    }
    int status = 0;
    {
        // Both ends of the range count, so frames 10 to 20 make 11 steps.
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
    // After a failure the sink was not closed, or its close failed; its destructor then finishes
    // an open clip and removes the temporary files that are left.
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("ztclip (ZTLib) %s\n", GetVersionZT());
        return 0;
    }
    // Tested before the options, so that a wrong command is named as the problem and not something
    // that follows it.
    if (command != "info" && command != "convert")
        return usage(((command[0] == '-' ? "unknown option " : "unknown command ") + command).c_str());
    // Every argument is checked before the library starts, so wrong use does no work.
    bool json = false;
    std::vector<std::string> files;
    ConvertArguments convertArgs;
    // A request for help anywhere wins over other mistakes in the arguments and exits with 0.
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(UsageText, stdout);
            return 0;
        }
    }
    if (command == "info") {
        for (int i = 2; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--json")) json = true;
            else if (argv[i][0] == '-' && argv[i][1]) return usage((std::string("unknown option ") + argv[i]).c_str());
            else files.push_back(argv[i]);
        }
        // The module list has only a text form.
        if (files.empty() && json) return usage("info --json needs a FILE");
    } else if (int wrong = parseConvert(argc - 2, argv + 2, &convertArgs)) {
        // parseConvert has already printed what was wrong; its arguments start after the command
        // name.
        return wrong;
    }
    if (!InitZT(nullptr, "ztclip", nullptr, nullptr, TagDone)) {
        std::fprintf(stderr, "ztclip: the library did not start: %s\n", ErrorTextZT(GetErrorZT()));
        return 1;
    }
    SetErrorModeZT(2);  // no questions: sequences are taken as found
    // Both listModules and FrameSink::create walk the module list, so it has to be filled before
    // either runs.
    InitAllFormatModulesZT(nullptr);
    int status = 0;
    if (command == "info") {
        if (files.empty()) {
            std::printf("format modules:\n");
            status = listModules();
        }
        // One object for one file, an array of them for several: either is one JSON document.
        std::vector<std::string> objects;
        // One file that fails does not stop the others, but it makes the exit status 1.
        for (const std::string &file : files) status |= info(file, json ? &objects : nullptr);
        // The number of files asked for decides the form, not the number opened: two files of
        // which one fails still give an array, and a single file that fails gives an empty one.
        if (json && files.size() == 1 && !objects.empty()) {
            std::printf("%s\n", objects[0].c_str());
        } else if (json) {
            std::printf("[\n");
            for (size_t i = 0; i < objects.size(); ++i)
                std::printf("  %s%s\n", objects[i].c_str(), i + 1 < objects.size() ? "," : "");
            std::printf("]\n");
        }
    } else {
        status = convert(convertArgs);
    }
    // By now info and convert have returned and their sources and sinks have freed their clips,
    // which needs the library still running.
    CleanUpZT();
    return status;
}
