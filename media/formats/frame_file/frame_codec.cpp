/*
 * Moves a frame's pixel rows between their stored form, run-length packed or raw, and a 32-bit
 * bitmap. Decoding draws bytes through an InputWindow, which lies either over input already in
 * memory or over a CodecBuffer refilled from the input, and expands rows that cannot go straight
 * into the bitmap. Encoding gathers finished rows in a CodecBuffer and writes it out whenever the
 * next row might not fit. Callers can pass their own CodecBuffer to keep the memory from one frame
 * to the next.
 */
#include "media/formats/frame_file/frame_codec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "media/formats/frame_file/pixel_rows.h"
#include "media/formats/frame_file/run_length.h"

namespace zt::media::framefile {

namespace {

constexpr size_t MinimumBuffer = 4096;

// A refillable window over the frame's input.
class InputWindow {
public:
    // The window starts empty, so the first row asked for triggers the first read.
    InputWindow(FrameInput &input, uint8_t *buffer, size_t size)
        : input_(input), buffer_(buffer), size_(size), at_(buffer), end_(buffer) {}
    // A window over bytes already in memory: nothing to refill.
    InputWindow(FrameInput &input, const uint8_t *data, size_t size)
        : input_(input), buffer_(nullptr), size_(0), at_(data), end_(data + size) {}

    // Returned by reference because the decoder and readRawRow move the position themselves as
    // they consume bytes.
    const uint8_t *&at() { return at_; }
    const uint8_t *end() const { return end_; }
    size_t available() const { return size_t(end_ - at_); }

