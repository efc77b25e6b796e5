// Reading the sound of a movie: decoded, converted to the caller's sample
// layout, and kept in step so that consecutive reads never seek.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ffmpeg/ffmpeg_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace zt::platform::movie {

// Serves any span of a movie's sound as interleaved samples in a layout the caller picks. Opening
// sets up the decoder and records the stream's own layout and length. A read then places the
// decoder if it must, runs decoded frames through the converter into `pending`, and copies the
// asked part out with its final byte order. `position` and `pending` outlive each read, which lets
// the next one go on from them.
struct SoundReader {
    StreamDecoder decoder;
    SoundInfo info;
    SwrContext *converter = nullptr;
    // Output format the converter was built for. It starts as NONE, which formatFor never returns,
    // so the first read counts as a format change.
    AVSampleFormat convertedFormat = AV_SAMPLE_FMT_NONE;
    int64_t position = -1;          // sample frame of pending[0]; -1: decoder not placed
    std::vector<uint8_t> pending;   // converted sample frames from `position` on
    // Zero until the first frame is converted. For 24-bit sound it differs from the caller's frame
    // size: stereo takes 8 bytes here and 6 in the output.
    int pendingFrameBytes = 0;
};

namespace {

// PCM streams keep their own width and byte order; every other codec is reported as compressed,
// 16-bit.
void describeStream(SoundReader *r) {
    AVStream *stream = r->decoder.format->streams[r->decoder.stream];
    const AVCodecParameters *par = stream->codecpar;
    SoundLayout &layout = r->info.layout;
    layout.sampleRate = par->sample_rate;
    layout.channels = par->ch_layout.nb_channels;
    // Consulted only for one-byte samples, so it may stay true for the wider ones.
    layout.unsigned8 = true;
    r->info.compressed = false;
    switch (par->codec_id) {
    case AV_CODEC_ID_PCM_U8: layout.bytesPerSample = 1; break;
    case AV_CODEC_ID_PCM_S8: layout.bytesPerSample = 1; layout.unsigned8 = false; break;
    case AV_CODEC_ID_PCM_S16LE: layout.bytesPerSample = 2; break;
    case AV_CODEC_ID_PCM_S16BE: layout.bytesPerSample = 2; layout.bigEndian = true; break;
    case AV_CODEC_ID_PCM_S24LE: layout.bytesPerSample = 3; break;
    case AV_CODEC_ID_PCM_S24BE: layout.bytesPerSample = 3; layout.bigEndian = true; break;
    case AV_CODEC_ID_PCM_S32LE: layout.bytesPerSample = 4; break;
    case AV_CODEC_ID_PCM_S32BE: layout.bytesPerSample = 4; layout.bigEndian = true; break;
    default: layout.bytesPerSample = 2; r->info.compressed = true; break;
    }
    // A duration of 2500 in a 1/1000 time base at 48000 Hz gives 120000 sample frames. Without a
    // stream duration the container's is used, and without either the length stays 0.
    int64_t frames = 0;
    // The rate is checked only after this function returns, so the max keeps a zero out of the
    // denominator.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, std::max(par->sample_rate, 1)});
    else if (r->decoder.format->duration > 0)
        frames = av_rescale(r->decoder.format->duration, par->sample_rate, AV_TIME_BASE);
    r->info.sampleFrames = std::max<int64_t>(frames, 0);  // a damaged header may claim anything
    r->info.codecTag = fromFFmpegTag(par->codec_tag);
}

// The converter has no packed 24-bit format, so three-byte samples travel as 32-bit ones and
// storeSamples drops the lowest byte.
AVSampleFormat formatFor(const SoundLayout &layout) {
    switch (layout.bytesPerSample) {
    case 1: return AV_SAMPLE_FMT_U8;
    case 2: return AV_SAMPLE_FMT_S16;
    default: return AV_SAMPLE_FMT_S32;
    }
}

// Converts one decoded frame and appends it to the pending samples.
bool appendFrame(SoundReader *r, AVFrame *frame, const SoundLayout &layout) {
    const AVSampleFormat format = formatFor(layout);
    // Only the sample format needs comparing: soundReaderRead refuses a rate or channel count
    // other than the stream's.
    if (!r->converter || r->convertedFormat != format) {
        swr_free(&r->converter);
        AVChannelLayout channels;
        av_channel_layout_default(&channels, layout.channels);
        if (swr_alloc_set_opts2(&r->converter, &channels, format, layout.sampleRate, &frame->ch_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(r->converter) < 0) {
            swr_free(&r->converter);
            return false;
        }
        r->convertedFormat = format;
    }
    const int frameBytes = av_get_bytes_per_sample(format) * layout.channels;
    // An upper bound, not the exact number: the buffer grows by this much and is trimmed below to
    // what was really written.
    const int room = swr_get_out_samples(r->converter, frame->nb_samples);
    if (room < 0) return false;
    const size_t old = r->pending.size();
    r->pending.resize(old + size_t(room) * size_t(frameBytes));
    uint8_t *out[1] = {r->pending.data() + old};
    int got = swr_convert(r->converter, out, room, const_cast<const uint8_t **>(frame->extended_data),
                          frame->nb_samples);
    if (got < 0) {
        // Takes back the unused room, so that `pending` still holds only converted frames.
        r->pending.resize(old);
        return false;
    }
    r->pending.resize(old + size_t(got) * size_t(frameBytes));
    r->pendingFrameBytes = frameBytes;
    return true;
}

// Writes converted sample frames (u8, s16 or s32, native order) in the caller's layout.
void storeSamples(const uint8_t *from, size_t frames, const SoundLayout &layout, uint8_t *to) {
    const size_t values = frames * size_t(layout.channels);
    const int size = layout.bytesPerSample;
    for (size_t i = 0; i < values; ++i) {
        uint8_t bytes[4];
        if (size == 1) {
            // Flipping the top bit turns unsigned into signed: the midpoint 0x80 becomes 0x00, and
            // 0xFF becomes 0x7F.
            bytes[0] = layout.unsigned8 ? from[i] : uint8_t(from[i] ^ 0x80);
        } else if (size == 2) {
            int16_t v;
            std::memcpy(&v, from + 2 * i, 2);
            bytes[0] = uint8_t(v & 0xFF);
            bytes[1] = uint8_t((v >> 8) & 0xFF);
        } else {
            int32_t v;
            std::memcpy(&v, from + 4 * i, 4);
            uint32_t u = uint32_t(v);
            // Keeps the upper 24 bits: 0x12345678 becomes 0x123456, stored as 56 34 12, or 12 34
            // 56 when big-endian.
            if (size == 3) u >>= 8;
            for (int b = 0; b < size; ++b) bytes[b] = uint8_t((u >> (8 * b)) & 0xFF);
        }
        for (int b = 0; b < size; ++b) to[i * size_t(size) + size_t(b)] = layout.bigEndian ? bytes[size - 1 - b] : bytes[b];
    }
}

}  // namespace

// A null result with `present` true means there is sound that can't be read, and `error` says why.
// With `present` false `error` is left untouched. The caller releases the reader with
// closeSoundReader.
SoundReader *openSoundReader(const char *path, MovieError *error, bool *present) {
    *present = false;
    auto *r = new (std::nothrow) SoundReader;
    if (!r) return nullptr;
    MovieError own;
    if (!openStreamDecoder(path, AVMEDIA_TYPE_AUDIO, false, &r->decoder, &own) || r->decoder.stream < 0) {
        *present = own == MovieError::NoDecoder;
        if (*present) *error = MovieError::NoDecoder;
        closeSoundReader(r);
        return nullptr;
    }
    *present = true;
    describeStream(r);
    // Reads divide by the rate and size their frames by the channels, so neither may be zero.
    if (r->info.layout.sampleRate <= 0 || r->info.layout.channels <= 0) {
        *error = MovieError::NotMovie;
        closeSoundReader(r);
        return nullptr;
    }
    return r;
}

void closeSoundReader(SoundReader *r) {
    if (!r) return;
    closeStreamDecoder(&r->decoder);
    swr_free(&r->converter);
    delete r;
}

bool soundReaderInfo(SoundReader *r, SoundInfo *info) {
    *info = r->info;
    return true;
}

// Fills all `count` sample frames, with silence wherever the movie has no sound. Only sample
// width, signedness and byte order may differ from the stream; `out` must have room for the whole
// span.
bool soundReaderRead(SoundReader *r, int64_t first, int64_t count, const SoundLayout &layout, void *out) {
    if (!out || first < 0 || count < 0) return false;
    if (layout.sampleRate != r->info.layout.sampleRate || layout.channels != r->info.layout.channels ||
        layout.bytesPerSample < 1 || layout.bytesPerSample > 4)
        return false;
    if (count == 0) return true;
    // Samples of two formats can't share `pending`, so a change forces a new start. Going from 24
    // to 32 bits is no change, as both convert to S32.
    if (r->convertedFormat != formatFor(layout)) r->position = -1;
    AVStream *stream = r->decoder.format->streams[r->decoder.stream];
    const AVRational samples{1, layout.sampleRate};
    const auto pendingFrames = [&] {
        return r->pendingFrameBytes ? int64_t(r->pending.size()) / r->pendingFrameBytes : 0;
    };
    // Going back needs a seek; a gap of up to one second ahead is decoded through instead. At
    // 48000 Hz with position 96000 and 4800 frames pending, a read at 148800 decodes on and one at
    // 148801 seeks.
    if (r->position < 0 || first < r->position || first > r->position + pendingFrames() + layout.sampleRate) {
        if (!seekStreamDecoder(&r->decoder, av_rescale_q(first, samples, stream->time_base))) {
            // Streams that cannot seek are read again from their start.
            seekStreamDecoder(&r->decoder, 0);
        }
        r->pending.clear();
        r->position = -1;
    }
    bool ended = false;
    while (r->position < 0 || r->position + pendingFrames() < first + count) {
        if (!nextDecodedFrame(&r->decoder)) {
            ended = true;
            break;
        }
        AVFrame *frame = r->decoder.frame;
        // Timestamps set the position only when nothing is pending. Otherwise the samples are
        // simply counted on, so rounded timestamps open no gaps between frames.
        if (r->position < 0 || r->pending.empty()) {
            int64_t at = frame->pts != AV_NOPTS_VALUE ? av_rescale_q(frame->pts, stream->time_base, samples) : 0;
            r->position = at - pendingFrames();
        }
        bool ok = appendFrame(r, frame, layout);
        av_frame_unref(frame);
        if (!ok) return false;
        // Samples well before the asked span are dropped as they come.
        int64_t drop = std::min<int64_t>(first - r->position, pendingFrames());
        // With position 1000, 1024 frames pending and `first` 1500, 500 frames go and position
        // becomes 1500. A frame wholly before the span is dropped entirely, which keeps the buffer
        // small on the way there.
        if (drop > 0) {
            r->pending.erase(r->pending.begin(), r->pending.begin() + drop * r->pendingFrameBytes);
            r->position += drop;
        }
    }
    auto *to = static_cast<uint8_t *>(out);
    const size_t outFrameBytes = size_t(layout.bytesPerSample) * size_t(layout.channels);
    // Silence goes in first, so a late start or an early end of the sound needs no filling of its
    // own. Unsigned 8-bit silence is 0x80.
    std::memset(to, layout.bytesPerSample == 1 && layout.unsigned8 ? 0x80 : 0, size_t(count) * outFrameBytes);
    if (r->position < 0) return ended;  // no sound at all: silence
    // Negative when the sound starts late: for `first` 0, count 1000 and position 100, the lead is
    // 100 and at most 900 frames are copied after it. Nothing is removed from `pending` here, so
    // the next read finds the rest.
    const int64_t skip = first - r->position;
    const int64_t available = std::clamp<int64_t>(pendingFrames() - std::max<int64_t>(skip, 0), 0, count);
    const int64_t lead = std::max<int64_t>(-skip, 0);  // sound that starts after `first`
    const int64_t n = std::min(available, count - lead);
    if (n > 0)
        storeSamples(r->pending.data() + std::max<int64_t>(skip, 0) * r->pendingFrameBytes, size_t(n), layout,
                     to + lead * int64_t(outFrameBytes));
    return true;
}

}  // namespace zt::platform::movie
