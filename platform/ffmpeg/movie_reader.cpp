// Reading movies: stream information and frame-accurate pictures by index.
//
// Frames are named by their presentation time. The table of every frame's
// time comes from the container's index (or one pass over the packets when
// the codec reorders frames or the file has no index); a decoded frame is
// placed by its time, so a damaged packet costs its own frame only.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/ffmpeg/ffmpeg_internal.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace zt::platform::movie {

// Decoding the frame after the one just read, on a thread of its own, while
// the caller works on the one it has. The decoder belongs to this thread
// from start() to wait().
struct ReadAhead {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake, done;
    int64_t wanted = -1;  // frame asked for, not yet taken up
    bool busy = false, stop = false;
    int64_t index = -1;   // frame in `frame`, -1 none
    AVFrame *frame = nullptr;
};

struct MovieReader {
    StreamDecoder video;
    bool readAhead = false;
    ReadAhead ahead;
    SoundReader *sound = nullptr;
    VideoInfo info;
    std::vector<int64_t> times;     // presentation time of frame i, ascending
    std::vector<int64_t> keyTimes;  // seek times of the key frames, ascending
    std::vector<int64_t> keyFrames; // the first frame each key frame starts
    std::vector<int64_t> keyShown;  // presentation times of the key frames (table order)
    int64_t nextIndex = -1;         // frame the decoder gives next; -1 unknown
    int64_t cachedIndex = -1;       // frame held in `cached`
    AVFrame *cached = nullptr;
    SwsContext *scaler = nullptr;
    std::vector<uint8_t> scaled;    // the scaler's output, with room for what its wide stores write past a row
};

namespace {

constexpr int64_t MaxFrames = int64_t(1) << 28;

// The frames of the stream, by the container's index where it is complete.
bool tableFromIndex(MovieReader *m, AVStream *stream) {
    const AVCodecDescriptor *desc = avcodec_descriptor_get(stream->codecpar->codec_id);
    const bool reorders = stream->codecpar->video_delay > 0 && !(desc && (desc->props & AV_CODEC_PROP_INTRA_ONLY));
    const int entries = avformat_index_get_entries_count(stream);
    if (reorders || entries <= 0) return false;
    for (int i = 0; i < entries && int64_t(m->times.size()) < MaxFrames; ++i) {
        const AVIndexEntry *e = avformat_index_get_entry(stream, i);
        if (!e || (e->flags & AVINDEX_DISCARD_FRAME)) continue;
        // AVI indexes may hold empty entries (dropped frames) that decode to nothing.
        if (e->size == 0 && !(e->flags & AVINDEX_KEYFRAME)) continue;
        m->times.push_back(e->timestamp);
        if (e->flags & AVINDEX_KEYFRAME) m->keyTimes.push_back(e->timestamp);
    }
    return true;
}

// One pass over the packets: presentation times and the key frames' decode times.
void tableFromPackets(MovieReader *m) {
    StreamDecoder &d = m->video;
    while (av_read_frame(d.format, d.packet) >= 0 && int64_t(m->times.size()) < MaxFrames) {
        if (d.packet->stream_index == d.stream && !(d.packet->flags & AV_PKT_FLAG_DISCARD)) {
            int64_t pts = d.packet->pts != AV_NOPTS_VALUE ? d.packet->pts : d.packet->dts;
            int64_t dts = d.packet->dts != AV_NOPTS_VALUE ? d.packet->dts : pts;
            if (pts != AV_NOPTS_VALUE) {
                m->times.push_back(pts);
                if (d.packet->flags & AV_PKT_FLAG_KEY) {
                    m->keyTimes.push_back(dts);
                    m->keyShown.push_back(pts);
                }
            }
        }
        av_packet_unref(d.packet);
    }
}

void buildFrameTable(MovieReader *m) {
    AVStream *stream = m->video.format->streams[m->video.stream];
    if (!tableFromIndex(m, stream)) tableFromPackets(m);
    std::sort(m->times.begin(), m->times.end());
    m->times.erase(std::unique(m->times.begin(), m->times.end()), m->times.end());
    // Decode times rise with presentation times across key frames.
    std::sort(m->keyTimes.begin(), m->keyTimes.end());
    std::sort(m->keyShown.begin(), m->keyShown.end());
    if (m->keyTimes.empty() && !m->times.empty()) m->keyTimes.push_back(m->times.front());
    if (m->keyShown.size() != m->keyTimes.size()) m->keyShown = m->keyTimes;
    for (int64_t t : m->keyShown)
        m->keyFrames.push_back(std::lower_bound(m->times.begin(), m->times.end(), t) - m->times.begin());
    // Back to the start for the first read.
    if (!m->times.empty()) seekStreamDecoder(&m->video, m->keyTimes.front());
    m->nextIndex = -1;
}

void fillVideoInfo(MovieReader *m) {
    AVStream *stream = m->video.format->streams[m->video.stream];
    VideoInfo &info = m->info;
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    const AVPixFmtDescriptor *pix = av_pix_fmt_desc_get(AVPixelFormat(stream->codecpar->format));
    info.depth = pix && (pix->flags & AV_PIX_FMT_FLAG_ALPHA) ? 32 : 24;
    info.frameCount = int64_t(m->times.size());
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {30, 1};
    info.rateNumerator = rate.num;
    info.rateDenominator = rate.den;
    info.timeScale = stream->time_base.num == 1 ? stream->time_base.den : 0;
    // The frame duration is the first one that repeats: a short first frame
    // (an edit) does not decide it.
    const auto &t = m->times;
    info.frameDuration = t.size() >= 2 ? t[1] - t[0] : stream->codecpar->sample_rate;
    for (size_t i = 0; i + 2 < t.size() && i < 1000; ++i)
        if (t[i + 1] - t[i] == t[i + 2] - t[i + 1]) {
            info.frameDuration = t[i + 1] - t[i];
            break;
        }
    info.codecTag = fromFFmpegTag(stream->codecpar->codec_tag);
    info.frameThreads = m->video.codec->thread_count > 1 && m->video.codec->active_thread_type == FF_THREAD_FRAME;
}

// The frame a decoded picture stands for; -1 when its time is not in the table.
int64_t frameOfPicture(MovieReader *m, const AVFrame *frame) {
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    if (ts == AV_NOPTS_VALUE) return m->nextIndex;
    auto it = std::upper_bound(m->times.begin(), m->times.end(), ts);
    if (it == m->times.begin()) return -1;
    return (it - m->times.begin()) - 1;
}

// Reverses the bytes of each 32-bit pixel (alpha-red-green-blue <-> blue-green-red-alpha).
void reverseBytes(uint8_t *row, int32_t count) {
    for (int32_t x = 0; x < count; ++x) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        v = __builtin_bswap32(v);
        std::memcpy(row + 4 * x, &v, 4);
    }
}

