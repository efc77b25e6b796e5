#include "media/formats/frame_file/run_length.h"
#include "platform/processor_features.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::media::framefile {

namespace {

void fillUnits(uint8_t *out, const uint8_t *unit, unsigned unitBytes, size_t count) {
    switch (unitBytes) {
    case 1:
        std::memset(out, unit[0], count);
        break;
    case 4: {
        uint32_t word;
        std::memcpy(&word, unit, 4);
        for (size_t i = 0; i < count; ++i) std::memcpy(out + 4 * i, &word, 4);
        break;
    }
    default:
        for (size_t i = 0; i < count; ++i) std::memcpy(out + i * unitBytes, unit, unitBytes);
        break;
    }
}

template <unsigned Unit>
bool sameUnit(const uint8_t *a, const uint8_t *b) {
    return std::memcmp(a, b, Unit) == 0;
}

template <unsigned Unit>
size_t encodeRowOf(const uint8_t *row, size_t units, uint8_t *out) {
    constexpr size_t threshold = repeatThreshold(Unit);
    uint8_t *start = out;
    size_t literalStart = 0;
    auto flushLiterals = [&](size_t upTo) {
        while (literalStart < upTo) {
            size_t n = std::min<size_t>(128, upTo - literalStart);
            *out++ = uint8_t(0x80 | (n - 1));
            std::memcpy(out, row + literalStart * Unit, n * Unit);
            out += n * Unit;
            literalStart += n;
        }
    };
    size_t i = 0;
    while (i < units) {
        const uint8_t *unit = row + i * Unit;
        size_t run = 1;
        size_t limit = std::min<size_t>(128, units - i);
        while (run < limit && sameUnit<Unit>(unit, unit + run * Unit)) ++run;
        if (run >= threshold) {
            flushLiterals(i);
            *out++ = uint8_t(run - 1);
            std::memcpy(out, unit, Unit);
            out += Unit;
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiterals(units);
    return size_t(out - start);
}

#if defined(__x86_64__)
RunLengthPath detectPath() {
    const zt::platform::ProcessorFeatures &has = zt::platform::processorFeatures();
    if (has.avx512f && has.avx512bw && has.avx512vl && has.avx512vbmi) return RunLengthPath::Avx512;
    if (has.avx2) return RunLengthPath::Avx2;
    return RunLengthPath::Scalar;
}

// Packets the four-packet step takes: those of at most 32 decoded bytes, so
// that each is one 32-byte store and a step over four stays under 255 bytes
// of input (a literal takes 33 at most). Others step 255 (NoStep): sums of
// steps saturate there, and such packets go one at a time.
constexpr uint8_t NoStep = 255;

template <unsigned Unit>
constexpr uint8_t steppedPacketBytes(unsigned control) {
    const unsigned decoded = ((control & 127) + 1) * Unit;
    if (decoded > 32) return NoStep;
    return uint8_t(control & 128 ? 1 + decoded : 1 + Unit);
}

template <unsigned Unit>
struct GroupTables {
    uint8_t length[256];     // steppedPacketBytes of each control byte
    uint16_t decoded[256];   // decoded bytes of each control byte's packet
    uint64_t packet[256];    // byte mask of a 32-byte piece (all set for a repeat), decoded bytes above
    uint8_t pattern[32];     // byte picks spreading the first unit over a piece
    constexpr GroupTables() : length(), decoded(), packet(), pattern() {
        for (unsigned c = 0; c < 256; ++c) {
            length[c] = steppedPacketBytes<Unit>(c);
            decoded[c] = uint16_t(((c & 127) + 1) * Unit);
            packet[c] = (c & 128 ? 0u : 0xFFFFFFFFull) | uint64_t(decoded[c]) << 32;
        }
        for (unsigned i = 0; i < 32; ++i) pattern[i] = uint8_t(i % Unit);
    }
};

template <unsigned Unit>
alignas(64) constexpr GroupTables<Unit> groupTables{};

#define ZT_RLE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

ZT_RLE_AVX512 inline __m512i byteIndices() {
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                           40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                           17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Steps from each byte of a 64-byte block, as if a control byte stood there.
ZT_RLE_AVX512 inline __m512i stepsOf(const uint8_t *block, __m512i literalLow, __m512i literalHigh,
                                     __m512i repeatLow, __m512i repeatHigh) {
    const __m512i control = _mm512_loadu_si512(block);
    // The permutes read the low seven bits: the unit count.
    const __m512i literal = _mm512_permutex2var_epi8(literalLow, control, literalHigh);
    const __m512i repeat = _mm512_permutex2var_epi8(repeatLow, control, repeatHigh);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(control), repeat, literal);
}

// Steps over two packets from steps over one (at most 63, so the packet after
// lies in this block or the next). The sum saturates at NoStep when either is
// NoStep (where the step is NoStep, what the wrapped index picks is summed
// away).
ZT_RLE_AVX512 inline __m512i stepsTwice(__m512i here, __m512i next) {
    const __m512i after = _mm512_permutex2var_epi8(here, _mm512_add_epi8(byteIndices(), here), next);
    return _mm512_adds_epu8(here, after);
}

// Steps over four packets from steps over two (at most 126: the packet after
// lies up to two blocks on; indices of 128 and more pick from the third).
ZT_RLE_AVX512 inline __m512i stepsTwiceWide(__m512i here, __m512i next, __m512i third) {
    const __m512i index = _mm512_add_epi8(byteIndices(), here);
    const __m512i near = _mm512_permutex2var_epi8(here, index, next);
    const __m512i far = _mm512_maskz_permutexvar_epi8(~__mmask64(0), index, third);
    const __m512i after = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), near, far);
    return _mm512_adds_epu8(here, after);
}

// One packet of a four-packet step: at most 32 decoded bytes, one 32-byte
// store of its literal bytes or its unit spread over the piece (a masked
// permute: no branch between the kinds).
template <unsigned Unit>
ZT_RLE_AVX512 inline void steppedPacket(const uint8_t *packet, uint8_t *&to, __m256i pattern) {
    const uint64_t entry = groupTables<Unit>.packet[packet[0]];
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(packet + 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to),
                        _mm256_mask_permutexvar_epi8(first, __mmask32(entry), pattern, first));
    to += entry >> 32;
}

