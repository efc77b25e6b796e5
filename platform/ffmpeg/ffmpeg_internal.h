// What the movie layer's FFmpeg files share: the demuxer of one stream and
// the four-character code helpers.
#ifndef ZT_PLATFORM_FFMPEG_INTERNAL_H
#define ZT_PLATFORM_FFMPEG_INTERNAL_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

#include "platform/movie_files.h"

namespace zt::platform::movie {

// Four-character codes: first character in the high byte (the library's form);
// FFmpeg stores them first character in the low byte.
inline uint32_t fromFFmpegTag(uint32_t tag) {
    return ((tag & 0xFF) << 24) | ((tag & 0xFF00) << 8) | ((tag >> 8) & 0xFF00) | (tag >> 24);
}

// One opened demuxer with the decoder of one of its streams.
struct StreamDecoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;
    bool drained = false;  // the decoder was flushed at the end of the file
};

// Opens `path` and the decoder of its first stream of `type`; false when the
// file cannot be read. With no such stream, `stream` stays -1 and true is returned.
bool openStreamDecoder(const char *path, AVMediaType type, bool frameThreads, StreamDecoder *decoder,
                       MovieError *error);
void closeStreamDecoder(StreamDecoder *decoder);
// Seeks the demuxer to `timestamp` (stream units, key frame at or before) and
// empties the decoder.
bool seekStreamDecoder(StreamDecoder *decoder, int64_t timestamp);
// The next decoded frame of the stream into decoder->frame; false at the end or on failure.
bool nextDecodedFrame(StreamDecoder *decoder);

// The sound part of a reader (movie_sound.cpp).
struct SoundReader;
SoundReader *openSoundReader(const char *path, MovieError *error, bool *present);
void closeSoundReader(SoundReader *reader);
bool soundReaderInfo(SoundReader *reader, SoundInfo *info);
bool soundReaderRead(SoundReader *reader, int64_t first, int64_t count, const SoundLayout &layout, void *out);

}  // namespace zt::platform::movie

#endif
