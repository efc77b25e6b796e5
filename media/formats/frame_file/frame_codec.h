// Whole frames of the frame file: the data after a frame header and its
// colour table, decoded into a 32-bit bitmap or encoded from one, through a
// bounded buffer so a frame never needs all of its bytes in memory at once.
#ifndef ZT_MEDIA_FORMATS_FRAME_FILE_FRAME_CODEC_H
#define ZT_MEDIA_FORMATS_FRAME_FILE_FRAME_CODEC_H

#include <cstddef>
#include <cstdint>

#include "media/formats/frame_file/frame_header.h"
#include "zt_imaging.h"

namespace zt::media::framefile {

// Where the frame's bytes come from: at most `bytes` bytes, the count delivered
// returned (0 at the end of the data or on a read failure).
class FrameInput {
public:
    virtual ~FrameInput() = default;
    virtual size_t read(uint8_t *to, size_t bytes) = 0;
    // All of the remaining bytes in place, when they lie in memory; null otherwise.
    virtual const uint8_t *contiguous(size_t *size) {
        *size = 0;
        return nullptr;
    }
};

// Where encoded bytes go; false on a write failure.
class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    virtual bool write(const uint8_t *from, size_t bytes) = 0;
};

// A frame input over a block of memory.
class MemoryFrameInput : public FrameInput {
public:
    MemoryFrameInput(const uint8_t *data, size_t size) : at_(data), end_(data + size) {}
    size_t read(uint8_t *to, size_t bytes) override;
    const uint8_t *contiguous(size_t *size) override;

private:
    const uint8_t *at_;
    const uint8_t *end_;
};

// A working buffer kept between frames, so reading a clip does not allocate
// (and fault in) a frame's worth of memory for every frame.
class CodecBuffer {
public:
    CodecBuffer() = default;
    ~CodecBuffer() { delete[] data_; }
    CodecBuffer(const CodecBuffer &) = delete;
    CodecBuffer &operator=(const CodecBuffer &) = delete;
    // At least `minimum` bytes and, memory permitting, `wanted` (made one row
    // smaller at a time while allocation fails); null without room for the minimum.
    uint8_t *reserve(size_t wanted, size_t rowStep, size_t minimum, size_t *size);

private:
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

// Bytes of the frame before compression.
uint64_t uncompressedBytes(const FrameHeader &header);

// The buffer the reader and writer work through: about 1.2 times the frame's
// uncompressed size, never below what one row needs; `limit` caps it (the bytes
// the file can still deliver, or what memory allows).
size_t workingBufferBytes(const FrameHeader &header, uint64_t limit);

// Decodes the frame into the top-left corner of a 32-bit bitmap, clipped to
// it; the rest of the bitmap is left as it was. False when the data ends early,
// the bitmap is not 32-bit, or no buffer of `bufferBytes` can be had.
bool decodeFrame(const FrameHeader &header, const ColourTable &table, FrameInput &input,
                 size_t bufferBytes, ZTBitmap *bitmap, CodecBuffer *buffer = nullptr);

// Encodes a 32-bit bitmap at `depth` (8, 24 or 32 bits), raw or run-length,
// through a buffer of `bufferBytes` (at least one encoded row is always kept).
// Returns the bytes written, or -1 on a write or allocation failure.
int64_t encodeFrame(const ZTBitmap *bitmap, int depth, bool compress, size_t bufferBytes,
                    FrameOutput &output, CodecBuffer *buffer = nullptr);

}  // namespace zt::media::framefile

#endif