// The fast path with AVX-512 byte permutes. One packet's place follows from
// the one before, and that chain, not the copying, bounds a stream of short
// packets. So for each byte of a 1 KiB piece of input the step to the next
// packet (s1, as if a control byte stood there), and from it the steps over
// two (s2) and four (s4) packets, are worked out 64 at a time with table
// permutes; the walk then goes four packets per load and add, and the places
// of the three packets inside a step are found off that chain. Steps over a
// packet of more than 32 decoded bytes are NoStep: such packets go one at a
// time. Runs
// while the pieces' overshoot stays in the output and every load in the
// input; returns with `in` and `produced` advanced past whole packets.
template <unsigned Unit>
ZT_RLE_AVX512 void decodeGroups(const uint8_t *&inRef, const uint8_t *end, uint8_t *out, size_t units,
                                size_t &producedRef) {
    constexpr size_t Blocks = 32;            // 64-byte blocks of steps worked out at once
    constexpr size_t Step = 32 - 32 % Unit;  // pieces begin at whole units
    const GroupTables<Unit> &t = groupTables<Unit>;
    alignas(64) uint8_t s1[64 * (Blocks + 3)], s4[64 * Blocks];
    const __m512i literalLow = _mm512_loadu_si512(t.length + 128), literalHigh = _mm512_loadu_si512(t.length + 192);
    const __m512i repeatLow = _mm512_loadu_si512(t.length), repeatHigh = _mm512_loadu_si512(t.length + 64);
    const __m256i pattern = _mm256_load_si256(reinterpret_cast<const __m256i *>(t.pattern));
    const uint8_t *in = inRef;
    uint8_t *to = out + producedRef * Unit;
    uint8_t *const toEnd = out + units * Unit;
    // The last address a four-packet step may start at (none when the output is smaller).
    const uintptr_t groupEnd = size_t(toEnd - to) >= 128 ? uintptr_t(toEnd - 128) : 0;
    for (;;) {
        // The steps read 64 * (blocks + 3) bytes; a four-packet step reads up to 132 past its start.
        const size_t available = size_t(end - in);
        if (available < 64 * 6 || size_t(toEnd - to) < 32) break;
        const size_t blocks = std::min(Blocks, available / 64 - 5);
        // s1 runs three blocks ahead of s4 and s2 two, each made from the
        // registers of the blocks before.
        __m512i one0 = stepsOf(in, literalLow, literalHigh, repeatLow, repeatHigh);
        __m512i one1 = stepsOf(in + 64, literalLow, literalHigh, repeatLow, repeatHigh);
        __m512i one2 = stepsOf(in + 128, literalLow, literalHigh, repeatLow, repeatHigh);
        _mm512_store_si512(s1, one0);
        _mm512_store_si512(s1 + 64, one1);
        _mm512_store_si512(s1 + 128, one2);
        __m512i two0 = stepsTwice(one0, one1), two1 = stepsTwice(one1, one2);
        for (size_t k = 0; k < blocks; ++k) {
            const __m512i one3 = stepsOf(in + 64 * (k + 3), literalLow, literalHigh, repeatLow, repeatHigh);
            _mm512_store_si512(s1 + 64 * (k + 3), one3);
            const __m512i two2 = stepsTwice(one2, one3);
            _mm512_store_si512(s4 + 64 * k, stepsTwiceWide(two0, two1, two2));
            one2 = one3;
            two0 = two1;
            two1 = two2;
        }
        const size_t limit = 64 * blocks;
        size_t at = 0;
        while (at < limit) {
            while (at < limit && s4[at] != NoStep && uintptr_t(to) <= groupEnd) {
                const size_t second = at + s1[at], third = second + s1[second], fourth = third + s1[third];
                steppedPacket<Unit>(in + at, to, pattern);
                steppedPacket<Unit>(in + second, to, pattern);
                steppedPacket<Unit>(in + third, to, pattern);
                steppedPacket<Unit>(in + fourth, to, pattern);
                at += s4[at];
            }
            if (at >= limit) break;
            // One packet, of any length, in 32-byte pieces.
            const uint8_t control = in[at];
            const bool literal = control & 128;
            const size_t bytes = t.decoded[control];
            const size_t lastPiece = (bytes - 1) / Step * Step;
            if (size_t(toEnd - to) < lastPiece + 32 || available - at < 1 + (literal ? lastPiece : 0) + 32) {
                in += at;
                goto done;
            }
            const uint8_t *from = in + at + 1;
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
            const __m256i spread = _mm256_mask_permutexvar_epi8(first, literal ? 0 : ~__mmask32(0), pattern, first);
            for (size_t piece = 0; piece <= lastPiece; piece += Step)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + piece),
                                    literal ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + piece))
                                            : spread);
            to += bytes;
            at += literal ? 1 + bytes : 1 + Unit;
        }
        in += at;
    }
