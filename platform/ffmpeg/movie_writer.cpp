// Writing movies: one picture stream compressed by the codec of a
// four-character code, one PCM sound stream, interleaved by the muxer.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/ffmpeg/ffmpeg_codecs.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace zt::platform::movie {

// Turns pictures and PCM samples into a movie file. After createMovie the streams must be added
// before the header goes out, which the first picture, the first sound, beginMovie or finishMovie
// brings about. Pictures pass through a byte reorder, the scaler and the encoder to the muxer,
// while sound goes to the muxer as it came. The writer ends with finishMovie, which completes the
// file, or abandonMovie, which can delete it; both free the writer.
struct MovieWriter {
    AVFormatContext *format = nullptr;
    Container container = Container::Avi;
    // Set once the header is attempted, even if that fails; from then on no stream can be added.
    bool headerWritten = false;
    // Set when the header can't be written; every later write is then refused.
    bool failed = false;
    // Pictures.
    AVStream *videoStream = nullptr;
    AVCodecContext *encoder = nullptr;
    AVFrame *frame = nullptr;
    // Shared by encoded pictures and sound, one packet at a time.
    AVPacket *packet = nullptr;
    SwsContext *converter = nullptr;
    VideoSettings video;
    // Also the timestamp of the next picture, since the encoder's clock ticks once per frame.
    int64_t frames = 0;
    std::vector<uint8_t> bgra;  // the frame in the scaler's order
    // Sound.
    AVStream *soundStream = nullptr;
    SoundLayout sound;
    // Sample frames written so far, which is the timestamp of the next sound packet.
    int64_t samples = 0;
};

