// Row kernels of the hot copy, scale and blend paths.
//
// The per-pixel rules below are the reference and the documentation of the
// arithmetic; the scalar kernels apply them pixel by pixel. The SSE2 and AVX2
// kernels (blit_kernels_sse2.cpp, blit_kernels_avx2.cpp) give bit-identical
// results and use the rules for the pixels left over after their vector steps.
// A level that lacks a kernel takes the one of the level below. The fastest
// level the processor offers is chosen once, at first use.
//
// Pixels are 32-bit words as they lie in memory (little-endian):
//   software  alpha | red << 8 | green << 16 | blue << 24
//   native    blue | green << 8 | red << 16 | fourth << 24
#ifndef ZT_IMAGING_BLIT_KERNELS_H
#define ZT_IMAGING_BLIT_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zt::blit {

inline uint32_t loadPixel(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storePixel(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

constexpr uint32_t FourthByte = 0xFF000000u;

// Software to native: the byte order reversed, the destination's fourth byte kept.
inline uint32_t softToNative(uint32_t s, uint32_t d) {
    return (__builtin_bswap32(s) & ~FourthByte) | (d & FourthByte);
}

// Native to software: the byte order reversed, alpha 255.
inline uint32_t nativeToSoft(uint32_t s) { return __builtin_bswap32(s) | 0xFFu; }

// Native to native through blue-green-red: the destination's fourth byte kept.
inline uint32_t keepFourth(uint32_t s, uint32_t d) { return (s & ~FourthByte) | (d & FourthByte); }

// One channel of a blend: (source x a + under x (255 - a)) >> 8. The divisor is
// 256, so an opaque 255 gives 254.
inline uint32_t blendChannel(uint32_t s, uint32_t under, uint32_t a) { return (s * a + under * (255 - a)) >> 8; }

// A software pixel over a native one. Alpha 0 leaves the destination as it is.
inline uint32_t blendOver(uint32_t s, uint32_t d) {
    uint32_t a = s & 0xFF;
    if (a == 0) return d;
    uint32_t b = blendChannel(s >> 24, d & 0xFF, a);
    uint32_t g = blendChannel((s >> 16) & 0xFF, (d >> 8) & 0xFF, a);
    uint32_t r = blendChannel((s >> 8) & 0xFF, (d >> 16) & 0xFF, a);
    return b | g << 8 | r << 16 | (d & FourthByte);
}

// A software pixel over the background bgr (native order, fourth byte 0);
// the destination contributes only its fourth byte.
inline uint32_t alphaOver(uint32_t s, uint32_t bgr, uint32_t d) {
    uint32_t a = s & 0xFF;
    uint32_t b = blendChannel(s >> 24, bgr & 0xFF, a);
    uint32_t g = blendChannel((s >> 16) & 0xFF, (bgr >> 8) & 0xFF, a);
    uint32_t r = blendChannel((s >> 8) & 0xFF, (bgr >> 16) & 0xFF, a);
    return b | g << 8 | r << 16 | (d & FourthByte);
}

// n pixels from src to dst (rows never overlap).
using RowFn = void (*)(const uint8_t *src, uint8_t *dst, size_t n);
// n pixels from src over a background colour to dst.
using BackgroundFn = void (*)(const uint8_t *src, uint8_t *dst, size_t n, uint32_t bgr);
// dst[i] from source pixel cols[i] of one source row.
using GatherFn = void (*)(const uint8_t *srcRow, const int32_t *cols, uint8_t *dst, size_t n);

// A column table prepared once for the window gathers of a level: first the
// window width (8 or 16 pixels: 8 when every block of eight columns fits in
// one, as in all enlargements), then per block of eight columns the first
// source column of a window holding all eight (or -1 where the block is
// gathered column by column), then their eight places in it. windowInts(n)
// ints for n columns.
constexpr size_t windowInts(size_t n) { return 1 + n / 8 * 9; }
using PrepareWindowsFn = void (*)(const int32_t *cols, size_t n, int32_t *windows);
// As GatherFn, through the windows prepared from the same cols.
using WindowGatherFn = void (*)(const uint8_t *srcRow, const int32_t *cols, const int32_t *windows, uint8_t *dst,
                                size_t n);

struct Kernels {
    const char *name;
    RowFn softToNative;        // copy, fourth byte kept
    RowFn nativeToSoft;        // copy, alpha 255
    RowFn keepFourth;          // native to native through blue-green-red
    RowFn blend;               // blendOver
    BackgroundFn alphaCopy;    // alphaOver
    GatherFn gather;           // same format, words unchanged
    GatherFn gatherSoftToNative;
    GatherFn gatherNativeToSoft;
    GatherFn gatherKeepFourth;
    RowFn stream;              // copy with stores that bypass the caches (ends with a store fence)
    // Window gathers, the same four conversions; all null on levels without them.
    PrepareWindowsFn prepareWindows;
    WindowGatherFn windowGather;
    WindowGatherFn windowGatherSoftToNative;
    WindowGatherFn windowGatherNativeToSoft;
    WindowGatherFn windowGatherKeepFourth;
};

// Runs row(src, dst, n) for `rows` rows, src and dst moving by their steps. Each
// row goes in chunks, and each chunk asks the caches for the same chunk of the
// next row: rows taken downwards through memory start streams the hardware
// prefetchers pick up late.
void walkRows(RowFn row, const uint8_t *src, ptrdiff_t srcStep, uint8_t *dst, ptrdiff_t dstStep, size_t n,
              size_t rows);

enum class Level { Scalar, SSE2, AVX2 };

// The kernels of one level with the gaps filled from the levels below, or null
// when this processor or build cannot run that level.
const Kernels *kernelsFor(Level level);
// The fastest level available, chosen once.
const Kernels &kernels();

// Fills the gaps of `k` from `below`; used while building the levels.
void inheritKernels(Kernels &k, const Kernels &below);

// The individual levels (null entries where a level has no kernel of its own).
const Kernels &scalarKernels();
const Kernels *sse2Kernels();
const Kernels *avx2Kernels();

}  // namespace zt::blit

#endif
