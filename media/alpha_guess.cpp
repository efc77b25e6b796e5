// Guessing a clip's alpha interpretation from its pixels.
#include <cstring>

#include "media/clip_reading_hold.h"
#include "zt_media.h"

namespace {

// Decides how a clip's alpha channel is to be read by counting fully transparent and fully opaque
// pixels in one frame and testing whether the colours fit a matte. The overload without a frame
// reads the first one with neutral alpha settings, restores the clip and passes the picture to the
// other overload, which records the result in the clip. Pixels are four bytes: alpha, red, green,
// blue. Every successful path sets ZTCF_AlphaSettled.
void settleOpaque(ZTClip *clip, bool resetFlags) {
    clip->alphaMode = ZTAlphaOpaque;
    if (resetFlags) {
        clip->alphaInvert = 0;
        clip->alphaPremultiplied = 0;
    }
    clip->flags |= ZTCF_AlphaSettled;
}

// Whether every pixel fits colours premultiplied against `matte`, where
// `coverage` gives the part of the pixel covered by its colour.
template <class Coverage>
bool premultipliedAgainst(const ZTBitmap *frame, const uint8_t *matte, Coverage coverage) {
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t *p = frame->pixels + frame->firstRowOffset + size_t(y) * size_t(frame->bytesPerRow);
        for (int x = 0; x < frame->width; ++x, p += 4) {
            int a = p[0];
            // This is the weight of the matte in the pixel; the colour has the remaining 255 -
            // covered.
            int covered = coverage(a);  // 255 - a for straight alpha, a when inverted
            for (int i = 0; i < 3; ++i) {
                int c = 255 * p[1 + i];
                int m = covered * matte[i];
                // A premultiplied byte lies between the matte's share alone and that share plus a
                // full colour, with one level of slack each way for rounding. With a black matte
                // and straight alpha 128, covered is 127 and the upper bound is 129 * 255, so a
                // byte of 129 passes and 130 does not.
                if (c < m - 255 || c > m + (256 - covered) * 255) return false;
            }
        }
    }
    return true;
}

}  // namespace

int GuessAlphaZT(ZTClip *clip, ZTBitmap *frame) {
    if (!clip) return 0;
    if (clip->depth != 32) {
        settleOpaque(clip, true);
        return 1;
    }
    if (!frame || frame->depth != 32 || !frame->pixels) return 0;
    // One operand is widened before multiplying so that the product is not formed in int.
    long pixels = long(frame->width) * frame->height;
    long zeros = 0, zeroTwins = 0, fulls = 0, fullTwins = 0;
    const uint8_t *transparent = nullptr, *opaque = nullptr;
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t *p = frame->pixels + frame->firstRowOffset + size_t(y) * size_t(frame->bytesPerRow);
        for (int x = 0; x < frame->width; ++x, p += 4) {
            if (p[0] == 0) {
                if (!transparent) transparent = p;
                ++zeros;
                // Each transparent pixel is compared with the first one found, which counts as its
                // own twin.
                if (std::memcmp(p, transparent, 4) == 0) ++zeroTwins;
            } else if (p[0] == 255) {
                if (!opaque) opaque = p;
                ++fulls;
                if (std::memcmp(p, opaque, 4) == 0) ++fullTwins;
            }
        }
    }
    // An alpha that is the same everywhere, all 0 or all 255, says nothing about shape, so the
    // clip is taken as opaque.
    if (zeros == pixels || fulls == pixels) {
        settleOpaque(clip, false);
        return 1;
    }
    clip->alphaMode = ZTAlphaStored;
    clip->alphaInvert = 0;
    clip->alphaPremultiplied = 0;
    auto takeMatte = [clip](const uint8_t *sample) {
        clip->alphaPremultiplied = 1;
        clip->matteColour.red = sample[1] / 255.0;
        clip->matteColour.green = sample[2] / 255.0;
        clip->matteColour.blue = sample[3] / 255.0;
    };
    // More than half is needed: of 5 transparent pixels, 3 must match. With none at all the test
    // is 0 > 0, so the null sample pointer is not used.
    if (zeroTwins > zeros / 2) {
        // Most transparent pixels share one colour: a matte behind straight alpha.
        if (premultipliedAgainst(frame, transparent + 1, [](int a) { return 255 - a; })) takeMatte(transparent);
    } else if (fullTwins > fulls / 2) {
        // Most opaque pixels share one colour: the alpha is stored inverted.
        clip->alphaInvert = 1;
        if (premultipliedAgainst(frame, opaque + 1, [](int a) { return a; })) takeMatte(opaque);
    }
    // When neither group has a dominant colour, the alpha stays stored, straight and not inverted.
    clip->flags |= ZTCF_AlphaSettled;
    return 1;
}

int GuessAlphaZT(ZTClip *clip) {
    if (!clip) return 0;
    if (clip->depth != 32) {
        settleOpaque(clip, true);
        return 1;
    }
    if (clip->width <= 0 || clip->height <= 0) return 0;
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    if (!frame) return 0;
    zt::media::ClipReadingHold hold(clip);
    if (!hold.ready()) {
        FreeBitmapZT(frame);
        return 0;
    }
    const int32_t mode = clip->alphaMode, invert = clip->alphaInvert, premultiplied = clip->alphaPremultiplied,
                  pulldown = clip->pulldown;
    const uint32_t flags = clip->flags;
    // Under these settings interpretStoredAlpha changes no pixel; other modes would alter the very
    // bytes the guess depends on.
    clip->alphaMode = ZTAlphaStored;
    clip->alphaInvert = 0;
    clip->alphaPremultiplied = 0;
    clip->pulldown = 0;
    clip->flags = (clip->flags & ~uint32_t(ZTCF_Averaged)) | ZTCF_AlphaSettled;
    ZTTimeValue time{0.0, clip->fileRate}, duration{1.0, clip->fileRate};
    int read = GetFrameZT(clip, frame, &time, &duration, static_cast<TagItem *>(nullptr));
    // Restored whether or not the read worked, so a failed read leaves the clip's interpretation
    // as it was, and before the analysis, which writes its own result to these fields.
    clip->alphaMode = mode;
    clip->alphaInvert = invert;
    clip->alphaPremultiplied = premultiplied;
    clip->pulldown = pulldown;
    clip->flags = flags;
    hold.release();
    int result = read ? GuessAlphaZT(clip, frame) : 0;
    FreeBitmapZT(frame);
    return result;
}
