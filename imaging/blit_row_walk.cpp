// Walking the rows of a blit with the next row asked for ahead.
#include <algorithm>

#include "imaging/blit_kernels.h"

namespace zt::blit {
namespace {

// Pixels per chunk: 1 KiB of each row, sixteen cache lines.
constexpr size_t ChunkPixels = 256;
constexpr size_t LineBytes = 64;

void prefetchSpan(const uint8_t *p, size_t bytes) {
    for (size_t k = 0; k < bytes; k += LineBytes) __builtin_prefetch(p + k, 0, 3);
}

}  // namespace

void walkRows(RowFn row, const uint8_t *src, ptrdiff_t srcStep, uint8_t *dst, ptrdiff_t dstStep, size_t n,
              size_t rows) {
    for (size_t y = 0; y < rows; ++y) {
        const bool next = y + 1 < rows;
        for (size_t x = 0; x < n; x += ChunkPixels) {
            const size_t count = std::min(ChunkPixels, n - x);
            if (next) {
                prefetchSpan(src + srcStep + 4 * x, 4 * count);
                prefetchSpan(dst + dstStep + 4 * x, 4 * count);
            }
            row(src + 4 * x, dst + 4 * x, count);
        }
        if (next) {
            src += srcStep;
            dst += dstStep;
        }
    }
}

}  // namespace zt::blit
