// Rebuilding one field of a frame from the other, and vertical softening.
#ifndef ZT_MEDIA_FIELD_FILTERS_H
#define ZT_MEDIA_FIELD_FILTERS_H

#include "zt_imaging.h"

namespace zt::media {

// Keeps the even rows (0, 2, ...) and rebuilds each odd row as the byte-wise
// average of its neighbours (the last row copies the row above).
void keepEvenField(ZTBitmap *bitmap);
// Keeps the odd rows and rebuilds the even ones the same way (row 0 copies row 1).
void keepOddField(ZTBitmap *bitmap);
// Softens vertically with weights 1, 2, 1 / 4; the first and last rows average
// with their one neighbour.
void softenRows(ZTBitmap *bitmap);

// Byte-wise average of two rows into `out` (which may be one of them).
void averageRows(const uint8_t *a, const uint8_t *b, uint8_t *out, size_t bytes);

}  // namespace zt::media

#endif