done:
    inRef = in;
    producedRef = size_t(to - out) / Unit;
}

// The fast path with 32-byte vectors. Packets follow one another, so the time
// a packet takes is bounded by how fast the next one's place is known: the
// steps from every byte of a piece of input to the packet after it (as if a
// control byte stood there) are worked out beforehand, 16 at a time, and the
// walk from packet to packet is then one load and one add. Every packet
// stores the 32 bytes of its first units, the literal bytes or the repeated
// unit spread over the vector, chosen by the control byte's top bit without a
// branch; longer packets go on in 32-byte pieces. Runs while a whole packet
// and the pieces' overshoot fit in the row and the input; returns with `in`
// and `produced` advanced.
template <unsigned Unit>
__attribute__((target("avx2"))) void decodeVectors(const uint8_t *&inRef, const uint8_t *end, uint8_t *out,
                                                   size_t units, size_t &producedRef, size_t packetUnits,
                                                   size_t packetBytes) {
    constexpr size_t Piece = 1024;  // input bytes whose steps are worked out at once
    alignas(32) uint16_t steps[Piece];
    const uint8_t *in = inRef;
    size_t produced = producedRef;
    const __m256i seven = _mm256_set1_epi16(0x7F), base = _mm256_set1_epi16(1 + Unit);
    // Three-byte units repeat across the vector in this order (each lane starting where the last left off).
    const __m256i triples = _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                                             1, 2, 0, 1, 2, 0, 1);
    while (units - produced >= packetUnits && size_t(end - in) >= packetBytes) {
        // Packets may start at [in, in + span); the steps read up to 16 bytes
        // beyond, well inside the packet room that the input still has.
        const size_t span = std::min(Piece, size_t(end - in) - packetBytes + 1);
        for (size_t i = 0; i < span; i += 16) {
            const __m256i bytes = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)));
            const __m256i literal = _mm256_srai_epi16(_mm256_slli_epi16(bytes, 8), 15);  // all ones: literal
            const __m256i more = _mm256_mullo_epi16(_mm256_and_si256(bytes, seven), _mm256_set1_epi16(Unit));
            _mm256_store_si256(reinterpret_cast<__m256i *>(steps + i), _mm256_add_epi16(base, _mm256_and_si256(more, literal)));
        }
        size_t at = 0;
        while (at < span && units - produced >= packetUnits) {
            const uint8_t *packet = in + at;
            const int8_t control = int8_t(*packet);
            const size_t count = size_t(control & 0x7F);  // units - 1
            uint32_t word;
            std::memcpy(&word, packet + 1, 4);  // the unit and what follows it
            __m256i repeated;
            if constexpr (Unit == 1)
                repeated = _mm256_set1_epi8(int8_t(word));
            else if constexpr (Unit == 2)
                repeated = _mm256_set1_epi16(int16_t(word));
            else if constexpr (Unit == 3)
                repeated = _mm256_shuffle_epi8(_mm256_set1_epi32(int32_t(word)), triples);
            else
                repeated = _mm256_set1_epi32(int32_t(word));
            const __m256i select = _mm256_set1_epi8(control);  // top bit: literal
            uint8_t *to = out + produced * Unit;
            // Pieces begin at whole units, so that the repeated one lines up in each.
            constexpr size_t Step = 32 - 32 % Unit;
            for (size_t done = 0; done < (count + 1) * Unit; done += Step)
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i *>(to + done),
                    _mm256_blendv_epi8(repeated,
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i *>(packet + 1 + done)),
                                       select));
            produced += count + 1;
            at += steps[at];
        }
        in += at;
    }
    inRef = in;
    producedRef = produced;
}
#endif

