// Clip option tags, the module's options dialogs, byte order of options read
// from other machines, and default clip names.
#include <cstring>

#include "files/system_errors.h"
#include "foundation/tag_args.h"
#include "media/format_lookup.h"
#include "media/options_blocks.h"
#include "media/pulldown.h"

namespace {

using zt::media::copyOptionsBlock;
using zt::media::dropOptionsBlock;

// A frame size given through the tags, reduced by the proxy mode.
long proxySize(const ZTClip *clip, long value, int32_t explicitSize) {
    long reduced;
    switch (clip->proxyMode) {
    case 1: reduced = value / 2; break;
    case 2: reduced = value / 3; break;
    case 3: reduced = value / 4; break;
    case 4: reduced = value / 8; break;
    // Mode 5 divides nothing: it takes the size already kept on the clip, and ignores the tag's
    // value unless that size is 0.
    case 5: reduced = explicitSize; break;
    default: reduced = value; break;
    }
    // A size of 0 never replaces a non-zero value. Mode 4 turns 1920 into 240, but a value of 3
    // gives 3 / 8 = 0 and comes back as 3.
    return reduced ? reduced : value;
}

// Tag data is an integer, so a double travels as a pointer to it. A null pointer keeps the
// fallback, which the callers set to the clip's present value.
double doubleAt(unsigned long data, double fallback) {
    return data ? *reinterpret_cast<const double *>(data) : fallback;
}

// Runs one of the module's dialogs on the options block that `block` selects, so video and audio
// options share the code. Both kinds start from the module's single `defaultOptions` when the clip
// has no block yet, and both write their result back there. The caller has checked that the clip,
// its format and the dialog exist.
void runDialog(ZTClip *clip, ZTOptionsBlock *ZTClip::*block, ZTFormatDialog dialog) {
    ZTFormatDesc *module = clip->format;
    if (!(clip->*block) && module->defaultOptions) clip->*block = copyOptionsBlock(module->defaultOptions);
    dialog(clip);
    if (clip->*block) {
        // The user's choice is where the next clip starts.
        if (ZTOptionsBlock *copy = copyOptionsBlock(clip->*block)) {
            // The copy is made before the old default is dropped, so when copying fails the module
            // keeps the default it had. The clip and the module each hold a block of their own.
            dropOptionsBlock(&module->defaultOptions);
            module->defaultOptions = copy;
        }
    }
}

}  // namespace

