// Nearest-neighbour scaling in 16.16 fixed point.
//
// Each call computes the source column of every destination column once; each
// destination row then gathers through that table, and a row that samples the
// same source row as the one above it is copied from the row above. Both give
// exactly the pixels of stepping sx and sy column by column. Levels that gather
// through source windows turn the table into windows once per call. Outputs
// above half the last-level cache (scale_streaming.h) are gathered into a row
// buffer and streamed past the caches, which spares the memory traffic of
// reading destination lines first; repeated rows stream again from the buffer.
#include <algorithm>
#include <atomic>
#include <new>
#include <type_traits>
#include <vector>

#include "imaging/blit_areas.h"
#include "imaging/blit_kernels.h"
#include "imaging/scale_streaming.h"
#include "platform/processor_caches.h"

using namespace zt::pixels;

namespace {

using Wide = __int128;

// Where the destination pixels come from.
struct ScalePlan {
    long firstCol = 0, endCol = 0;  // destination columns written
    long firstRow = 0, endRow = 0;  // destination rows considered
    Wide sy0 = 0;                   // source row position of firstRow, 16.16
    int64_t stepY = 0;
    const int32_t *cols = nullptr;  // source column of each written column

    long width() const { return endCol - firstCol; }
    // The source row of destination row y, or -1 outside the source.
    long sourceRow(long y, long sourceHeight) const {
        Wide r = (sy0 + Wide(y - firstRow) * stepY) >> 16;
        return r >= 0 && r < sourceHeight ? long(r) : -1;
    }
};

ZTRectT<long> rectOr(const ZTRectT<long> *r, const Plane &p) {
    if (!r) return ZTRectT<long>{0, 0, p.width, p.height};
    return ZTRectT<long>{clampCoordinate(r->x), clampCoordinate(r->y), clampCoordinate(r->width),
                         clampCoordinate(r->height)};
}

// The column table lives on for the thread's next calls.
std::vector<int32_t> &columnTable() {
    thread_local std::vector<int32_t> table;
    return table;
}

std::vector<uint8_t> &rowBuffer() {
    thread_local std::vector<uint8_t> buffer;
    return buffer;
}

// Fills plan; false when nothing is to be written.
bool planScale(const Plane &src, const Plane &dst, const ZTRectT<long> *sourceRect,
               const ZTRectT<long> *destRect, ScalePlan &plan) {
    ZTRectT<long> s = rectOr(sourceRect, src);
    ZTRectT<long> d = rectOr(destRect, dst);
    if (d.width <= 0 || d.height <= 0) return false;
    int64_t stepX = s.width * 65536 / d.width;
    plan.stepY = s.height * 65536 / d.height;

    long firstCol = d.x, endCol = std::min(d.x + d.width, long(dst.width));
    Wide sx0 = Wide(s.x) * 65536;
    if (firstCol < 0) {
        sx0 -= Wide(firstCol) * stepX;
        firstCol = 0;
    }
    plan.firstRow = d.y;
    plan.endRow = std::min(d.y + d.height, long(dst.height));
    plan.sy0 = Wide(s.y) * 65536;
    if (plan.firstRow < 0) {
        plan.sy0 -= Wide(plan.firstRow) * plan.stepY;
        plan.firstRow = 0;
    }
    if (endCol <= firstCol || plan.endRow <= plan.firstRow) return false;

    // Source columns move monotonically, so those inside the source are one run.
    std::vector<int32_t> &table = columnTable();
    try {
        table.resize(size_t(endCol - firstCol));
    } catch (const std::bad_alloc &) {
        return false;
    }
    long first = -1, end = -1;
    for (long x = firstCol; x < endCol; ++x) {
        Wide c = (sx0 + Wide(x - firstCol) * stepX) >> 16;
        bool inside = c >= 0 && c < src.width;
        if (inside && first < 0) first = x;
        if (inside) {
            table[size_t(x - firstCol)] = int32_t(c);
            end = x + 1;
        }
    }
    if (first < 0) return false;
    plan.cols = table.data() + (first - firstCol);
    plan.firstCol = first;
    plan.endCol = end;
    return true;
}

// The window table of the column table for the chosen level, rebuilt per call.
std::vector<int32_t> &windowTable() {
    thread_local std::vector<int32_t> table;
    return table;
}

// One of the four 32-bit gathers of `k` as gather(srcRow, cols, dstRow, n):
// through the level's windows when it has them (prepared here from the plan's
// table), else the plain form.
struct Gather32 {
    zt::blit::GatherFn plain = nullptr;
    zt::blit::WindowGatherFn windowed = nullptr;
    const int32_t *windows = nullptr;