// The decoder's inner loop for one unit size. While the row and the input have
// room for a whole packet and a 32-byte overshoot, packets are copied in
// fixed 16-byte pieces (at least two) that may run past the packet's end; what runs past is
// rewritten by the packets that follow, and never leaves the row or the input.
template <unsigned Unit>
size_t decodePackets(RunLengthPath path, const uint8_t *&inRef, const uint8_t *end, uint8_t *out, size_t units,
                     size_t &literalLeft, size_t &repeatLeft, uint8_t *repeatUnit) {
    const uint8_t *in = inRef;
    size_t literal = literalLeft, repeat = repeatLeft;
    size_t produced = 0;
    constexpr size_t Slack = 32;  // bytes the pieces may run past their packet
    constexpr size_t PacketBytes = 1 + 128 * Unit + Slack;
    constexpr size_t PacketUnits = 128 + (Slack + Unit - 1) / Unit;
    for (;;) {
        // Fast path: no pending packet, room for the largest packet.
        if (!literal && !repeat) {
#if defined(__x86_64__)
            if (path == RunLengthPath::Avx512) decodeGroups<Unit>(in, end, out, units, produced);
            if (path >= RunLengthPath::Avx2) decodeVectors<Unit>(in, end, out, units, produced, PacketUnits, PacketBytes);
#else
            (void)path;
#endif
            while (units - produced >= PacketUnits && size_t(end - in) >= PacketBytes) {
                const uint8_t control = *in++;
                const size_t n = size_t(control & 0x7F) + 1;
                uint8_t *to = out + produced * Unit;
                if constexpr (Unit == 1 || Unit == 4) {
                    // Literal and repeat packets alike store 16-byte pieces: the
                    // input's bytes, or the repeated unit spread over a word.
                    // Selecting instead of branching keeps random content fast.
                    uint64_t spread;
                    if constexpr (Unit == 1) {
                        spread = uint64_t(*in) * 0x0101010101010101ull;
                    } else {
                        uint32_t word;
                        std::memcpy(&word, in, 4);
                        spread = uint64_t(word) | (uint64_t(word) << 32);
                    }
                    const bool isLiteral = control & 0x80;
                    // A mask, not a condition: compilers turn conditions back into branches.
                    const uint64_t keep = uint64_t(0) - uint64_t(isLiteral), fill = spread & ~keep;
                    auto piece = [&](size_t done) {
                        uint64_t low, high;
                        std::memcpy(&low, in + done, 8);
                        std::memcpy(&high, in + done + 8, 8);
                        low = (low & keep) | fill;
                        high = (high & keep) | fill;
                        std::memcpy(to + done, &low, 8);
                        std::memcpy(to + done + 8, &high, 8);
                    };
                    // Short packets are the common case: their first 32 bytes
                    // go without a loop, so their varying length costs no
                    // mispredicted branch.
                    piece(0);
                    piece(16);
                    for (size_t done = 32; done < n * Unit; done += 16) piece(done);
                    in += isLiteral ? n * Unit : Unit;
                } else if (control & 0x80) {
                    for (size_t done = 0; done < n * Unit; done += 16) std::memcpy(to + done, in + done, 16);
                    in += n * Unit;
                } else {
                    for (size_t k = 0; k < n; ++k) std::memcpy(to + k * Unit, in, Unit);
                    in += Unit;
                }
                produced += n;
            }
        }
        if (produced == units) break;
        // Careful path: pending packets, row ends and input ends.
        if (repeat) {
            size_t n = std::min(repeat, units - produced);
            fillUnits(out + produced * Unit, repeatUnit, Unit, n);
            repeat -= n;
            produced += n;
            continue;
        }
        if (literal) {
            size_t available = size_t(end - in) / Unit;
            size_t n = std::min({literal, units - produced, available});
            if (n == 0) break;
            std::memcpy(out + produced * Unit, in, n * Unit);
            in += n * Unit;
            literal -= n;
            produced += n;
            continue;
        }
        if (in >= end) break;
        const uint8_t control = *in;
        if (control & 0x80) {
            ++in;
            literal = size_t(control & 0x7F) + 1;
        } else {
            if (size_t(end - in) < 1 + size_t(Unit)) break;  // the unit is not all here yet
            std::memcpy(repeatUnit, in + 1, Unit);
            in += 1 + Unit;
            repeat = size_t(control) + 1;
        }
    }
    inRef = in;
    literalLeft = literal;
    repeatLeft = repeat;
    return produced;
}

}  // namespace

