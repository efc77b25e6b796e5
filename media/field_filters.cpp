/*
 * Works in place on a frame's rows, either replacing one field with values made from the other or
 * blending each row with its neighbours. A field rebuild reads only rows of the parity it does not
 * write, so it needs no copy of the frame. Softening overwrites rows that the next row still
 * needs, and so carries the original contents along in two row buffers. Averages are taken byte by
 * byte across the whole row stride and round down.
 */
#include "media/field_filters.h"

#include <cstring>
#include <vector>

namespace zt::media {

namespace {

uint8_t *rowOf(ZTBitmap *b, int y) { return b->pixels + b->firstRowOffset + size_t(y) * size_t(b->bytesPerRow); }

// `firstRebuilt` is 0 or 1 and picks the parity to replace. With 4 rows and a start of 1, row 1
// averages rows 0 and 2, and row 3 copies row 2. A row with no neighbour at all stays as it is.
void rebuildField(ZTBitmap *bitmap, int firstRebuilt) {
    const int h = bitmap->height;
    const size_t bytes = size_t(bitmap->bytesPerRow);
    for (int y = firstRebuilt; y < h; y += 2) {
        bool above = y > 0, below = y + 1 < h;
        if (above && below)
            averageRows(rowOf(bitmap, y - 1), rowOf(bitmap, y + 1), rowOf(bitmap, y), bytes);
        else if (above || below)
            std::memcpy(rowOf(bitmap, y), rowOf(bitmap, above ? y - 1 : y + 1), bytes);
    }
}

}  // namespace

void averageRows(const uint8_t *a, const uint8_t *b, uint8_t *out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((unsigned(a[i]) + b[i]) >> 1);
}

void keepEvenField(ZTBitmap *bitmap) {
    if (bitmap && bitmap->pixels) rebuildField(bitmap, 1);
}

void keepOddField(ZTBitmap *bitmap) {
    if (bitmap && bitmap->pixels) rebuildField(bitmap, 0);
}

void softenRows(ZTBitmap *bitmap) {
    if (!bitmap || !bitmap->pixels || bitmap->height < 2) return;
    const int h = bitmap->height;
    const size_t bytes = size_t(bitmap->bytesPerRow);
    // Row 0 is saved before it is overwritten, because row 1 must blend with its original bytes.
    std::vector<uint8_t> previous(rowOf(bitmap, 0), rowOf(bitmap, 0) + bytes), current(bytes);
    averageRows(previous.data(), rowOf(bitmap, 1), rowOf(bitmap, 0), bytes);
    for (int y = 1; y < h; ++y) {
        uint8_t *row = rowOf(bitmap, y);
        std::memcpy(current.data(), row, bytes);
        if (y + 1 < h) {
            const uint8_t *next = rowOf(bitmap, y + 1);
            for (size_t i = 0; i < bytes; ++i)
                row[i] = uint8_t((unsigned(previous[i]) + 2u * current[i] + next[i]) >> 2);
        } else {
            averageRows(previous.data(), current.data(), row, bytes);
        }
        // The unsoftened copy of this row becomes the row above for the next turn; reading it back
        // from the bitmap would soften it twice.
        previous.swap(current);
    }
}

}  // namespace zt::media
