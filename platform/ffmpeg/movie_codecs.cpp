// The four-character codes of the codecs the movie layer writes, and which
// stored codes it can decode.
#include <cstring>

#include "platform/ffmpeg/ffmpeg_codecs.h"

namespace zt::platform::movie {

namespace {

// One fixed table ties each four-character code to its description, FFmpeg codec id and encoder
// name, and the lookups here search it. Listing the codecs for writing keeps the rows whose
// encoder the FFmpeg in use provides. The decoding check asks for a decoder instead, and falls
// back to FFmpeg's container tag tables for codes outside the table.
constexpr uint32_t code(const char (&c)[5]) {
    // Going through uint8_t keeps characters above 127 from sign-extending into the higher bytes.
    // "raw " becomes 0x72617720.
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// Preference order: the lossless codecs first, as a choice that loses nothing.
const CodecRow Rows[] = {
    {{code("DIB "), "rawvideo", true, false, true, false}, AV_CODEC_ID_RAWVIDEO, "rawvideo"},
    {{code("raw "), "rawvideo", true, true, false, true}, AV_CODEC_ID_RAWVIDEO, "rawvideo"},
    {{code("rle "), "qtrle", true, true, false, true}, AV_CODEC_ID_QTRLE, "qtrle"},
    {{code("png "), "png", true, true, true, true}, AV_CODEC_ID_PNG, "png"},
    {{code("FFVH"), "ffvhuff", true, true, true, false}, AV_CODEC_ID_FFVHUFF, "ffvhuff"},
    {{code("ULRA"), "utvideo", true, true, true, false}, AV_CODEC_ID_UTVIDEO, "utvideo"},
    {{code("ULRG"), "utvideo", true, false, true, false}, AV_CODEC_ID_UTVIDEO, "utvideo"},
    {{code("MJPG"), "mjpeg", false, false, true, false}, AV_CODEC_ID_MJPEG, "mjpeg"},
    {{code("jpeg"), "mjpeg", false, false, false, true}, AV_CODEC_ID_MJPEG, "mjpeg"},
    {{code("avc1"), "h264", false, false, false, true}, AV_CODEC_ID_H264, "libx264"},
    {{code("H264"), "h264", false, false, true, false}, AV_CODEC_ID_H264, "libx264"},
};

}  // namespace

// Codes must match exactly, including case and trailing blanks. The result points into the static
// table, so callers must not free it.
const CodecRow *findCodecRow(uint32_t fourcc) {
    for (const CodecRow &row : Rows)
        if (row.entry.fourcc == fourcc) return &row;
    return nullptr;
}

const CodecEntry *findCodec(uint32_t fourcc) {
    const CodecRow *row = findCodecRow(fourcc);
    return row ? &row->entry : nullptr;
}

const CodecEntry *codecList(int *count) {
    static CodecEntry present[sizeof Rows / sizeof Rows[0]];
    static int presentCount = -1;
    // The count of -1 means not built yet; the first call filters the table, and later calls
    // return the same array in the same preference order.
    if (presentCount < 0) {
        presentCount = 0;
        for (const CodecRow &row : Rows)
            if (avcodec_find_encoder_by_name(row.encoder)) present[presentCount++] = row.entry;
    }
    *count = presentCount;
    return present;
}

bool canDecode(uint32_t fourcc, bool quickTime) {
    // A code in the table is settled by its own codec id, whichever container it came from.
    if (const CodecRow *row = findCodecRow(fourcc)) return avcodec_find_decoder(row->id) != nullptr;
    // Stored codes are looked up in the container's own table.
    const uint32_t stored = uint32_t(fourcc >> 24) | ((fourcc >> 8) & 0xFF00) | ((fourcc << 8) & 0xFF0000) |
                            (fourcc << 24);
    const AVCodecTag *const riff[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecTag *const mov[] = {avformat_get_mov_video_tags(), nullptr};
    // The tag tables expect the first character in the low byte, so "XVID", 0x58564944 here, is
    // looked up as 0x44495658.
    AVCodecID id = av_codec_get_id(quickTime ? mov : riff, stored);
    // A tag may name a codec that this FFmpeg has no decoder for, so a known id alone isn't
    // enough.
    return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
}

}  // namespace zt::platform::movie
