// The frame file's byte layout and run-length coding, on memory buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "media/formats/frame_file/frame_codec.h"
#include "media/formats/frame_file/frame_header.h"
#include "media/formats/frame_file/ieee_single.h"
#include "media/formats/frame_file/pixel_rows.h"
#include "media/formats/frame_file/run_length.h"
#include "support/library_fixture.h"

namespace {

using namespace zt::media::framefile;
using Bytes = std::vector<uint8_t>;

// Packets of an encoded row as (literal?, units) pairs.
std::vector<std::pair<bool, int>> packets(const Bytes &encoded, unsigned unit) {
    // The low seven bits of a packet's first byte hold the unit count less one, and the top bit
    // marks a literal. So 0x82 is a literal of 3 units and 5 is a repeat of 6.
    std::vector<std::pair<bool, int>> out;
    for (size_t i = 0; i < encoded.size();) {
        uint8_t c = encoded[i++];
        int n = (c & 127) + 1;
        bool literal = c & 128;
        out.push_back({literal, n});
        // A literal is followed by all its units, a repeat by just the one unit that it repeats.
        i += literal ? size_t(n) * unit : unit;
    }
    return out;
}

// Encodes one row into a buffer of the largest size it may need, then trims it to the length
// encodeRow returns. The row must be a whole number of units long.
Bytes encode(const Bytes &row, unsigned unit) {
    Bytes out(encodedRowBound(row.size() / unit, unit));
    out.resize(encodeRow(row.data(), row.size() / unit, unit, out.data()));
    return out;
}

TEST(FrameFileRunLength, WriterSplitsLongRunsAndLiterals) {
    struct Case {
        const char *what;
        Bytes row;
        unsigned unit;
        std::vector<std::pair<bool, int>> expected;
    };
    Bytes equal24(200 * 3, 0x5A);
    Bytes different24;
    // The first byte counts from 0 to 129, so no two neighbouring pixels are equal and no repeat
    // can form.
    for (int i = 0; i < 130; ++i) different24.insert(different24.end(), {uint8_t(i), 1, 2});
    Bytes shortRun8 = {1, 7, 7, 7, 2};
    Bytes longRun8 = {1, 7, 7, 7, 7, 2};
    Bytes pair32 = {1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 9, 9};
    Bytes tail8(130, 3);
    // A packet holds at most 128 units, so 200 equal pixels split into 128 and 72. How many equal
    // units are worth a repeat depends on their size: three equal bytes stay in the literal, while
    // two equal 32-bit pixels already make a repeat.
    const std::vector<Case> cases = {
        {"200 equal 24-bit pixels", equal24, 3, {{false, 128}, {false, 72}}},
        {"130 different 24-bit pixels", different24, 3, {{true, 128}, {true, 2}}},
        {"3 equal bytes stay literal", shortRun8, 1, {{true, 5}}},
        {"4 equal bytes repeat", longRun8, 1, {{true, 1}, {false, 4}, {true, 1}}},
        {"2 equal 32-bit pixels repeat", pair32, 4, {{false, 2}, {true, 1}}},
        {"a short tail after a full run is literal", tail8, 1, {{false, 128}, {true, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(packets(encode(c.row, c.unit), c.unit), c.expected);
    }
}

TEST(FrameFileRunLength, DecoderContinuesPacketsAcrossRowsAndInputPieces) {
    // One repeat packet of 6 and one literal of 3 units over rows of 4 bytes
    // and a half: rows of 3 units, 3 rows.
    Bytes stream = {5, 0xAA, 0x82, 1, 2, 3};
    std::vector<Bytes> rows;
    // One decoder serves all the rows, because it has to remember the unfinished rest of a packet
    // from one call to the next.
    RunLengthDecoder decoder(1);
    // The input grows one byte at a time whenever the decoder runs dry, which
    // exercises every point at which it must resume.
    const uint8_t *in = stream.data();
    // The first call sees no input at all and must return 0 without reading.
    size_t limit = 0;
    Bytes row(3);
    for (int r = 0; r < 3; ++r) {
        size_t done = 0;
        while (done < 3) {
            // The call moves the input pointer on and returns the units it wrote, so the next call
            // carries on behind them with the rest of the row.
            done += decoder.decode(in, stream.data() + limit, row.data() + done, 3 - done);
            if (done < 3) {
                // If all input has been given and the row is still short, the test fails here and
                // does not loop for ever.
                ASSERT_LT(limit, stream.size());
                ++limit;
            }
        }
        rows.push_back(row);
    }
    // The repeat of 6 fills the first two rows, so it has to continue across the row boundary. The
    // literal of 3 then makes up the last row.
    EXPECT_EQ(rows[0], (Bytes{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(rows[1], (Bytes{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(rows[2], (Bytes{1, 2, 3}));
}

TEST(FrameFileRunLength, RandomRowsRoundTripAtEveryUnitSize) {
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (unsigned unit : {1u, 2u, 3u, 4u}) {
        for (int trial = 0; trial < 200; ++trial) {
            size_t units = 1 + random() % 700;
            Bytes row(units * unit);
            // Runs of equal units mixed with noise, weighted to 0x00 and 0xFF.
            for (size_t i = 0; i < units;) {
                // One time in four the run is 1 to 300 units long, enough to need more than one
                // packet. Otherwise it is a single unit.
                size_t run = 1 + (random() % 4 == 0 ? random() % 300 : 0);
                uint8_t value[4];
                for (auto &v : value) v = random() % 3 == 0 ? 0 : random() % 3 == 0 ? 0xFF : uint8_t(random());
                // Only the first bytes of the value are used for the smaller units, and the check
                // on i cuts a run that would pass the end of the row.
                for (size_t k = 0; k < run && i < units; ++k, ++i) std::memcpy(&row[i * unit], value, unit);
            }
            Bytes encoded = encode(row, unit);
            ASSERT_LE(encoded.size(), encodedRowBound(units, unit));
            RunLengthDecoder decoder(unit);
            Bytes decoded(row.size());
            const uint8_t *in = encoded.data();
            ASSERT_EQ(decoder.decode(in, encoded.data() + encoded.size(), decoded.data(), units), units);
            // The decoder must stop exactly at the end of the packets: no byte left over and none
            // read beyond.
            EXPECT_EQ(in, encoded.data() + encoded.size());
            ASSERT_EQ(decoded, row);
        }
    }
}

// Any packet stream, decoded one unit after another: what every row of the
// decoder must equal, however packets fall across rows.
Bytes referenceDecode(const Bytes &stream, unsigned unit) {
    // Deliberately simple: it works on the whole stream at once and knows nothing of rows, so it
    // has no state to carry and can serve as the yardstick for the resumable decoder.
    Bytes out;
    for (size_t i = 0; i < stream.size();) {
        const uint8_t c = stream[i++];
        const size_t n = size_t(c & 127) + 1;
        const size_t bytes = c & 128 ? n * unit : unit;
        if (stream.size() - i < bytes) break;  // a packet cut short ends the data
        // A literal is inserted once with all its bytes, a repeat n times with its one unit.
        for (size_t k = 0; k < (c & 128 ? 1 : n); ++k) out.insert(out.end(), &stream[i], &stream[i] + bytes);
        i += bytes;
    }
    return out;
}

TEST(FrameFileRunLength, AnyPacketStreamDecodesAsTheReferenceAtEveryWidth) {
    std::mt19937 random(11);
    std::vector<size_t> widths;
    for (size_t w = 1; w <= 70; ++w) widths.push_back(w);
    for (size_t w : {135, 136, 137, 200, 511, 1000, 1921}) widths.push_back(w);  // rows the vector paths run in
    for (unsigned unit : {1u, 2u, 3u, 4u})
        for (size_t width : widths) {
            // Random packets: mostly short, some of the longest, literal and repeat mixed.
            Bytes stream;
            const size_t rows = 3 + random() % 3;
            // The stream is made at least one row longer than what will be decoded, so the last
            // row checked never runs out of input.
            while (referenceDecode(stream, unit).size() < (rows + 1) * width * unit) {
                const bool literal = random() % 2;
                // One packet in eight has 125 to 128 units, the longest there are. The others have
                // 1 to 6.
                const size_t n = random() % 8 == 0 ? 128 - random() % 4 : 1 + random() % 6;
                stream.push_back(uint8_t((literal ? 0x80 : 0) | (n - 1)));
                for (size_t b = 0; b < (literal ? n * unit : unit); ++b) stream.push_back(uint8_t(random()));
            }
            const Bytes expected = referenceDecode(stream, unit);
            SCOPED_TRACE(testing::Message() << "unit " << unit << " width " << width);
            // Exactly sized blocks at odd offsets, so any read or write outside is caught by ASan.
            const size_t offset = 1 + 2 * (width % 4);
            Bytes input(offset + stream.size());
            std::memcpy(input.data() + offset, stream.data(), stream.size());
            // The decoder is kept for all rows of a stream, so packets that cross a row's end are
            // part of the test.
            RunLengthDecoder decoder(unit);
            const uint8_t *in = input.data() + offset, *end = input.data() + input.size();
            for (size_t r = 0; r < rows; ++r) {
                Bytes row(offset + width * unit);
                ASSERT_EQ(decoder.decode(in, end, row.data() + offset, width), width) << "row " << r;
                ASSERT_EQ(0, std::memcmp(row.data() + offset, expected.data() + r * width * unit, width * unit))
                    << "row " << r;
            }
        }
}

// The decoder's paths this processor runs, plain first.
std::vector<RunLengthPath> runnablePaths() {
    std::vector<RunLengthPath> paths;
    for (RunLengthPath p : {RunLengthPath::Scalar, RunLengthPath::Avx2, RunLengthPath::Avx512})
        if (p <= fastestRunLengthPath()) paths.push_back(p);
    return paths;
}

const char *pathName(RunLengthPath p) {
    return p == RunLengthPath::Scalar ? "scalar" : p == RunLengthPath::Avx2 ? "avx2" : "avx512";
}

// A packet stream of `packets` packets drawn from a mix: (literal?, units)
// picked by `pick`, unit bytes random.
template <typename Pick>
Bytes packetStream(unsigned unit, size_t packets, std::mt19937 &random, Pick pick) {
    Bytes stream;
    for (size_t i = 0; i < packets; ++i) {
        auto [literal, n] = pick(random);
        // The count must be 1 to 128, since 129 would spill into the top bit and turn a repeat
        // into a literal.
        stream.push_back(uint8_t((literal ? 0x80 : 0) | (n - 1)));
        for (size_t b = 0; b < (literal ? size_t(n) * unit : unit); ++b) stream.push_back(uint8_t(random()));
    }
    return stream;
}

// A std::function holds the pick, so that lambdas of different types can sit in one list.
struct PacketMix {
    const char *what;
    std::function<std::pair<bool, int>(std::mt19937 &)> pick;
};

// Mixes around the limits of the fast paths: packets of one to a few units,
// packets either side of the longest the four-packet step takes (32 decoded
// bytes: one store), literals either side of 63 bytes,
// repeats of more than one 32-byte piece, and the longest packets.
std::vector<PacketMix> packetMixes() {
    // Each range keeps within the 128 units a packet can hold: 9 plus at most 119, 125 plus at
    // most 3, and 1 plus twice 63. The literals near the step limit have 6 to 65 units, so with
    // one-byte units they fall on both sides of 63 bytes.
    return {
        {"short repeats", [](std::mt19937 &r) { return std::pair<bool, int>(false, 1 + int(r() % 4)); }},
        {"short literals", [](std::mt19937 &r) { return std::pair<bool, int>(true, 1 + int(r() % 4)); }},
        {"short mixed", [](std::mt19937 &r) { return std::pair<bool, int>(r() % 2, 1 + int(r() % 8)); }},
        {"long repeats", [](std::mt19937 &r) { return std::pair<bool, int>(false, 9 + int(r() % 120)); }},
        {"long literals", [](std::mt19937 &r) { return std::pair<bool, int>(true, 9 + int(r() % 120)); }},
        {"literals near the step limit",
         [](std::mt19937 &r) { return std::pair<bool, int>(r() % 4 != 0, 6 + int(r() % 60)); }},
        {"either side of one 32-byte store",
         [](std::mt19937 &r) { return std::pair<bool, int>(r() % 2, 1 + int(r() % 40)); }},
        {"odd lengths, all kinds", [](std::mt19937 &r) { return std::pair<bool, int>(r() % 2, 1 + 2 * int(r() % 64)); }},
        {"mostly short, some longest",
         [](std::mt19937 &r) {
             return std::pair<bool, int>(r() % 2, r() % 16 == 0 ? 125 + int(r() % 4) : 1 + int(r() % 3));
         }},
    };
}

TEST(FrameFileRunLength, EveryPathDecodesPacketMixesAsTheReference) {
    std::mt19937 random(29);
    for (RunLengthPath path : runnablePaths())
        for (unsigned unit : {1u, 2u, 3u, 4u})
            for (const PacketMix &mix : packetMixes()) {
                const Bytes stream = packetStream(unit, 400, random, mix.pick);
                const Bytes expected = referenceDecode(stream, unit);
                // The number of units the stream decodes to. It is the width of the first pass,
                // which takes the stream in a single call.
                const size_t total = expected.size() / unit;
                SCOPED_TRACE(testing::Message() << pathName(path) << ", unit " << unit << ", " << mix.what);
                // Exactly sized blocks at an odd offset, so any read or write outside is caught by ASan.
                Bytes input(3 + stream.size());
                std::memcpy(input.data() + 3, stream.data(), stream.size());
                const uint8_t *end = input.data() + input.size();
                // The whole stream as one row, then as rows of every width 1-70 and a few long ones.
                std::vector<size_t> widths = {total};
                for (size_t w = 1; w <= 70; ++w) widths.push_back(w);
                for (size_t w : {137, 511, 1921}) widths.push_back(w);
                for (size_t width : widths) {
                    // The path is forced here, so the plain code is tested even on a processor
                    // that would pick a faster one. Each width starts with a new decoder and the
                    // whole input.
                    RunLengthDecoder decoder(unit, path);
                    const uint8_t *in = input.data() + 3;
                    for (size_t done = 0; done < total; done += width) {
                        // The last row takes what is left, which may be less than the width.
                        const size_t units = std::min(width, total - done);
                        Bytes row(1 + units * unit);
                        ASSERT_EQ(decoder.decode(in, end, row.data() + 1, units), units) << "width " << width;
                        ASSERT_EQ(0, std::memcmp(row.data() + 1, expected.data() + done * unit, units * unit))
                            << "width " << width << ", units from " << done;
                    }
                    // Once all units are out the input must be used up exactly, whichever path did
                    // the work.
                    EXPECT_EQ(in, end) << "width " << width;
                }
            }
}

TEST(FrameFileRunLength, EveryPathStopsCleanlyAtEveryCut) {
    std::mt19937 random(31);
    for (RunLengthPath path : runnablePaths())
        for (unsigned unit : {1u, 4u}) {
            // Long enough for the four-packet step, with every kind of packet in it.
            const Bytes stream = packetStream(unit, 120, random, [](std::mt19937 &r) {
                return std::pair<bool, int>(r() % 2, r() % 10 == 0 ? 20 + int(r() % 100) : 1 + int(r() % 5));
            });
            const Bytes expected = referenceDecode(stream, unit);
            const size_t total = expected.size() / unit;
            SCOPED_TRACE(testing::Message() << pathName(path) << ", unit " << unit);
            for (size_t cut = 0; cut <= stream.size(); ++cut) {
                // The copy is exactly as long as the cut, so a read past it leaves the vector's
                // data and does not land in the rest of the stream.
                const Bytes input(stream.begin(), stream.begin() + cut);
                const size_t whole = referenceDecode(input, unit).size() / unit;  // units of complete packets
                Bytes out(total * unit);
                RunLengthDecoder decoder(unit, path);
                const uint8_t *in = input.data();
                const size_t got = decoder.decode(in, input.data() + input.size(), out.data(), total);
                // The decoder may deliver more than the complete packets, because it also hands
                // out the units already present of a literal that was cut. The reference drops
                // such a packet whole.
                ASSERT_GE(got, whole) << "cut " << cut;
                ASSERT_LE(in, input.data() + input.size()) << "cut " << cut;
                ASSERT_EQ(0, std::memcmp(out.data(), expected.data(), got * unit)) << "cut " << cut;
                if (cut < stream.size()) {
                    // With any byte missing the last packet is incomplete, so the total cannot be
                    // reached yet.
                    ASSERT_LT(got, total) << "cut " << cut;
                    // The rest of the stream goes on where the cut left off.
                    const uint8_t *rest = stream.data() + (in - input.data());
                    ASSERT_EQ(got + decoder.decode(rest, stream.data() + stream.size(), out.data() + got * unit,
                                                   total - got),
                              total)
                        << "cut " << cut;
                    ASSERT_EQ(out, expected) << "cut " << cut;
                }
            }
        }
}

TEST(FrameFileRunLength, TruncatedInputStopsWithoutOverrun) {
    // 0x85 has the top bit set and 5 in the low bits, so it announces 6 units.
    Bytes stream = {0x85, 1, 2};  // a literal of 6 with only 2 units present
    RunLengthDecoder decoder(1);
    Bytes out(6, 0);
    const uint8_t *in = stream.data();
    // The two units that are there are delivered, and the short count tells the caller to bring
    // more input.
    EXPECT_EQ(decoder.decode(in, stream.data() + stream.size(), out.data(), 6), 2u);
    Bytes repeat = {3};  // a repeat whose unit is missing
    RunLengthDecoder other(4);
    in = repeat.data();
    EXPECT_EQ(other.decode(in, repeat.data() + 1, out.data(), 1), 0u);
    // The pointer has not moved past the packet's first byte, so the repeat can be read again from
    // its start once its unit has arrived.
    EXPECT_EQ(in, repeat.data());
}

TEST(FrameFileTimes, SinglePrecisionCoding) {
    // Bits are checked in both directions. A value too large for single precision, such as 1e40,
    // is stored as infinity with its sign kept, and comes back as such.
    struct Case {
        double value;
        uint32_t bits;
        double decoded;
    } cases[] = {{0.0, 0, 0.0},
                 {1.0, 0x3F800000, 1.0},
                 {-2.0, 0xC0000000, -2.0},
                 {0.5, 0x3F000000, 0.5},
                 {1e40, 0x7F800000, HUGE_VAL},
                 {-1e40, 0xFF800000, -HUGE_VAL}};
    for (const Case &c : cases) {
        EXPECT_EQ(encodeSingle(c.value), c.bits) << c.value;
        EXPECT_EQ(decodeSingle(c.bits), c.decoded) << c.value;
    }
    EXPECT_EQ(decodeSingle(0x7F800001), HUGE_VAL);  // exponent 255 is infinity, never NaN
    // A frame time is not exact in single precision. Near 0.033 neighbouring values lie about 4e-9
    // apart, so rounding stays well within the 1e-8 allowed.
    EXPECT_NEAR(decodeSingle(encodeSingle(1.0 / 29.97)), 1.0 / 29.97, 1e-8);
}

TEST(FrameFileHeaders, RoundTripAndChecks) {
    FrameHeader h;
    h.time = 0.25;
    h.bottom = 480;
    h.right = 640;
    h.colourBits = 24;
    h.alphaBits = 8;
    h.heightAgain = 480;
    h.widthAgain = 640;
    h.compression = 1;
    h.dataSize = 123456;
    uint8_t bytes[FrameHeaderSize];
    formatFrameHeader(h, bytes);
    EXPECT_EQ(bytes[0], 0x3E);  // 0.25
    // 480 is 0x01E0, so finding 0xE0 at the second byte of the field means that the high byte is
    // stored first. The 0x3E at byte 0 shows the same for the time.
    EXPECT_EQ(bytes[9], 480 & 0xFF);
    FrameHeader back = parseFrameHeader(bytes);
    EXPECT_EQ(back.width(), 640);
    EXPECT_EQ(back.height(), 480);
    // The depth is the sum of colour and alpha bits, 24 + 8.
    EXPECT_EQ(back.depth(), 32);
    EXPECT_EQ(back.dataSize, 123456u);
    EXPECT_TRUE(frameHeaderValid(back));

    // Each entry spoils a valid header in one respect, so the check under test is the only reason
    // for it to fail. The word 30 case needs just a 1, because a header that lists no colours has
    // an entry count of 1.
    struct Bad {
        const char *what;
        void (*spoil)(FrameHeader &);
    } bad[] = {
        {"colour bits 12", [](FrameHeader &x) { x.colourBits = 12; }},
        {"indexed 2", [](FrameHeader &x) { x.indexed = 2; }},
        {"compression 2", [](FrameHeader &x) { x.compression = 2; }},
        {"alpha without 24 colour bits", [](FrameHeader &x) { x.colourBits = 16; }},
        {"alpha 4", [](FrameHeader &x) { x.alphaBits = 4; }},
        {"no colour entries", [](FrameHeader &x) { x.entries = 0; }},
        {"257 colour entries", [](FrameHeader &x) { x.entries = 257; }},
        {"word 30 not below entries", [](FrameHeader &x) { x.word30 = 1; }},
        {"no width", [](FrameHeader &x) { x.right = 0; }},
        {"negative height", [](FrameHeader &x) { x.top = 10; x.bottom = 5; }},
    };
    for (const Bad &b : bad) {
        // A new copy is spoilt each time, so faults do not pile up from case to case.
        FrameHeader spoilt = back;
        b.spoil(spoilt);
        EXPECT_FALSE(frameHeaderValid(spoilt)) << b.what;
    }
}

TEST(FrameFilePixels, StoredPixelsExpandToBitmapPixels) {
    ColourTable table;
    // Two table entries of three bytes each: index 0 is 10, 20, 30 and index 1 is 40, 50, 60.
    uint8_t entries[6] = {10, 20, 30, 40, 50, 60};
    parseColourTable(entries, 2, &table);
    // Output pixels are alpha first, then the three colours, with alpha 255 where none is stored.
    // A 16-bit pixel has five bits for each colour, moved up by three: 31 becomes 248, not 255. In
    // the 4-bit case 0x1F is index 1, then index 15, which the table of two does not have.
    struct Case {
        const char *what;
        int depth;
        Bytes row;
        size_t pixels;
        Bytes expected;
    } cases[] = {
        {"16-bit 7F FF", 16, {0x7F, 0xFF}, 1, {255, 248, 248, 248}},
        {"16-bit channels", 16, {0x7C, 0x00}, 1, {255, 248, 0, 0}},
        {"24-bit", 24, {1, 2, 3}, 1, {255, 1, 2, 3}},
        {"32-bit as stored", 32, {9, 1, 2, 3}, 1, {9, 1, 2, 3}},
        {"1-bit, most significant first", 1, {0x40}, 2, {255, 10, 20, 30, 255, 40, 50, 60}},
        {"4-bit indices past the table are black", 4, {0x1F}, 2, {255, 40, 50, 60, 255, 0, 0, 0}},
        {"8-bit pixels past the row take entry 0", 8, {1}, 2, {255, 40, 50, 60, 255, 10, 20, 30}},
    };
    for (const Case &c : cases) {
        Bytes out(c.pixels * 4);
        // The row's byte length is passed along with the pixel count, so pixels beyond the stored
        // bytes can be filled in without reading past the row.
        expandRow(c.row.data(), c.row.size(), c.depth, table, out.data(), c.pixels);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

class FrameFileFrames : public LibraryTest {
protected:
    ZTBitmap *randomBitmap(int w, int h, uint32_t seed) {
        ZTBitmap *b = AllocBitmapZT(w, h, 32);
        std::mt19937 random(seed);
        // About one byte in four repeats the same channel of the pixel before, which mixes equal
        // and different data for the run-length coder. The test on i keeps the look back inside
        // the bitmap.
        for (uint32_t i = 0; i < b->byteSize; ++i)
            b->pixels[i] = (random() % 4 == 0 && i > 4) ? b->pixels[i - 4] : uint8_t(random());
        return b;
    }

    // Gathers the encoder's output in memory and counts the writes, so a test can see how often
    // the buffer was flushed. It reports success each time.
    struct Collect : FrameOutput {
        Bytes bytes;
        int writes = 0;
        bool write(const uint8_t *from, size_t n) override {
            bytes.insert(bytes.end(), from, from + n);
            ++writes;
            return true;
        }
    };

    // Builds the header that matches a frame written at this depth. 32 bits are split into 24 of
    // colour and 8 of alpha, and only 8-bit frames are indexed with a full table of 256 entries.
    // Other depths keep one entry, since a count of 0 is not valid.
    static FrameHeader headerFor(int w, int h, int depth, bool compress) {
        FrameHeader header;
        header.right = int16_t(w);
        header.bottom = int16_t(h);
        header.colourBits = uint8_t(depth == 32 ? 24 : depth);
        header.alphaBits = depth == 32 ? 8 : 0;
        header.indexed = depth == 8;
        header.compression = compress;
        header.entries = depth == 8 ? 256 : 1;
        return header;
    }
};

TEST_F(FrameFileFrames, EveryWrittenDepthRoundTrips) {
    ColourTable grey;
    uint8_t ramp[768];
    // A grey ramp: index i gives the colour i, i, i, so a decoded 8-bit pixel shows its stored
    // index in all three colours.
    for (int i = 0; i < 256; ++i) ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = uint8_t(i);
    parseColourTable(ramp, 256, &grey);
    for (int depth : {8, 24, 32}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << (compress ? " run-length" : " raw"));
            ZTBitmap *source = randomBitmap(37, 23, uint32_t(depth));
            FrameHeader header = headerFor(37, 23, depth, compress);
            Collect out;
            // A small buffer: rows are flushed many times.
            int64_t size = encodeFrame(source, depth, compress, 256, out);
            // The returned size must be the number of bytes really handed to the output.
            ASSERT_EQ(size, int64_t(out.bytes.size()));
            EXPECT_GT(out.writes, 1);
            ZTBitmap *back = AllocBitmapZT(37, 23, 32);
            MemoryFrameInput input(out.bytes.data(), out.bytes.size());
            // The 64-byte input buffer is smaller than a raw row at 24 or 32 bits (111 and 148
            // bytes), so decoding has to go on across refills within a row.
            ASSERT_TRUE(decodeFrame(header, grey, input, 64, back));
            for (int i = 0; i < 37 * 23; ++i) {
                const uint8_t *s = source->pixels + 4 * i, *b = back->pixels + 4 * i;
                // What survives depends on the depth. 32 bits keep everything, 24 bits lose the
                // alpha, which comes back as 255, and 8 bits keep just the byte after the alpha,
                // which the grey table spreads over all three colours.
                uint8_t expect[4] = {s[0], s[1], s[2], s[3]};
                if (depth == 24) expect[0] = 255;
                if (depth == 8) expect[0] = 255, expect[2] = expect[3] = s[1];
                ASSERT_EQ(0, std::memcmp(expect, b, 4)) << "pixel " << i;
            }
            FreeBitmapZT(source);
            FreeBitmapZT(back);
        }
    }
}

TEST_F(FrameFileFrames, ShortDataFailsAndSmallBitmapsClip) {
    ZTBitmap *source = randomBitmap(20, 10, 3);
    FrameHeader header = headerFor(20, 10, 32, true);
    Collect out;
    encodeFrame(source, 32, true, 1 << 16, out);
    // An empty table is enough, because 32-bit pixels are not looked up in it.
    ColourTable table{};
    ZTBitmap *back = AllocBitmapZT(20, 10, 32);
    // No data, a single byte, half, and all but the last byte: even one missing byte must make the
    // decode fail.
    for (size_t cut : {size_t(0), size_t(1), out.bytes.size() / 2, out.bytes.size() - 1}) {
        MemoryFrameInput input(out.bytes.data(), cut);
        EXPECT_FALSE(decodeFrame(header, table, input, 4096, back)) << cut;
    }
    // A bitmap smaller than the frame receives its top-left corner.
    ZTBitmap *corner = AllocBitmapZT(7, 4, 32);
    MemoryFrameInput whole(out.bytes.data(), out.bytes.size());
    // The 13 pixels of each row that do not fit must still be decoded and thrown away, or the next
    // row would start in the wrong place. The rows compared are 7 * 4 = 28 bytes apart in the
    // corner and 20 * 4 = 80 in the source.
    ASSERT_TRUE(decodeFrame(header, table, whole, 4096, corner));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(corner->pixels + y * 28, source->pixels + y * 80, 28)) << y;
    FreeBitmapZT(corner);
    FreeBitmapZT(back);
    FreeBitmapZT(source);
}

}  // namespace
