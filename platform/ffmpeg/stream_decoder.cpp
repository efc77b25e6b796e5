// Demuxing and decoding one stream of a movie file.
#include <algorithm>
#include <thread>

#include "platform/ffmpeg/ffmpeg_internal.h"

namespace zt::platform::movie {

namespace {

// Codec messages would go to the application's terminal for every damaged
// frame; the layer reports failures through its results instead.
void quietCodecLibrary() {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

}  // namespace

bool startMovieLayer() {
    quietCodecLibrary();
    return avcodec_version() != 0 && avformat_version() != 0;
}

void stopMovieLayer() {}

bool openStreamDecoder(const char *path, AVMediaType type, bool frameThreads, StreamDecoder *d,
                       MovieError *error) {
    quietCodecLibrary();
    *error = MovieError::NotMovie;
    if (!path) return false;
    if (avformat_open_input(&d->format, path, nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(d->format, nullptr) < 0) {
        closeStreamDecoder(d);
        return false;
    }
    const AVCodec *decoder = nullptr;
    int index = av_find_best_stream(d->format, type, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND) {
        *error = MovieError::None;
        return true;
    }
    if (index < 0 || !decoder) {
        *error = MovieError::NoDecoder;
        closeStreamDecoder(d);
        return false;
    }
    AVStream *stream = d->format->streams[index];
    d->codec = avcodec_alloc_context3(decoder);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->codec || !d->packet || !d->frame ||
        avcodec_parameters_to_context(d->codec, stream->codecpar) < 0) {
        closeStreamDecoder(d);
        return false;
    }
    d->codec->pkt_timebase = stream->time_base;
    if (frameThreads && (decoder->capabilities & AV_CODEC_CAP_FRAME_THREADS)) {
        d->codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        d->codec->thread_type = FF_THREAD_FRAME;
    } else {
        d->codec->thread_count = 1;
    }
    if (avcodec_open2(d->codec, decoder, nullptr) < 0) {
        *error = MovieError::NoDecoder;
        closeStreamDecoder(d);
        return false;
    }
    // Only the chosen stream's packets are wanted.
    for (unsigned i = 0; i < d->format->nb_streams; ++i)
        if (int(i) != index) d->format->streams[i]->discard = AVDISCARD_ALL;
    d->stream = index;
    *error = MovieError::None;
    return true;
}

void closeStreamDecoder(StreamDecoder *d) {
    av_frame_free(&d->frame);
    av_packet_free(&d->packet);
    avcodec_free_context(&d->codec);
    if (d->format) avformat_close_input(&d->format);
    d->stream = -1;
}

bool seekStreamDecoder(StreamDecoder *d, int64_t timestamp) {
    if (!d->codec) return false;
    int result = av_seek_frame(d->format, d->stream, timestamp, AVSEEK_FLAG_BACKWARD);
    if (result < 0) result = av_seek_frame(d->format, d->stream, timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    avcodec_flush_buffers(d->codec);
    d->drained = false;
    return result >= 0;
}

bool nextDecodedFrame(StreamDecoder *d) {
    if (!d->codec) return false;
    // Every packet yields at most a few frames and every round reads one
    // packet, so the loop ends with the file; the bound guards against a
    // decoder that neither takes packets nor gives frames.
    for (int rounds = 0; rounds < 1 << 20; ++rounds) {
        int got = avcodec_receive_frame(d->codec, d->frame);
        if (got == 0) return true;
        if (got != AVERROR(EAGAIN)) return false;  // end of stream or a decoder failure
        if (d->drained) return false;
        int read = av_read_frame(d->format, d->packet);
        if (read < 0) {
            d->drained = true;
            avcodec_send_packet(d->codec, nullptr);
            continue;
        }
        if (d->packet->stream_index == d->stream) {
            int sent = avcodec_send_packet(d->codec, d->packet);
            // A damaged packet is skipped; the frames around it still decode.
            (void)sent;
        }
        av_packet_unref(d->packet);
    }
    return false;
}

}  // namespace zt::platform::movie
