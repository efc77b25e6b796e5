// The reference kernels: the per-pixel rules applied one pixel at a time.
#include "imaging/blit_kernels.h"

namespace zt::blit {
namespace {

// Applies the per-pixel rules in plain loops, which gives a table with every kernel but the window
// gathers. That table ends the chain of inheritance: inheritKernels() copies its entries into a
// level that lacks them. The kernels keep no state, and n = 0 writes nothing.
void softToNativeRow(const uint8_t *src, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, softToNative(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void nativeToSoftRow(const uint8_t *src, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i) storePixel(dst + 4 * i, nativeToSoft(loadPixel(src + 4 * i)));
}

void keepFourthRow(const uint8_t *src, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, keepFourth(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void blendRow(const uint8_t *src, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, blendOver(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

// Alpha 0 does not reproduce the background exactly: a channel of 200 becomes (200 x 255) >> 8 =
// 199.
void alphaCopyRow(const uint8_t *src, uint8_t *dst, size_t n, uint32_t bgr) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, alphaOver(loadPixel(src + 4 * i), bgr, loadPixel(dst + 4 * i)));
}

// Columns count pixels, not bytes, and may repeat: cols {0, 0, 1} writes the first source pixel
// twice. They are widened before the offset is added, and nothing checks them against the row's
// width.
void gatherRow(const uint8_t *srcRow, const int32_t *cols, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i) storePixel(dst + 4 * i, loadPixel(srcRow + 4 * ptrdiff_t(cols[i])));
}

void gatherSoftToNativeRow(const uint8_t *srcRow, const int32_t *cols, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, softToNative(loadPixel(srcRow + 4 * ptrdiff_t(cols[i])), loadPixel(dst + 4 * i)));
}

void gatherNativeToSoftRow(const uint8_t *srcRow, const int32_t *cols, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i) storePixel(dst + 4 * i, nativeToSoft(loadPixel(srcRow + 4 * ptrdiff_t(cols[i]))));
}

void gatherKeepFourthRow(const uint8_t *srcRow, const int32_t *cols, uint8_t *dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        storePixel(dst + 4 * i, keepFourth(loadPixel(srcRow + 4 * ptrdiff_t(cols[i])), loadPixel(dst + 4 * i)));
}

// Ordinary stores through the caches, so no fence is needed here; memcpy requires that the rows do
// not overlap.
void streamRow(const uint8_t *src, uint8_t *dst, size_t n) { std::memcpy(dst, src, 4 * n); }

}  // namespace

const Kernels &scalarKernels() {
    // The entries go by position and several share a type, so a swapped pair would still compile.
    // Keep them in the field order of Kernels.
    static const Kernels k{"scalar",       softToNativeRow, nativeToSoftRow,       keepFourthRow,
                           blendRow,       alphaCopyRow,    gatherRow,             gatherSoftToNativeRow,
                           gatherNativeToSoftRow, gatherKeepFourthRow,   streamRow,
                           nullptr, nullptr, nullptr, nullptr, nullptr};
    return k;
}

// `below` must already be complete, since a null there is copied as null. The name and the window
// gathers are not inherited: a level without window gathers keeps them null, and callers have to
// test for that.
void inheritKernels(Kernels &k, const Kernels &below) {
    if (!k.softToNative) k.softToNative = below.softToNative;
    if (!k.nativeToSoft) k.nativeToSoft = below.nativeToSoft;
    if (!k.keepFourth) k.keepFourth = below.keepFourth;
    if (!k.blend) k.blend = below.blend;
    if (!k.alphaCopy) k.alphaCopy = below.alphaCopy;
    if (!k.gather) k.gather = below.gather;
    if (!k.gatherSoftToNative) k.gatherSoftToNative = below.gatherSoftToNative;
    if (!k.gatherNativeToSoft) k.gatherNativeToSoft = below.gatherNativeToSoft;
    if (!k.gatherKeepFourth) k.gatherKeepFourth = below.gatherKeepFourth;
    if (!k.stream) k.stream = below.stream;
}

}  // namespace zt::blit
