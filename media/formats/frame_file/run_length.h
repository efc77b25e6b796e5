// The frame file's run-length packets. A control byte c starts a packet: with
// bit 128 set, (c & 127) + 1 literal units follow; otherwise one unit follows,
// repeated (c & 127) + 1 times. A unit is one pixel (1 to 4 bytes) or one byte
// of packed colour-table indices.
#ifndef ZT_MEDIA_FORMATS_FRAME_FILE_RUN_LENGTH_H
#define ZT_MEDIA_FORMATS_FRAME_FILE_RUN_LENGTH_H

#include <cstddef>
#include <cstdint>

namespace zt::media::framefile {

// The decoder's inner loops, from the plain one up: each level falls back to
// the ones below it near the ends of the row and the input.
enum class RunLengthPath {
    Scalar,  // packet after packet
    Avx2,    // 32-byte pieces, steps to the next packet worked out ahead
    Avx512,  // four short packets a step, their places worked out ahead (AVX-512 VBMI)
};

// The fastest path this processor runs.
RunLengthPath fastestRunLengthPath();

// Decodes a packet stream row after row; packets may continue into the next
// row, so the decoder keeps the unfinished packet between calls.
class RunLengthDecoder {
public:
    explicit RunLengthDecoder(unsigned unitBytes) : RunLengthDecoder(unitBytes, fastestRunLengthPath()) {}
    // `path` caps the inner loop used (for comparing paths); levels this
    // processor lacks are not used.
    RunLengthDecoder(unsigned unitBytes, RunLengthPath path);

    // Writes up to `units` units to `out`, taking bytes from [in, end) and
    // advancing `in`. Returns the units written: fewer than asked when the
    // input ran out (call again with more input to go on, the state is kept).
    size_t decode(const uint8_t *&in, const uint8_t *end, uint8_t *out, size_t units);

private:
    unsigned unit_;
    RunLengthPath path_;
    size_t literalLeft_ = 0;
    size_t repeatLeft_ = 0;
    uint8_t repeatUnit_[4] = {};
};

// Run threshold of the writer: runs of 4 equal bytes (1-byte units) or of 2
// equal pixels (larger units) become repeat packets.
constexpr unsigned repeatThreshold(unsigned unitBytes) { return unitBytes == 1 ? 4 : 2; }

// Most bytes one encoded row of `units` units can take.
constexpr size_t encodedRowBound(size_t units, unsigned unitBytes) { return units * unitBytes + units + 1; }

// Encodes one row of packed units; packets never cross the row, literal and
// repeat packets hold at most 128 units. Returns the bytes written to `out`,
// which must hold encodedRowBound(units, unitBytes).
size_t encodeRow(const uint8_t *row, size_t units, unsigned unitBytes, uint8_t *out);

}  // namespace zt::media::framefile

#endif
