// Byte tables of layer extraction, built at compile time.
#ifndef ZT_GBUFFER_EXTRACT_TABLES_H
#define ZT_GBUFFER_EXTRACT_TABLES_H

#include <array>
#include <cstdint>

namespace zt::gbuf {

namespace tables {

// v / 255 rounded half up to 12 decimal places, in integers.
constexpr std::array<double, 256> makeUnit() {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) table[size_t(v)] = double((int64_t(v) * 2000000000000 + 255) / 510) / 1e12;
    return table;
}

constexpr std::array<double, 256> makeExponent() {
    std::array<double, 256> table{};
    double power = 1.0;
    for (int i = 0; i < 127; ++i) power /= 2;  // 2^-127 for e = 1, exact
    for (int e = 1; e < 256; ++e, power *= 2) table[size_t(e)] = power;
    return table;
}

}  // namespace tables

// Byte v of coverage or transparency as a unit value (1 gives 0.003921568627).
inline constexpr std::array<double, 256> gbufferUnit = tables::makeUnit();
// The exponent byte e of a high-dynamic-range colour: 0 for e = 0, else 2^(e - 128).
inline constexpr std::array<double, 256> hdrExponent = tables::makeExponent();

static_assert(gbufferUnit[1] == 0.003921568627 && gbufferUnit[128] == 0.501960784314 && gbufferUnit[255] == 1.0);
static_assert(hdrExponent[0] == 0.0 && hdrExponent[128] == 1.0 && hdrExponent[136] == 256.0);

}  // namespace zt::gbuf

#endif