    Gather32(const zt::blit::Kernels &k, const ScalePlan &plan, zt::blit::GatherFn p, zt::blit::WindowGatherFn w)
        : plain(p) {
        if (!w || !k.prepareWindows) return;
        std::vector<int32_t> &table = windowTable();
        size_t n = size_t(plan.width());
        try {
            table.resize(zt::blit::windowInts(n));
        } catch (const std::bad_alloc &) {
            return;
        }
        k.prepareWindows(plan.cols, n, table.data());
        windowed = w;
        windows = table.data();
    }
    void operator()(const uint8_t *row, const int32_t *cols, uint8_t *d, size_t n) const {
        if (windowed)
            windowed(row, cols, windows, d, n);
        else
            plain(row, cols, d, n);
    }
};

// Runs gather(srcRow, cols, dstRow, n) for rows that sample a new source row and
// repeat(rowAbove, dstRow, n) for rows that sample the same one as the row above.
template <class Gather, class Repeat>
void scaleRows(const Plane &src, const Plane &dst, const ScalePlan &plan, Gather &&gather, Repeat &&repeat) {
    long previous = -1;
    const size_t n = size_t(plan.width());
    for (long y = plan.firstRow; y < plan.endRow; ++y) {
        long r = plan.sourceRow(y, src.height);
        uint8_t *d = dst.at(plan.firstCol, y);
        if (r < 0) {
            previous = -1;
            continue;
        }
        if (r == previous)
            repeat(d - dst.step, d, n);
        else
            gather(src.row(r), plan.cols, d, n);
        previous = r;
    }
}

// As scaleRows for a 32-bit destination whose pixels the gather writes whole;
// large outputs go through the row buffer and streaming stores.
void scaleRows32(const Plane &src, const Plane &dst, const ScalePlan &plan, const Gather32 &gather) {
    const size_t n = size_t(plan.width());
    const size_t bytes = n * 4 * size_t(plan.endRow - plan.firstRow);
    std::vector<uint8_t> &buffer = rowBuffer();
    bool stream = zt::blit::scaleStreams(bytes);
    if (stream) {
        try {
            buffer.resize(n * 4);
        } catch (const std::bad_alloc &) {
            stream = false;
        }
    }
    if (!stream)
        return scaleRows(src, dst, plan, gather, [](const uint8_t *above, uint8_t *d, size_t count) {
            std::memcpy(d, above, count * 4);
        });
    zt::blit::RowFn put = zt::blit::kernels().stream;
    long previous = -1;
    for (long y = plan.firstRow; y < plan.endRow; ++y) {
        long r = plan.sourceRow(y, src.height);
        if (r < 0) continue;
        if (r != previous) gather(src.row(r), plan.cols, buffer.data(), n);
        put(buffer.data(), dst.at(plan.firstCol, y), n);
        previous = r;
    }
}

template <class S, class D>
void gatherConvert(const uint8_t *row, const int32_t *cols, uint8_t *d, size_t n) {
    for (size_t i = 0; i < n; ++i, d += D::bytes) D::store(d, S::load(row + ptrdiff_t(cols[i]) * S::bytes));
}

void gatherBytes(const uint8_t *row, const int32_t *cols, uint8_t *d, size_t n) {
    for (size_t i = 0; i < n; ++i) d[i] = row[cols[i]];
}

// Pixels of the high-precision depths, moved whole.
template <int Bytes>
void gatherWide(const uint8_t *row, const int32_t *cols, uint8_t *d, size_t n) {
    for (size_t i = 0; i < n; ++i, d += Bytes) std::memcpy(d, row + ptrdiff_t(cols[i]) * Bytes, Bytes);
}

// Repeats a destination row whose every byte the gather writes.
template <int Bytes>
void repeatWhole(const uint8_t *above, uint8_t *d, size_t n) {
    std::memcpy(d, above, n * Bytes);
}

// Scales with S and D formats; 32-bit pairs through the given kernels.
template <class S, class D>
void scaleConverting(const Plane &src, const Plane &dst, const ScalePlan &plan) {
    if constexpr (D::bytes == 4 && std::is_same_v<D, Native32>)
        scaleRows(src, dst, plan, gatherConvert<S, D>, zt::blit::kernels().keepFourth);
    else
        scaleRows(src, dst, plan, gatherConvert<S, D>, repeatWhole<D::bytes>);
}

template <class S, class D>
bool prepare(const S *source, const D *destination, const ZTRectT<long> *sourceRect,
             const ZTRectT<long> *destRect, Plane &src, Plane &dst, ScalePlan &plan) {
    src = planeOf(source);
    dst = planeOf(destination);
    return src && dst && planScale(src, dst, sourceRect, destRect, plan);
}

bool isNativeDepth(int depth) { return depth == 16 || depth == 24 || depth == 32; }

}  // namespace