// Walks the tags in order, so a repeated tag ends with its last value, and unknown tags are
// skipped. Returns 0 only for a null clip.
int SetClipOptionsZT(ZTClip *clip, TagItem *tags) {
    if (!clip) return 0;
    bool pulldownGiven = false, rateGiven = false;
    TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) {
        long value = long(item->data);
        switch (item->tag) {
        case ZTCO_FrameRate:
            clip->frameRate = doubleAt(item->data, clip->frameRate);
            rateGiven = true;
            break;
        case ZTCO_FieldOrder: clip->fieldOrder = int32_t(value); break;
        case ZTCO_PullDown:
            clip->pulldown = int32_t(value);
            pulldownGiven = true;
            break;
        case ZTCO_AlphaMode: clip->alphaMode = int32_t(value); break;
        case ZTCO_AlphaInvert: clip->alphaInvert = int32_t(value); break;
        case ZTCO_AlphaPremultiplied: clip->alphaPremultiplied = int32_t(value); break;
        case ZTCO_MatteColour:
            if (item->data) clip->matteColour = *reinterpret_cast<const ZTFloatRGB *>(item->data);
            break;
        case ZTCO_PixelAspect: clip->pixelAspect = doubleAt(item->data, clip->pixelAspect); break;
        case ZTCO_Width:
            clip->width = int32_t(proxySize(clip, value, clip->proxyWidth));
            // The first size set here is remembered as the proxy size, already reduced. Width 1920
            // in mode 1 stores 960 in both fields; a later width tag changes `width` but leaves
            // `proxyWidth` alone.
            if (clip->proxyWidth == 0) clip->proxyWidth = clip->width;
            break;
        case ZTCO_Height:
            clip->height = int32_t(proxySize(clip, value, clip->proxyHeight));
            if (clip->proxyHeight == 0) clip->proxyHeight = clip->height;
            break;
        case ZTCO_Extension: {
            const char *text = reinterpret_cast<const char *>(item->data);
            if (!text) break;
            if (*text == '.') ++text;
            if (ZTFormatDesc *module = zt::media::moduleByExtension(zt::media::extensionWordOfText(text))) {
                clip->format = module;
                // The options block belonged to the module the clip had until now. With none on
                // the clip, runDialog starts from the new module's defaults. An extension that no
                // module lists changes neither the module nor the options.
                dropOptionsBlock(&clip->options);
            }
            break;
        }
        default: break;
        }
    }
    // Rates are settled after the loop, so the result does not depend on whether the pulldown or
    // the frame rate tag came first. When pulldown was given, the branch below is not taken.
    if (pulldownGiven) zt::media::applyPulldownRates(clip, rateGiven);
    // A clip that is to be written stores frames at the rate asked for: modules
    // write fileRate, so without this a new file kept the default 30 fps.
    else if (rateGiven && clip->frameRate > 0 && ((clip->flags & ZTCF_Created) || (!(clip->flags & ZTCF_Open) && clip->sourceFrames == 0)))
        clip->fileRate = clip->openRate = clip->frameRate;
    return 1;
}

int SetClipOptionsZT(ZTClip *clip, ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, SetClipOptionsZT(clip, zt_tags)); }

void ClipOptionsZT(ZTClip *clip) {
    if (clip && clip->format && clip->format->optionsDialog)
        runDialog(clip, &ZTClip::options, clip->format->optionsDialog);
}

void ClipAudioOptionsZT(ZTClip *clip) {
    if (clip && clip->format && clip->format->audioOptionsDialog)
        runDialog(clip, &ZTClip::audioOptions, clip->format->audioOptionsDialog);
}

// Leaves the work to the module when it has a converter, since the layout of an options block is
// the module's own. Otherwise blocks larger than 1 are dropped.
void ClipConvertEndianOptionsZT(ZTClip *clip) {
    if (!clip) return;
    if (clip->format && clip->format->convertOptions) {
        clip->format->convertOptions(clip);
        return;
    }
    // Without the module's help the contents cannot be trusted.
    if (clip->options && clip->options->size > 1) dropOptionsBlock(&clip->options);
    if (clip->audioOptions && clip->audioOptions->size > 1) dropOptionsBlock(&clip->audioOptions);
}

// Builds the base name, a number template unless the module writes one file, and the module's
// first extension. Base "shot" with the extension word 0x74676100 gives "shot[#####].tga". `out`
// needs room for the base and 12 more characters: 7 for the template, 4 for the extension and the
// final zero. `base` must not overlap `out`, which is emptied first.
void MakeDefaultClipNameZT(ZTClip *clip, const char *base, char *out) {
    if (!out) return;
    *out = 0;
    if (!clip || !clip->format) return;
    if (base) std::strcpy(out, base);
    if (!(zt::media::exportProperties(clip) & ZTFP_OneFile)) std::strcat(out, "[#####]");
    if (clip->format->extCount > 0 && clip->format->extensions) {
        uint32_t word = clip->format->extensions[0];
        char extension[5] = {'.', 0, 0, 0, 0};
        // Undoes the packing of extensionWordOfText, first letter in the top byte. A shorter
        // extension leaves zero bytes, which simply end the string early.
        for (int i = 0; i < 3; ++i) extension[1 + i] = char((word >> (24 - 8 * i)) & 0xFF);
        std::strcat(out, extension);
    }
}