    // Moves what is left to the front and reads more; false when nothing came.
    bool refill() {
        // A window over memory already shows all its input, so running out there means the frame
        // is cut short.
        if (!buffer_) return false;
        size_t left = available();
        std::memmove(buffer_, at_, left);
        at_ = buffer_;
        end_ = buffer_ + left;
        size_t room = size_ - left;
        // A full window with nothing consumed cannot grow. The buffer must therefore hold the
        // longest piece a reader needs in one stretch, which for raw rows is a whole row.
        if (room == 0) return false;
        size_t got = input_.read(buffer_ + left, room);
        end_ += got;
        return got > 0;
    }

private:
    FrameInput &input_;
    uint8_t *buffer_;
    size_t size_;
    const uint8_t *at_;
    const uint8_t *end_;
};

// Fills `units` units of a row, refilling the window as the decoder asks.
bool decodeRunRow(RunLengthDecoder &decoder, InputWindow &window, uint8_t *out, size_t units,
                  unsigned unitBytes) {
    size_t done = 0;
    for (;;) {
        // The count is in units, not bytes, hence the multiplication for the output position. It
        // carries over refills, so a row may arrive in several pieces.
        done += decoder.decode(window.at(), window.end(), out + done * unitBytes, units - done);
        // Tested before refilling, so the last row does not fail merely because the input has
        // ended.
        if (done == units) return true;
        if (!window.refill()) return false;
    }
}

bool readRawRow(InputWindow &window, uint8_t *out, size_t bytes) {
    while (window.available() < bytes)
        if (!window.refill()) return false;
    std::memcpy(out, window.at(), bytes);
    window.at() += bytes;
    return true;
}

}  // namespace

// Returns at least `minimum` bytes, or null, and reports the real size, which may be below
// `wanted`. The buffer keeps ownership, earlier contents are not carried over, and a later call
// may free the returned pointer.
uint8_t *CodecBuffer::reserve(size_t wanted, size_t rowStep, size_t minimum, size_t *size) {
    const size_t want = std::max(wanted, minimum);
    if (data_ && size_ >= want) {
        *size = size_;
        return data_;
    }
    for (size_t attempt = want;;) {
        if (uint8_t *fresh = new (std::nothrow) uint8_t[attempt]) {
            // The old block is released only once the new one exists, so a failed allocation
            // leaves it usable for the fallback below.
            delete[] data_;
            data_ = fresh;
            size_ = attempt;
            *size = size_;
            return data_;
        }
        if (attempt <= minimum || rowStep == 0) break;
        // Shrinks by one row at a time but lands exactly on the minimum: with 100000 wanted, steps
        // of 40000 and a minimum of 30000 it tries 100000, 60000 and 30000. Comparing the
        // difference first keeps the unsigned subtraction from wrapping.
        attempt = attempt - minimum < rowStep ? minimum : attempt - rowStep;
    }
    // Memory is short: what is already held may still do.
    if (data_ && size_ >= minimum) {
        *size = size_;
        return data_;
    }
    return nullptr;
}

const uint8_t *MemoryFrameInput::contiguous(size_t *size) {
    *size = size_t(end_ - at_);
    // The position does not move, so a later read would deliver these same bytes.
    return at_;
}

size_t MemoryFrameInput::read(uint8_t *to, size_t bytes) {
    // At the end this gives 0, which InputWindow::refill takes as no more input.
    size_t n = std::min(bytes, size_t(end_ - at_));
    std::memcpy(to, at_, n);
    at_ += n;
    return n;
}

uint64_t uncompressedBytes(const FrameHeader &header) {
    // A height below zero counts as no rows; cast directly it would become a huge number.
    return uint64_t(header.rowBytes()) * uint64_t(header.height() > 0 ? header.height() : 0);
}

size_t workingBufferBytes(const FrameHeader &header, uint64_t limit) {
    uint64_t wanted = uncompressedBytes(header) + uncompressedBytes(header) / 5;
    uint64_t row = encodedRowBound(header.rowUnits(), header.unitBytes());
    wanted = std::min(wanted, limit);
    // The limit caps the wish but not the need. For 1000000 uncompressed bytes the wish is
    // 1200000, and a limit of 512000 lowers it to that; a limit of 1000 still leaves the larger of
    // 4096 and one encoded row.
    return size_t(std::max<uint64_t>({wanted, row, MinimumBuffer}));
}

bool decodeFrame(const FrameHeader &header, const ColourTable &table, FrameInput &input,
                 size_t bufferBytes, ZTBitmap *bitmap, CodecBuffer *reusable) {
    if (!bitmap || bitmap->depth != 32 || !bitmap->pixels) return false;
    const int depth = header.depth();
    const size_t rowBytes = header.rowBytes();
    const unsigned unitBytes = header.unitBytes();
    const size_t rowUnits = header.rowUnits();
    const size_t pixels = size_t(std::min(header.width(), bitmap->width));
    const int rows = std::min(header.height(), bitmap->height);
    if (rows <= 0 || pixels == 0) return true;

    std::vector<uint8_t> rowStore;
    // A file row wider than the bitmap would run past the target row, so it goes through rowStore
    // even at 32 bits, and expandRow takes only the pixels that fit.
    bool direct = depth == 32 && size_t(header.width()) <= size_t(bitmap->width);
    try {
        if (!direct) rowStore.resize(rowBytes + 4);
    } catch (const std::bad_alloc &) {
        return false;
    }
    CodecBuffer local;
    CodecBuffer &working = reusable ? *reusable : local;
    size_t inMemory = 0;
    const uint8_t *memory = input.contiguous(&inMemory);
    size_t capacity = 0;
    // The minimum is more than one raw row, so readRawRow can always gather a whole row in the
    // window.
    uint8_t *buffer = memory ? nullptr : working.reserve(bufferBytes, rowBytes, rowBytes + 1 + unitBytes, &capacity);
    if (!memory && !buffer) return false;
    InputWindow window = memory ? InputWindow(input, memory, inMemory) : InputWindow(input, buffer, capacity);
    RunLengthDecoder decoder(unitBytes);
    // Rows that follow one another in the bitmap take the packets as one
    // stream: the decoder's fast paths then stop only at the frame's end.
    if (direct && header.compression && header.width() == bitmap->width && bitmap->bytesPerRow > 0 &&
        size_t(bitmap->bytesPerRow) == rowBytes)
        return decodeRunRow(decoder, window, bitmap->pixels + bitmap->firstRowOffset, rowUnits * size_t(rows),
                            unitBytes);
    bool ok = true;
    // Stops at the smaller of the two heights. After a failure the rows already decoded stay in
    // the bitmap.
    for (int y = 0; y < rows && ok; ++y) {
        uint8_t *target = bitmap->pixels + bitmap->firstRowOffset + size_t(y) * size_t(bitmap->bytesPerRow);
        uint8_t *row = direct ? target : rowStore.data();
        ok = header.compression ? decodeRunRow(decoder, window, row, rowUnits, unitBytes)
                                : readRawRow(window, row, rowBytes);
        if (ok && !direct) expandRow(row, rowBytes, depth, table, target, pixels);
    }
    return ok;
}

// Returns the number of bytes produced, or -1. When a write fails, output from earlier writes may
// already have been delivered.
int64_t encodeFrame(const ZTBitmap *bitmap, int depth, bool compress, size_t bufferBytes,
                    FrameOutput &output, CodecBuffer *reusable) {
    if (!bitmap || bitmap->depth != 32 || !bitmap->pixels) return -1;
    const size_t width = size_t(std::max(bitmap->width, 0));
    const unsigned unitBytes = unsigned(depth / 8);
    const size_t rowBytes = width * unitBytes;
    const size_t rowBound = compress ? encodedRowBound(width, unitBytes) : rowBytes;
    CodecBuffer local;
    CodecBuffer &working = reusable ? *reusable : local;
    size_t capacity = 0;
    // With the largest possible row as minimum, an emptied buffer has room for the next row.
    uint8_t *buffer = working.reserve(bufferBytes, rowBytes, rowBound, &capacity);
    uint8_t *packed = depth == 32 ? nullptr : new (std::nothrow) uint8_t[rowBytes + 1];
    if (!buffer || (depth != 32 && !packed)) {
        delete[] packed;
        return -1;
    }
    size_t used = 0;
    int64_t total = 0;
    bool ok = true;
    for (int y = 0; y < bitmap->height && ok; ++y) {
        const uint8_t *source = bitmap->pixels + bitmap->firstRowOffset + size_t(y) * size_t(bitmap->bytesPerRow);
        const uint8_t *row = source;
        if (packed) {
            packRow(source, width, depth, packed);
            row = packed;
        }
        // The encoded length is unknown beforehand, so the bound decides: with a capacity of
        // 10000, a bound of 3000 and 7500 used, the 2500 left are too few and the buffer is
        // written first.
        if (capacity - used < rowBound) {
            ok = output.write(buffer, used);
            used = 0;
        }
        size_t bytes;
        if (compress) {
            bytes = encodeRow(row, width, unitBytes, buffer + used);
        } else {
            std::memcpy(buffer + used, row, rowBytes);
            bytes = rowBytes;
        }
        used += bytes;
        total += int64_t(bytes);
    }
    // Writes the rows still waiting in the buffer, unless an earlier write has failed.
    if (ok && used) ok = output.write(buffer, used);
    delete[] packed;
    return ok ? total : -1;
}

}  // namespace zt::media::framefile
