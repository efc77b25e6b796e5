/*
 * Converts time stamps between doubles and single-precision bit patterns; the byte order is left
 * to the caller.
 */
#include "media/formats/frame_file/ieee_single.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zt::media::framefile {

// For 0x40200000 the exponent is 128 and the fraction a quarter, giving 1.25 x 2 = 2.5.
double decodeSingle(uint32_t bits) {
    bool negative = bits >> 31;
    int exponent = int((bits >> 23) & 0xFF);
    uint32_t fraction = bits & 0x7FFFFF;
    double magnitude;
    if (exponent == 0 && fraction == 0)
        magnitude = 0.0;
    else if (exponent == 255)
        magnitude = std::numeric_limits<double>::infinity();
    else
        magnitude = std::ldexp(1.0 + double(fraction) / double(1 << 23), exponent - 127);
    return negative ? -magnitude : magnitude;
}

uint32_t encodeSingle(double value) {
    if (std::isnan(value) || value == 0.0) return 0;
    uint32_t sign = std::signbit(value) ? 0x80000000u : 0;
    // Must precede the cast, which is undefined for values beyond float's range; infinities also
    // leave here.
    if (!(std::fabs(value) <= double(std::numeric_limits<float>::max()))) return sign | 0x7F800000u;
    float single = float(value);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

}  // namespace zt::media::framefile
