#include "media/formats/frame_file/run_length.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

size_t RunLengthDecoder::decode(const uint8_t *&in, const uint8_t *end, uint8_t *out, size_t units) {
    size_t produced = 0;
    while (produced < units) {
        if (repeatLeft_) {
            size_t n = std::min(repeatLeft_, units - produced);
            fillUnits(out + produced * unit_, repeatUnit_, unit_, n);
            repeatLeft_ -= n;
            produced += n;
            continue;
        }
        if (literalLeft_) {
            size_t available = size_t(end - in) / unit_;
            size_t n = std::min({literalLeft_, units - produced, available});
            if (n == 0) break;
            std::memcpy(out + produced * unit_, in, n * unit_);
            in += n * unit_;
            literalLeft_ -= n;
            produced += n;
            continue;
        }
        if (in >= end) break;
        uint8_t control = *in;
        if (control & 0x80) {
            ++in;
            literalLeft_ = size_t(control & 0x7F) + 1;
        } else {
            if (size_t(end - in) < 1 + size_t(unit_)) break;  // the unit is not all here yet
            std::memcpy(repeatUnit_, in + 1, unit_);
            in += 1 + unit_;
            repeatLeft_ = size_t(control) + 1;
        }
    }
    return produced;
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
