// Rate conversion through libswresample.
#include "platform/resampler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zt::platform {

namespace {

// Converts a whole clip of interleaved 16-bit samples to another rate in one call, keeping nothing
// between calls. A new converter takes all the input at once, is then drained until it gives no
// more, and the result is cut or padded to exactly outFrames. SwrFree lets a unique_ptr free the
// converter on every return path.
struct SwrFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};

}  // namespace

bool resampleS16(const int16_t *in, size_t inFrames, int inRate, int16_t *out, size_t outFrames,
                 int outRate, int channels) {
    if (inRate <= 0 || outRate <= 0 || channels < 1 || channels > 64 || inFrames == 0) return false;
    // Both counts are narrowed to int for libswresample below, so larger ones are refused first.
    if (inFrames > size_t(INT32_MAX) || outFrames > size_t(INT32_MAX)) return false;
    if (outFrames == 0) return true;

    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext *raw = nullptr;
    int status = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_S16, outRate, &layout,
                                     AV_SAMPLE_FMT_S16, inRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // Owned before the status is looked at, so the early returns free it too.
    std::unique_ptr<SwrContext, SwrFree> context(raw);
    if (status < 0 || !context || swr_init(context.get()) < 0) return false;

    // Room for everything the resampler can give, including what the flush drains.
    int room = swr_get_out_samples(context.get(), int(inFrames));
    if (room < 0) return false;
    std::vector<int16_t> produced((size_t(room) + 64) * size_t(channels));
    const uint8_t *source[1] = {reinterpret_cast<const uint8_t *>(in)};
    uint8_t *target[1] = {reinterpret_cast<uint8_t *>(produced.data())};
    int got = swr_convert(context.get(), target, room + 64, source, int(inFrames));
    if (got < 0) return false;
    size_t total = size_t(got);
    // The filter holds back a tail of the input; null input makes swr_convert hand it out.
    for (;;) {
        int left = swr_get_out_samples(context.get(), 0);
        if (left <= 0) break;
        produced.resize((total + size_t(left) + 64) * size_t(channels));
        // Taken anew on each pass because resize may move the buffer; total counts frames, hence
        // the channel factor.
        target[0] = reinterpret_cast<uint8_t *>(produced.data() + total * size_t(channels));
        int more = swr_convert(context.get(), target, left + 64, nullptr, 0);
        if (more < 0) return false;
        if (more == 0) break;
        total += size_t(more);
    }
    if (total == 0) return false;

    size_t copied = std::min(total, outFrames);
    std::memcpy(out, produced.data(), copied * size_t(channels) * sizeof(int16_t));
    // Repeats the last frame to fill the rest: with 470 frames made and 480 wanted, frames 470 to
    // 479 copy frame 469.
    for (size_t f = copied; f < outFrames; ++f)
        std::memcpy(out + f * size_t(channels), produced.data() + (copied - 1) * size_t(channels),
                    size_t(channels) * sizeof(int16_t));
    return true;
}

}  // namespace zt::platform
