// Frame time stamps: IEEE 754 single-precision numbers, big-endian, coded by
// hand so every machine reads the same value from the same four bytes.
#ifndef ZT_MEDIA_FORMATS_FRAME_FILE_IEEE_SINGLE_H
#define ZT_MEDIA_FORMATS_FRAME_FILE_IEEE_SINGLE_H

#include <cstdint>

namespace zt::media::framefile {

// Exponent 0 with fraction 0 is 0.0; exponent 255 is infinity (whatever the
// fraction); every other pattern is read as a normalised number.
double decodeSingle(uint32_t bits);
// 0.0 as four zero bytes; magnitudes beyond the format become infinity with
// the sign kept; a NaN is stored as 0.0.
uint32_t encodeSingle(double value);

}  // namespace zt::media::framefile

#endif
