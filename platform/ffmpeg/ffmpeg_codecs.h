// The codec table behind the four-character codes (movie_codecs.cpp).
#ifndef ZT_PLATFORM_FFMPEG_CODECS_H
#define ZT_PLATFORM_FFMPEG_CODECS_H

#include "platform/ffmpeg/ffmpeg_internal.h"

namespace zt::platform::movie {

struct CodecRow {
    CodecEntry entry;
    AVCodecID id;
    const char *encoder;  // FFmpeg's encoder name
};

const CodecRow *findCodecRow(uint32_t fourcc);

}  // namespace zt::platform::movie

#endif