// Packed RGB pictures are only reordered: one pass, the same bytes the
// scaler gives. The channel places are constants so the loops vectorise.
template <int Step, int R, int G, int B, int A>
void reorderRows(const AVFrame *frame, uint8_t *pixels, int64_t bytesPerRow) {
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t *from = frame->data[0] + int64_t(y) * frame->linesize[0];
        uint8_t *to = pixels + y * bytesPerRow;
        for (int x = 0; x < frame->width; ++x) {
            const uint8_t *p = from + Step * x;
            const uint32_t word = uint32_t(A < 0 ? 255 : p[A < 0 ? 0 : A]) | uint32_t(p[R]) << 8 |
                                  uint32_t(p[G]) << 16 | uint32_t(p[B]) << 24;
            std::memcpy(to + 4 * x, &word, 4);  // bytes alpha, red, green, blue
        }
    }
}

bool convertPacked(const AVFrame *frame, uint8_t *pixels, int64_t bytesPerRow) {
    switch (frame->format) {
    case AV_PIX_FMT_RGB24: reorderRows<3, 0, 1, 2, -1>(frame, pixels, bytesPerRow); return true;
    case AV_PIX_FMT_BGR24: reorderRows<3, 2, 1, 0, -1>(frame, pixels, bytesPerRow); return true;
    case AV_PIX_FMT_RGBA: reorderRows<4, 0, 1, 2, 3>(frame, pixels, bytesPerRow); return true;
    case AV_PIX_FMT_BGRA: reorderRows<4, 2, 1, 0, 3>(frame, pixels, bytesPerRow); return true;
    case AV_PIX_FMT_RGB0: reorderRows<4, 0, 1, 2, -1>(frame, pixels, bytesPerRow); return true;
    case AV_PIX_FMT_BGR0: reorderRows<4, 2, 1, 0, -1>(frame, pixels, bytesPerRow); return true;
    default: return false;
    }
}

