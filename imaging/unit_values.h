// Conversions between bytes and unit values (0.0 to 1.0).
#ifndef ZT_IMAGING_UNIT_VALUES_H
#define ZT_IMAGING_UNIT_VALUES_H

#include <cstdint>

namespace zt::units {

// v / 255 as the environment's unit table holds it.
constexpr double unitValue(uint8_t v) { return v * 0.00392156862745098; }

// The low eight bits of trunc(value x 255 + 0.5). Values far outside 0.0..1.0
// (and NaN) give 0 instead of an undefined conversion.
inline uint8_t byteOf(double value) {
    double t = value * 255.0 + 0.5;
    if (!(t > -9.0e18 && t < 9.0e18)) return 0;
    return uint8_t(uint64_t(int64_t(t)));
}

}  // namespace zt::units

#endif