namespace {

// Alpha is kept only where the chosen format has room for it: raw video in AVI loses it, and so do
// the YUV codecs. UTVIDEO also needs its codec row to declare alpha.
AVPixelFormat pixelFormatFor(const CodecRow &row, Container container, bool alpha) {
    switch (row.id) {
    case AV_CODEC_ID_RAWVIDEO:
        if (container == Container::Avi) return AV_PIX_FMT_BGR24;
        return alpha ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
    case AV_CODEC_ID_QTRLE: return alpha ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
    case AV_CODEC_ID_PNG: return alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    case AV_CODEC_ID_FFVHUFF: return alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGB24;
    case AV_CODEC_ID_UTVIDEO: return alpha && row.entry.alpha ? AV_PIX_FMT_GBRAP : AV_PIX_FMT_GBRP;
    case AV_CODEC_ID_MJPEG: return AV_PIX_FMT_YUVJ420P;
    default: return AV_PIX_FMT_YUV420P;
    }
}

// Only the first call writes; later ones repeat its result, so every writing function can call
// this first.
bool writeHeader(MovieWriter *w) {
    if (w->headerWritten) return !w->failed;
    w->headerWritten = true;
    AVDictionary *options = nullptr;
    if (w->videoStream && w->container != Container::Avi) {
        // The picture track counts in frames of the stream's own rate (2997
        // units and 100 per frame for 29.97).
        av_dict_set_int(&options, "video_track_timescale", w->video.rateNumerator, 0);
    }
    if (avformat_write_header(w->format, &options) < 0) w->failed = true;
    // The muxer leaves options it did not use in the dictionary, so it is freed on success too.
    av_dict_free(&options);
    return !w->failed;
}

// Moves every packet the encoder has ready to the muxer. EAGAIN means it wants another frame and
// EOF that it is fully drained; both count as success.
bool sendPackets(MovieWriter *w) {
    for (;;) {
        int got = avcodec_receive_packet(w->encoder, w->packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // The muxer may have chosen its own time base when the header was written. Picture 3 at
        // 100/2997 becomes 300 in units of 1/2997.
        av_packet_rescale_ts(w->packet, w->encoder->time_base, w->videoStream->time_base);
        w->packet->stream_index = w->videoStream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        if (av_interleaved_write_frame(w->format, w->packet) < 0) return false;
    }
}

}  // namespace

// `error` holds WriteFailed until everything has succeeded, so the early returns need not set it.
MovieWriter *createMovie(const char *path, Container container, MovieError *error) {
    *error = MovieError::WriteFailed;
    if (!path) return nullptr;
    auto *w = new (std::nothrow) MovieWriter;
    if (!w) return nullptr;
    w->container = container;
    const char *muxer = container == Container::Avi ? "avi" : container == Container::Mp4 ? "mp4" : "mov";
    if (avformat_alloc_output_context2(&w->format, nullptr, muxer, path) < 0 ||
        avio_open(&w->format->pb, path, AVIO_FLAG_WRITE) < 0) {
        if (w->format) avformat_free_context(w->format);
        delete w;
        return nullptr;
    }
    w->packet = av_packet_alloc();
    // The file exists by now, so this failure also removes it.
    if (!w->packet) {
        abandonMovie(w, path);
        return nullptr;
    }
    *error = MovieError::None;
    return w;
}

// Needs a writer whose header isn't written and that has no picture stream yet. BadSettings stands
// for every failure except a missing encoder.
bool addVideoStream(MovieWriter *w, const VideoSettings &s, MovieError *error) {
    *error = MovieError::BadSettings;
    if (!w || w->headerWritten || w->videoStream || s.width <= 0 || s.height <= 0 || s.rateNumerator <= 0 ||
        s.rateDenominator <= 0)
        return false;
    const CodecRow *row = findCodecRow(s.handler);
    // MP4 and MOV share the `quickTime` permission; AVI has its own.
    const bool fits = row && (w->container == Container::Avi ? row->entry.avi : row->entry.quickTime);
    const AVCodec *codec = fits ? avcodec_find_encoder_by_name(row->encoder) : nullptr;
    if (!codec) {
        *error = MovieError::NoEncoder;
        return false;
    }
    // H.264 in 4:2:0 takes even sizes only; asked anyway, the encoder
    // library refuses and leaks what it had set up.
    if (row->id == AV_CODEC_ID_H264 && ((s.width | s.height) & 1)) return false;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    if (!c) return false;
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = pixelFormatFor(*row, w->container, s.alpha);
    // The inverse of the frame rate, so timestamps are plain frame numbers.
    c->time_base = AVRational{s.rateDenominator, s.rateNumerator};
    c->framerate = AVRational{s.rateNumerator, s.rateDenominator};
    c->gop_size = s.keyFrameEvery > 0 ? s.keyFrameEvery : 12;
    c->max_b_frames = 0;  // frames leave the encoder in the order they came
    // Such containers keep the codec's setup data in the file header instead of the packets. The
    // flag must be set before the encoder is opened.
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Quality runs from 0 to 10000; a negative value selects 7500.
    const int quality = s.quality >= 0 ? std::min(s.quality, 10000) : 7500;
    if (row->id == AV_CODEC_ID_MJPEG) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // A lower scale is better: quality 10000 gives 2, 7500 gives 9 and 0 gives 31.
        c->global_quality = FF_QP2LAMBDA * (2 + (10000 - quality) * 29 / 10000);
    } else if (row->id == AV_CODEC_ID_H264) {
        // Lower is better here too: quality 10000 gives 0, 7500 gives 13 and 0 gives 51.
        av_opt_set_int(c->priv_data, "crf", 51 - quality * 51 / 10000, 0);
        // A data rate of 300 becomes 2,400,000 bits per second.
        if (s.dataRate > 0) c->bit_rate = int64_t(s.dataRate) * 8000;
    }
    AVDictionary *options = nullptr;
    if (row->id == AV_CODEC_ID_H264) av_dict_set(&options, "preset", "veryfast", 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    AVStream *stream = opened >= 0 ? avformat_new_stream(w->format, nullptr) : nullptr;
    if (!stream || avcodec_parameters_from_context(stream->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return false;
    }
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;
    w->frame = av_frame_alloc();
    if (!w->frame) {
        avcodec_free_context(&c);
        return false;
    }
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    w->frame->format = c->pix_fmt;
    w->frame->width = c->width;
    w->frame->height = c->height;
    if (av_frame_get_buffer(w->frame, 0) < 0) {
        avcodec_free_context(&c);
        return false;
    }
    w->encoder = c;
    w->videoStream = stream;
    w->video = s;
    *error = MovieError::None;
    return true;
}

// There is no encoder for sound: the codec id must describe the caller's bytes exactly, because
// writeSound passes them on unchanged. Signedness matters only for one byte, byte order only for
// more.
bool addSoundStream(MovieWriter *w, const SoundLayout &layout, MovieError *error) {
    *error = MovieError::BadSettings;
    if (!w || w->headerWritten || w->soundStream || layout.sampleRate <= 0 || layout.channels <= 0) return false;
    AVCodecID id;
    switch (layout.bytesPerSample) {
    case 1: id = layout.unsigned8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S8; break;
    case 2: id = layout.bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE; break;
    case 3: id = layout.bigEndian ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE; break;
    case 4: id = layout.bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE; break;
    default: return false;
    }
    AVStream *stream = avformat_new_stream(w->format, nullptr);
    if (!stream) return false;
    AVCodecParameters *par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = id;
    par->sample_rate = layout.sampleRate;
    av_channel_layout_default(&par->ch_layout, layout.channels);
    par->bits_per_coded_sample = layout.bytesPerSample * 8;
    // Bytes of one sample frame over all channels: 16-bit stereo gives 4, and at 44100 Hz a bit
    // rate of 1,411,200.
    par->block_align = layout.bytesPerSample * layout.channels;
    par->bit_rate = int64_t(par->block_align) * layout.sampleRate * 8;
    stream->time_base = AVRational{1, layout.sampleRate};
    w->soundStream = stream;
    w->sound = layout;
    *error = MovieError::None;
    return true;
}

// Takes four bytes per pixel, alpha first, with rows `bytesPerRow` apart. The first call writes
// the header, so a sound stream has to be added before it.
bool writeVideoFrame(MovieWriter *w, const uint8_t *pixels, int64_t bytesPerRow) {
    if (!w || !w->encoder || !pixels || w->failed || !writeHeader(w)) return false;
    // The encoder may still refer to the last picture's buffer; in that case the frame gets a new
    // one instead of being overwritten.
    if (av_frame_make_writable(w->frame) < 0) return false;
    const VideoSettings &s = w->video;
    // The scaler reads blue-green-red-alpha: its alpha-first orders would
    // read a byte before each row.
    const size_t rowBytes = size_t(s.width) * 4;
    w->bgra.resize(rowBytes * size_t(s.height));
    for (int y = 0; y < s.height; ++y) {
        const uint8_t *from = pixels + y * bytesPerRow;
        uint8_t *to = w->bgra.data() + size_t(y) * rowBytes;
        // Reverses the four bytes of each pixel, from alpha-red-green-blue to
        // blue-green-red-alpha.
        for (int x = 0; x < s.width; ++x) {
            to[4 * x] = from[4 * x + 3];
            to[4 * x + 1] = from[4 * x + 2];
            to[4 * x + 2] = from[4 * x + 1];
            to[4 * x + 3] = from[4 * x];
        }
    }
    // The cached scaler is reused while its parameters stay the same. Source and target sizes are
    // equal, so only the pixel format changes.
    w->converter = sws_getCachedContext(w->converter, s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height,
                                        AVPixelFormat(w->frame->format), SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!w->converter) return false;
    const uint8_t *from[4] = {w->bgra.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(rowBytes), 0, 0, 0};
    sws_scale(w->converter, from, strides, 0, s.height, w->frame->data, w->frame->linesize);
    w->frame->pts = w->frames++;
    if (avcodec_send_frame(w->encoder, w->frame) < 0) return false;
    return sendPackets(w);
}

// `count` is in sample frames, and the samples must already be in the layout given to
// addSoundStream. They are copied, so the caller keeps its buffer.
bool writeSound(MovieWriter *w, const void *samples, int64_t count) {
    if (!w || !w->soundStream || !samples || count < 0 || w->failed || !writeHeader(w)) return false;
    if (count == 0) return true;
    const int64_t bytes = count * w->sound.bytesPerSample * w->sound.channels;
    // Packet sizes are ints, so the byte count must be bounded before the cast.
    if (bytes > INT32_MAX / 2) return false;
    if (av_new_packet(w->packet, int(bytes)) < 0) return false;
    std::memcpy(w->packet->data, samples, size_t(bytes));
    // PCM packets are presented in the order they are stored, so both timestamps are the same
    // running sample count.
    w->packet->pts = w->packet->dts = w->samples;
    w->packet->duration = count;
    w->packet->stream_index = w->soundStream->index;
    w->packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(w->packet, AVRational{1, w->sound.sampleRate}, w->soundStream->time_base);
    const bool ok = av_interleaved_write_frame(w->format, w->packet) >= 0;
    // Advances only on success, so a failed packet leaves no gap in the timestamps.
    if (ok) w->samples += count;
    return ok;
}

// Writes the header without waiting for data; the set of streams is final afterwards.
bool beginMovie(MovieWriter *w) { return w && writeHeader(w); }

int64_t framesWritten(MovieWriter *w) { return w ? w->frames : 0; }

namespace {

// Also works on a half-built writer, since the FFmpeg release functions accept null. The streams
// belong to the format context and go with it.
void freeWriter(MovieWriter *w) {
    avcodec_free_context(&w->encoder);
    av_frame_free(&w->frame);
    av_packet_free(&w->packet);
    sws_freeContext(w->converter);
    if (w->format) {
        avio_closep(&w->format->pb);
        avformat_free_context(w->format);
    }
    delete w;
}

}  // namespace

// Frees the writer whatever the result, so it must not be used afterwards.
bool finishMovie(MovieWriter *w) {
    if (!w) return false;
    // Writes the header if no data has done so, because the trailer needs one before it.
    bool ok = writeHeader(w);
    if (ok && w->encoder) {
        // A null frame tells the encoder that no more pictures come; sendPackets then collects
        // what it still holds.
        ok = avcodec_send_frame(w->encoder, nullptr) >= 0 && sendPackets(w);
    }
    if (ok) ok = av_write_trailer(w->format) == 0;
    // Closed here because closing flushes the last bytes and can fail. The close stands before `&&
    // ok` so that it runs after an earlier failure too, and it clears `pb`, so freeWriter doesn't
    // close it again.
    if (w->format && w->format->pb) ok = avio_closep(&w->format->pb) == 0 && ok;
    freeWriter(w);
    return ok;
}

// Frees first, so the file is closed before it is removed. A null `path` leaves the file in place.
void abandonMovie(MovieWriter *w, const char *path) {
    if (!w) return;
    freeWriter(w);
    if (path) std::remove(path);
}

}  // namespace zt::platform::movie