// The colour matrix and range the frame declares, as the command-line
// tool's scaler takes them (an unknown matrix counts as BT.601).
void matchColourDetails(SwsContext *scaler, const AVFrame *frame) {
    const AVPixFmtDescriptor *pix = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!pix || (pix->flags & AV_PIX_FMT_FLAG_RGB)) return;
    int *inverse, *table, inFull, outFull, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(scaler, &inverse, &inFull, &table, &outFull, &brightness, &contrast, &saturation) < 0)
        return;
    int space = frame->colorspace;
    if (space < 1 || space > 10 || space == 8) space = AVCOL_SPC_BT470BG;
    const int *coefficients = sws_getCoefficients(space);
    if (frame->color_range != AVCOL_RANGE_UNSPECIFIED) inFull = frame->color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(scaler, coefficients, inFull, coefficients, outFull,
                             brightness, contrast, saturation);
}

bool convertPicture(MovieReader *m, const AVFrame *frame, uint8_t *pixels, int64_t bytesPerRow) {
    const VideoInfo &info = m->info;
    if (frame->format == AV_PIX_FMT_ARGB && frame->width == info.width && frame->height == info.height) {
        // The library's own byte order: rows copied as they stand.
        for (int y = 0; y < info.height; ++y)
            std::memcpy(pixels + y * bytesPerRow, frame->data[0] + int64_t(y) * frame->linesize[0],
                        size_t(info.width) * 4);
        return true;
    }
    if (frame->width == info.width && frame->height == info.height && convertPacked(frame, pixels, bytesPerRow))
        return true;
    // Alpha-first sources would be read from a byte before each row.
    if (frame->format == AV_PIX_FMT_ARGB || frame->format == AV_PIX_FMT_ABGR) return false;
    // The scaler writes blue-green-red-alpha (its fast order, and the one the
    // command-line tool asks for, so converted pixels match it); each pixel's
    // bytes are then reversed. Its alpha-first orders would write a byte
    // before each row.
    // Bicubic is the command-line tool's choice too.
    m->scaler = sws_getCachedContext(m->scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                     info.width, info.height, AV_PIX_FMT_BGRA,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m->scaler) return false;
    matchColourDetails(m->scaler, frame);
    // The scaler's vector stores may write past the end of a row, and so past
    // the last row of the caller's pixels: it writes into a buffer of its own
    // with a padded stride and a spare row, and the rows are copied out.
    const int64_t rowBytes = int64_t(info.width) * 4, stride = (rowBytes + 63) & ~int64_t(63);
    const size_t needed = size_t(stride) * (size_t(info.height) + 1) + 256;
    if (m->scaled.size() < needed) {
        try {
            m->scaled.resize(needed);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    uint8_t *planes[4] = {m->scaled.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    if (sws_scale(m->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != info.height)
        return false;
    for (int y = 0; y < info.height; ++y) {
        uint8_t *row = pixels + y * bytesPerRow;
        std::memcpy(row, m->scaled.data() + y * stride, size_t(rowBytes));
        reverseBytes(row, info.width);
    }
    return true;
}

bool seekFor(MovieReader *m, size_t keyPosition) {
    if (!seekStreamDecoder(&m->video, m->keyTimes[keyPosition])) return false;
    m->nextIndex = m->keyFrames[keyPosition];
    return true;
}

}  // namespace

namespace {

// Decodes frame `index` into `out` (seeking when it is not ahead of the
// decoder); false when the file cannot deliver it.
bool decodeFrame(MovieReader *m, int64_t index, AVFrame *out) {
    // The key frame that starts the run holding `index`.
    size_t key = size_t(std::upper_bound(m->keyFrames.begin(), m->keyFrames.end(), index) - m->keyFrames.begin());
    key = key ? key - 1 : 0;
    const bool forward = m->nextIndex >= 0 && m->nextIndex <= index && m->keyFrames[key] <= m->nextIndex;
    if (!forward && !seekFor(m, key)) return false;
    // A picture may belong before the key frame found for it when the codec
    // reorders; then the key frame before is tried, a few at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        bool reachedBefore = false;
        while (nextDecodedFrame(&m->video)) {
            int64_t at = frameOfPicture(m, m->video.frame);
            if (at < 0) continue;
            m->nextIndex = at + 1;
            if (at < index) {
                reachedBefore = true;
                continue;
            }
            if (at > index) break;
            av_frame_unref(out);
            av_frame_move_ref(out, m->video.frame);
            return true;
        }
        if (reachedBefore || forward || key == 0) break;
        --key;
        if (!seekFor(m, key)) return false;
    }
    // The frame is missing (damaged or cut off); the next read seeks afresh.
    m->nextIndex = -1;
    return false;
}

void aheadLoop(MovieReader *m) {
    ReadAhead &a = m->ahead;
    std::unique_lock<std::mutex> hold(a.lock);
    for (;;) {
        a.wake.wait(hold, [&] { return a.stop || a.wanted >= 0; });
        if (a.stop) return;
        const int64_t index = a.wanted;
        a.wanted = -1;
        a.busy = true;
        hold.unlock();
        const bool ok = decodeFrame(m, index, a.frame);
        hold.lock();
        a.index = ok ? index : -1;
        a.busy = false;
        a.done.notify_all();
    }
}

// Hands the decoder to the read-ahead thread for frame `index`.
void startAhead(MovieReader *m, int64_t index) {
    ReadAhead &a = m->ahead;
    if (!a.frame && !(a.frame = av_frame_alloc())) return;
    if (!a.thread.joinable()) {
        try {
            a.thread = std::thread(aheadLoop, m);
        } catch (...) {
            m->readAhead = false;  // no thread to spare: read in turn
            return;
        }
    }
    std::lock_guard<std::mutex> hold(a.lock);
    a.index = -1;
    a.wanted = index;
    a.wake.notify_one();
}

// Takes the decoder back once the read-ahead thread is done.
void waitAhead(MovieReader *m) {
    ReadAhead &a = m->ahead;
    if (!a.thread.joinable()) return;
    std::unique_lock<std::mutex> hold(a.lock);
    a.done.wait(hold, [&] { return a.wanted < 0 && !a.busy; });
}

void stopAhead(MovieReader *m) {
    ReadAhead &a = m->ahead;
    if (a.thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(a.lock);
            a.stop = true;
            a.wake.notify_one();
        }
        a.thread.join();
    }
    av_frame_free(&a.frame);
}

}  // namespace

MovieReader *openMovie(const char *path, const ReadOptions &options, MovieError *error) {
    auto *m = new (std::nothrow) MovieReader;
    if (!m) {
        *error = MovieError::NotMovie;
        return nullptr;
    }
    if (!openStreamDecoder(path, AVMEDIA_TYPE_VIDEO, options.frameThreads, &m->video, error)) {
        delete m;
        return nullptr;
    }
    m->readAhead = options.readAhead;
    if (m->video.stream >= 0) {
        buildFrameTable(m);
        fillVideoInfo(m);
        if (m->info.width <= 0 || m->info.height <= 0) {
            *error = MovieError::NotMovie;
            closeMovie(m);
            return nullptr;
        }
    }
    bool soundPresent = false;
    m->sound = openSoundReader(path, error, &soundPresent);
    if (soundPresent && !m->sound) {
        closeMovie(m);
        return nullptr;
    }
    if (m->video.stream < 0 && !m->sound && !m->video.format) {
        *error = MovieError::NotMovie;
        closeMovie(m);
        return nullptr;
    }
    *error = MovieError::None;
    return m;
}

void closeMovie(MovieReader *m) {
    if (!m) return;
    stopAhead(m);
    closeStreamDecoder(&m->video);
    closeSoundReader(m->sound);
    av_frame_free(&m->cached);
    sws_freeContext(m->scaler);
    delete m;
}

bool videoInfo(MovieReader *m, VideoInfo *info) {
    if (!m || m->video.stream < 0) return false;
    *info = m->info;
    return true;
}

bool soundInfo(MovieReader *m, SoundInfo *info) {
    return m && m->sound && soundReaderInfo(m->sound, info);
}

bool readVideoFrame(MovieReader *m, int64_t index, uint8_t *pixels, int64_t bytesPerRow, int32_t width,
                    int32_t height) {
    if (!m || m->video.stream < 0 || !pixels || index < 0 || index >= m->info.frameCount) return false;
    if (width != m->info.width || height != m->info.height || bytesPerRow < int64_t(width) * 4) return false;
    if (index == m->cachedIndex && m->cached) return convertPicture(m, m->cached, pixels, bytesPerRow);
    if (!m->cached && !(m->cached = av_frame_alloc())) return false;
    waitAhead(m);
    m->cachedIndex = -1;
    if (m->ahead.index == index) {
        av_frame_unref(m->cached);
        av_frame_move_ref(m->cached, m->ahead.frame);
        m->ahead.index = -1;
    } else if (!decodeFrame(m, index, m->cached)) {
        return false;
    }
    m->cachedIndex = index;
    // The next frame decodes while this one is converted and used.
    if (m->readAhead && index + 1 < m->info.frameCount) startAhead(m, index + 1);
    return convertPicture(m, m->cached, pixels, bytesPerRow);
}

bool readSound(MovieReader *m, int64_t first, int64_t count, const SoundLayout &layout, void *out) {
    return m && m->sound && soundReaderRead(m->sound, first, count, layout, out);
}

}  // namespace zt::platform::movie