namespace zt::blit {
namespace {
std::atomic<uint64_t> streamingThreshold{0};
}  // namespace

bool scaleStreams(uint64_t bytes) {
    static const uint64_t halfCache = platform::lastLevelCacheBytes() / 2;
    const uint64_t set = streamingThreshold.load(std::memory_order_relaxed);
    return bytes > (set ? set : halfCache);
}

void setScaleStreamingThreshold(uint64_t bytes) { streamingThreshold.store(bytes, std::memory_order_relaxed); }
}  // namespace zt::blit

void ScaleBitmapZT(const ZTBitmap *source, ZTBitmap *destination, const ZTRectT<long> *sourceRect,
                   const ZTRectT<long> *destRect) {
    if (!source || !destination || source->depth != destination->depth) return;
    if (source->depth != 32 && source->depth != 8 && source->depth != 64 && source->depth != 128) return;
    Plane src, dst;
    ScalePlan plan;
    if (!prepare(source, destination, sourceRect, destRect, src, dst, plan)) return;
    if (src.depth == 32) {
        const zt::blit::Kernels &k = zt::blit::kernels();
        scaleRows32(src, dst, plan, Gather32(k, plan, k.gather, k.windowGather));
    } else if (src.depth == 64)
        scaleRows(src, dst, plan, gatherWide<8>, repeatWhole<8>);
    else if (src.depth == 128)
        scaleRows(src, dst, plan, gatherWide<16>, repeatWhole<16>);
    else
        scaleRows(src, dst, plan, gatherBytes, repeatWhole<1>);
}

void ScaleBitmapZT(const ZTNativeBitmap *source, ZTNativeBitmap *destination, const ZTRectT<long> *sourceRect,
                   const ZTRectT<long> *destRect) {
    if (!source || !destination || !isNativeDepth(source->depth) || !isNativeDepth(destination->depth)) return;
    Plane src, dst;
    ScalePlan plan;
    if (!prepare(source, destination, sourceRect, destRect, src, dst, plan)) return;
    if (src.depth == 32 && dst.depth == 32) {
        const zt::blit::Kernels &k = zt::blit::kernels();
        return scaleRows(src, dst, plan, Gather32(k, plan, k.gatherKeepFourth, k.windowGatherKeepFourth),
                         k.keepFourth);
    }
    withNativeFormat(src.depth, [&](auto s) {
        withNativeFormat(dst.depth, [&](auto d) { scaleConverting<decltype(s), decltype(d)>(src, dst, plan); });
    });
}

void ScaleBitmapZT(const ZTBitmap *source, ZTNativeBitmap *destination, const ZTRectT<long> *sourceRect,
                   const ZTRectT<long> *destRect) {
    if (!source || !destination || source->depth != 32 || !isNativeDepth(destination->depth)) return;
    Plane src, dst;
    ScalePlan plan;
    if (!prepare(source, destination, sourceRect, destRect, src, dst, plan)) return;
    if (dst.depth == 32) {
        const zt::blit::Kernels &k = zt::blit::kernels();
        return scaleRows(src, dst, plan, Gather32(k, plan, k.gatherSoftToNative, k.windowGatherSoftToNative),
                         k.keepFourth);
    }
    withNativeFormat(dst.depth, [&](auto d) { scaleConverting<Soft32, decltype(d)>(src, dst, plan); });
}

void ScaleBitmapZT(const ZTNativeBitmap *source, ZTBitmap *destination, const ZTRectT<long> *sourceRect,
                   const ZTRectT<long> *destRect) {
    if (!source || !destination || !isNativeDepth(source->depth) || destination->depth != 32) return;
    Plane src, dst;
    ScalePlan plan;
    if (!prepare(source, destination, sourceRect, destRect, src, dst, plan)) return;
    if (src.depth == 32) {
        const zt::blit::Kernels &k = zt::blit::kernels();
        return scaleRows32(src, dst, plan, Gather32(k, plan, k.gatherNativeToSoft, k.windowGatherNativeToSoft));
    }
    withNativeFormat(src.depth, [&](auto s) { scaleConverting<decltype(s), Soft32>(src, dst, plan); });
}