RunLengthPath fastestRunLengthPath() {
#if defined(__x86_64__)
    static const RunLengthPath path = detectPath();
    return path;
#else
    return RunLengthPath::Scalar;
#endif
}

RunLengthDecoder::RunLengthDecoder(unsigned unitBytes, RunLengthPath path)
    : unit_(unitBytes), path_(std::min(path, fastestRunLengthPath())) {}

size_t RunLengthDecoder::decode(const uint8_t *&in, const uint8_t *end, uint8_t *out, size_t units) {
    switch (unit_) {
    case 1: return decodePackets<1>(path_, in, end, out, units, literalLeft_, repeatLeft_, repeatUnit_);
    case 2: return decodePackets<2>(path_, in, end, out, units, literalLeft_, repeatLeft_, repeatUnit_);
    case 3: return decodePackets<3>(path_, in, end, out, units, literalLeft_, repeatLeft_, repeatUnit_);
    default: return decodePackets<4>(path_, in, end, out, units, literalLeft_, repeatLeft_, repeatUnit_);
    }
}

size_t encodeRow(const uint8_t *row, size_t units, unsigned unitBytes, uint8_t *out) {
    switch (unitBytes) {
    case 1: return encodeRowOf<1>(row, units, out);
    case 2: return encodeRowOf<2>(row, units, out);
    case 3: return encodeRowOf<3>(row, units, out);
    default: return encodeRowOf<4>(row, units, out);
    }
}

}  // namespace zt::media::framefile
