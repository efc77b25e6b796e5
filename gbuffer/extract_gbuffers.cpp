// The G-buffers of layer extraction: each output channel keeps only the
// selected samples, a pixel whose front is not selected taking its first
// selected layer as its front; the layer index and the weights are rebuilt to
// match. Rows are done one at a time across all channels, each from its
// selection worked out before anything is written, so the output may be the
// source array itself.
#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gbuffer/element_ops.h"
#include "gbuffer/layer_extract.h"
#include "gbuffer/stream_copy.h"

namespace zt::gbuf {
namespace {

// Rows whose selections are kept while every channel is done over them.
constexpr int32_t BandRows = 16;
// Rows ahead of the one being done whose layer elements are fetched.
constexpr int32_t LayersAhead = 2;

// What a row keeps, worked out once for every channel: which fronts stay, the
// pixels whose front is replaced by a layer, the layer positions appended to
// the output list in order, and the rebuilt index. Channels take their fronts
// through byte masks of their element size (made when first asked for).
struct RowSelection {
    struct Move {
        uint32_t x, position;
    };
    std::vector<uint8_t> keep;       // 0xFF where the front stays, else 0; width bytes
    std::vector<uint32_t> keptList;  // the pixels whose front stays
    size_t keptCount = 0;
    std::vector<Move> moved;
    std::vector<uint32_t> appended;
    std::vector<uint32_t> index;    // width + 1 entries
    std::vector<uint32_t> layered;  // pixels with a selected layer
    size_t layeredCount = 0;
    std::vector<uint32_t> selectedBefore;
    std::vector<uint64_t> bits;      // a bit a pixel, for whichever step is working
    std::vector<uint8_t> masks[9];  // keep spread over elements of each size, plus 8 bytes of room
    bool maskMade[9] = {};

    const uint8_t *mask(size_t size);
};

const uint8_t *RowSelection::mask(size_t size) {
    if (size == 1) return keep.data();
    std::vector<uint8_t> &m = masks[size];
    if (maskMade[size]) return m.data();
    const size_t width = keep.size();
    m.resize(width * size + 8);
    uint8_t *to = m.data();
    const uint8_t *k = keep.data();
    size_t x = 0;
#if defined(__SSE2__)
    if (size == 2 || size == 4 || size == 8) {
        // Each keep byte doubled once, twice or three times over.
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(k + x));
            __m128i parts[8] = {_mm_unpacklo_epi8(v, v), _mm_unpackhi_epi8(v, v)};
            size_t n = 2;
            for (size_t spread = 2; spread < size; spread *= 2, n *= 2)
                for (size_t i = n; i-- > 0;) {
                    parts[2 * i + 1] = _mm_unpackhi_epi8(parts[i], parts[i]);
                    parts[2 * i] = _mm_unpacklo_epi8(parts[i], parts[i]);
                }
            for (size_t i = 0; i < n; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x * size + 16 * i), parts[i]);
        }
    }
#endif
    for (; x < width; ++x) {
        // One 8-byte store a pixel: the room after the mask takes the last one's excess.
        const uint64_t word = uint64_t(0) - uint64_t(k[x] & 1);
        std::memcpy(to + x * size, &word, 8);
    }
    maskMade[size] = true;
    return m.data();
}

void selectRow(const ExtractSources &from, const Selector &select, int32_t y, RowSelection &out) {
    const ZTGBuffer &ids = *from.ids;
    const size_t width = size_t(ids.width);
    const size_t size = size_t(ids.elementSize);
    const uint8_t *front = ids.data + size_t(y) * ids.bytesPerRow;
    const ZTGBufferRow &list = ids.layerRows[y];
    // Without identifiers for its layers a row keeps none of them.
    const uint16_t *entries = from.index && list.count ? indexRow(*from.index, y) : nullptr;

    out.keep.resize(width);
    out.index.resize(width + 1);
    out.layered.resize(width);
    out.moved.clear();
    out.appended.clear();
    out.layeredCount = 0;
    for (bool &made : out.maskMade) made = false;
    // Fronts: one comparison a pixel, no branch; the kept ones are listed from
    // the comparisons' bits, a word at a time.
    out.keptList.resize(width);
    out.bits.resize((width + 63) / 64);
    markFronts(front, width, size, select, out.keep.data(), out.bits.data());
    size_t kept = 0;
    for (size_t w = 0; w < out.bits.size(); ++w)
        for (uint64_t b = out.bits[w]; b; b &= b - 1) out.keptList[kept++] = uint32_t(w * 64 + size_t(__builtin_ctzll(b)));
    out.keptCount = kept;
    uint32_t *index = out.index.data();
    index[0] = 0;
    if (!entries) {
        std::fill(index + 1, index + width + 1, 0u);
        return;
    }
    // The pixels with a selected layer, gathered without a branch; only they are walked.
    countSelected(list.elements, entries[width], size, select, out.selectedBefore);
    const uint32_t *before = out.selectedBefore.data();
    // Only pixels with layers can have a selected one: those are found from
    // their index entries in whole registers first.
    markLayers(entries, width, out.bits.data());
    size_t n = 0;
    for (size_t w = 0; w < out.bits.size(); ++w)
        for (uint64_t b = out.bits[w]; b; b &= b - 1) {
            const size_t x = w * 64 + size_t(__builtin_ctzll(b));
            out.layered[n] = uint32_t(x);
            n += before[entries[x + 1]] != before[entries[x]];
        }
    out.layeredCount = n;
    uint32_t total = 0;
    size_t done = 0;  // index entries [1, done] written
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = out.layered[i];
        std::fill(index + done + 1, index + x + 1, total);
        bool frontSet = out.keep[x] != 0;
        for (uint32_t p = entries[x]; p < entries[x + 1]; ++p) {
            if (!select(list.elements + size_t(p) * size)) continue;
            if (frontSet) {
                out.appended.push_back(p);
                ++total;
            } else {
                out.moved.push_back({x, p});  // the first selected layer moves to the front
                frontSet = true;
            }
        }
        index[x + 1] = total;
        done = x + 1;
    }
    std::fill(index + done + 1, index + width + 1, total);
}

// to = mask ? from : clear, bytewise over n bytes; `to` may be `from`.
void blendBytes(uint8_t *to, const uint8_t *from, const uint8_t *clear, const uint8_t *mask, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + i));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(clear + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_or_si128(_mm_and_si128(m, f), _mm_andnot_si128(m, c)));
    }
#endif
    for (; i < n; ++i) to[i] = uint8_t((from[i] & mask[i]) | (clear[i] & ~mask[i]));
}

// Channels 0-11 from the row's selection. Size is the element size, fixed for
// each instance so that elements move as whole values. Replacements come from
// layer lists and clear values only, never from other fronts, so the plane can
// be rebuilt where it lies when the output is the source itself.
template <size_t Size>
void rebuildChannelRowOf(const ZTGBuffer &from, ZTGBuffer &to, const std::vector<uint8_t> &clearRow,
                         RowSelection &kept, int32_t y, std::vector<uint8_t> &staged, uint8_t *streamed) {
    const uint8_t *sourceFront = from.data + size_t(y) * from.bytesPerRow;
    uint8_t *const plane = to.data + size_t(y) * to.bytesPerRow;
    // Streaming results are put together in a row buffer in the cache, then streamed out.
    const bool viaBuffer = streamed && plane != sourceFront;
    uint8_t *front = viaBuffer ? streamed : plane;
    const ZTGBufferRow &sourceRow = from.layerRows[y];
    // A channel without layers in this row gives none, and its clear value
    // where a layer would move to the front.
    const uint8_t *sourceLayers = sourceRow.count ? sourceRow.elements : nullptr;
    const uint8_t *clear = clearRow.data();
    const size_t rowBytes = size_t(from.bytesPerRow);

    if (rowBytes == 0) {
        // no plane to rebuild (the clear row is then empty, without a block)
    } else if (kept.keptCount == 0) {
        std::memcpy(front, clear, rowBytes);
    } else if (front != sourceFront && kept.keptCount < size_t(from.width) / 8) {
        // Few fronts stay: the clear row, then those elements.
        std::memcpy(front, clear, rowBytes);
        for (size_t i = 0; i < kept.keptCount; ++i) {
            const size_t at = size_t(kept.keptList[i]) * Size;
            std::memcpy(front + at, sourceFront + at, Size);
        }
    } else if (kept.keptCount == size_t(from.width)) {
        if (front != sourceFront) std::memcpy(front, sourceFront, rowBytes);
    } else {
        blendBytes(front, sourceFront, clear, kept.mask(Size), rowBytes);
    }
    for (const RowSelection::Move &move : kept.moved)
        std::memcpy(front + size_t(move.x) * Size, sourceLayers ? sourceLayers + size_t(move.position) * Size : clear,
                    Size);
    if (viaBuffer) copyBytes(plane, front, rowBytes, true);

    const size_t count = sourceLayers ? kept.appended.size() : 0;
    ZTGBufferRow &targetRow = to.layerRows[y];
    if (&targetRow == &sourceRow) {
        // The list is replaced in place: gather before the old block goes.
        staged.resize(count * Size);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(staged.data() + i * Size, sourceLayers + size_t(kept.appended[i]) * Size, Size);
        resizeRow(targetRow, uint32_t(count), to.elementSize);
        if (count) std::memcpy(targetRow.elements, staged.data(), staged.size());
        return;
    }
    resizeRow(targetRow, uint32_t(count), to.elementSize);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(targetRow.elements + i * Size, sourceLayers + size_t(kept.appended[i]) * Size, Size);
}

// clearRow: a row of the channel's clear value.
void rebuildChannelRow(const ZTGBuffer &from, ZTGBuffer &to, const std::vector<uint8_t> &clearRow,
                       RowSelection &kept, int32_t y, std::vector<uint8_t> &staged, uint8_t *streamed) {
    switch (from.elementSize) {  // 1 to 8, checked with the header
    case 1: rebuildChannelRowOf<1>(from, to, clearRow, kept, y, staged, streamed); break;
    case 2: rebuildChannelRowOf<2>(from, to, clearRow, kept, y, staged, streamed); break;
    case 3: rebuildChannelRowOf<3>(from, to, clearRow, kept, y, staged, streamed); break;
    case 4: rebuildChannelRowOf<4>(from, to, clearRow, kept, y, staged, streamed); break;
    case 5: rebuildChannelRowOf<5>(from, to, clearRow, kept, y, staged, streamed); break;
    case 6: rebuildChannelRowOf<6>(from, to, clearRow, kept, y, staged, streamed); break;
    case 7: rebuildChannelRowOf<7>(from, to, clearRow, kept, y, staged, streamed); break;
    default: rebuildChannelRowOf<8>(from, to, clearRow, kept, y, staged, streamed); break;
    }
}

// The layer elements a row moves or appends lie scattered over its list, each
// a miss of its own: they are asked for while earlier rows are done. Only hints,
// so the addresses are formed as integers.
void fetchLayers(const ZTGBuffer &channel, const RowSelection &kept, int32_t y) {
    const ZTGBufferRow &row = channel.layerRows[y];
    if (!row.count) return;
    const uintptr_t base = reinterpret_cast<uintptr_t>(row.elements);
    const size_t size = size_t(channel.elementSize);
    for (const RowSelection::Move &move : kept.moved)
        __builtin_prefetch(reinterpret_cast<const void *>(base + size_t(move.position) * size), 0, 3);
    for (const uint32_t p : kept.appended) __builtin_prefetch(reinterpret_cast<const void *>(base + size_t(p) * size), 0, 3);
}

void rebuildIndexRow(ZTGBuffer &to, const RowSelection &kept, int32_t y) {
    uint16_t *entries = indexRow(to, y);
    for (size_t x = 0; x < kept.index.size(); ++x) entries[x] = static_cast<uint16_t>(kept.index[x]);
}

// Weights: the visible fraction of each output layer behind everything before it,
// from the rebuilt coverage (255 without) and transparency (0 without).
void rebuildWeightRow(ZTGBuffer &weights, const ZTGBuffer *coverage, const ZTGBuffer *transparency,
                      const RowSelection &kept, int32_t y) {
    const size_t size = size_t(weights.elementSize);
    const uint32_t total = kept.index.back();
    ZTGBufferRow &row = weights.layerRows[y];
    resizeRow(row, total, weights.elementSize);
    if (total == 0) return;
    if (size > 3) std::memset(row.elements, 0, size_t(total) * size);

    const uint8_t *coverageFront = coverage ? coverage->data + size_t(y) * coverage->bytesPerRow : nullptr;
    const uint8_t *coverageLayers = coverage && coverage->layerRows[y].count ? coverage->layerRows[y].elements : nullptr;
    const size_t coverageSize = coverage ? size_t(coverage->elementSize) : 0;
    const uint8_t *transparencyFront =
        transparency ? transparency->data + size_t(y) * transparency->bytesPerRow : nullptr;
    const uint8_t *transparencyLayers =
        transparency && transparency->layerRows[y].count ? transparency->layerRows[y].elements : nullptr;
    const size_t transparencySize = transparency ? size_t(transparency->elementSize) : 0;
    static constexpr uint8_t opaque[3] = {0, 0, 0};

    // Only pixels with a selected layer can have layers to weigh.
    for (size_t i = 0; i < kept.layeredCount; ++i) {
        const size_t x = kept.layered[i];
        if (kept.index[x] == kept.index[x + 1]) continue;
        const uint8_t c = coverageFront ? coverageFront[x * coverageSize] : 255;
        const uint8_t *t = transparencyFront ? transparencyFront + x * transparencySize : opaque;
        double A[3];
        for (int k = 0; k < 3; ++k) A[k] = gbufferUnit[255 - t[k]] * gbufferUnit[c];
        for (uint32_t q = kept.index[x]; q < kept.index[x + 1]; ++q) {
            const uint8_t lc = coverageLayers ? coverageLayers[q * coverageSize] : 255;
            const uint8_t *lt = transparencyLayers ? transparencyLayers + q * transparencySize : opaque;
            uint8_t *out = row.elements + size_t(q) * size;
            for (int k = 0; k < 3; ++k) {
                const double w = (1.0 - A[k]) * gbufferUnit[lc];
                const double scaled = w * 255.0 + 0.5;
                out[k] = scaled > 0.0 ? static_cast<uint8_t>(scaled < 255.0 ? scaled : 255.0) : 0;
                A[k] += gbufferUnit[255 - lt[k]] * w;
            }
        }
    }
}

}  // namespace

void extractSelected(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long outMask,
                     const ExtractSources &sources, const Selector &select, int32_t top, int32_t bottom) {
    bool rebuilt[ZTGBufferChannelCount] = {};
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        rebuilt[c] = (outMask & (1ul << c)) && from.channels[c] && to.channels[c] &&
                     sameSize(*from.channels[c], *to.channels[c]);
    // The weights are written as three bytes.
    if (rebuilt[GBC_Weight] && to.channels[GBC_Weight]->elementSize < 3) rebuilt[GBC_Weight] = false;
    const ZTGBuffer *coverage = rebuilt[GBC_Coverage] ? to.channels[GBC_Coverage] : nullptr;
    const ZTGBuffer *transparency = rebuilt[GBC_Transparency] ? to.channels[GBC_Transparency] : nullptr;

    std::vector<uint8_t> staged;
    std::vector<uint8_t> clearRows[GBC_Weight];
    for (int c = 0; c < GBC_Weight; ++c) {
        if (!rebuilt[c]) continue;
        const ZTGBuffer &channel = *to.channels[c];
        clearRows[c].resize(size_t(channel.bytesPerRow));
        fillElements(clearRows[c].data(), clearValue(c), size_t(channel.width), size_t(channel.elementSize));
    }
    uint64_t resultBytes = 0;
    size_t widest = 0;
    for (int c = 0; c < GBC_Weight; ++c)
        if (rebuilt[c]) {
            resultBytes += uint64_t(to.channels[c]->bytesPerRow) * uint64_t(bottom - top);
            widest = std::max(widest, size_t(to.channels[c]->bytesPerRow));
        }
    const bool stream = streamingPays(resultBytes);
    const StreamFence fence{stream};
    std::vector<uint8_t> rowBuffer(stream ? widest : 0);
    uint8_t *streamed = stream ? rowBuffer.data() : nullptr;

    // A band of rows at a time: every row's selection first, then each channel
    // over the whole band, so that its rows are read and written as one stream.
    // The selections read only the identifiers and the index, which are
    // rebuilt after them.
    std::vector<RowSelection> band(size_t(std::min<int32_t>(BandRows, std::max(bottom - top, 0))));
    for (int32_t first = top; first < bottom; first += BandRows) {
        const int32_t last = std::min(bottom, first + BandRows);
        for (int32_t y = first; y < last; ++y) selectRow(sources, select, y, band[size_t(y - first)]);
        for (int c = 0; c < GBC_Weight; ++c) {
            if (!rebuilt[c]) continue;
            const ZTGBuffer &source = *from.channels[c];
            for (int32_t y = first; y < last; ++y) {
                if (y + LayersAhead < last) fetchLayers(source, band[size_t(y + LayersAhead - first)], y + LayersAhead);
                rebuildChannelRow(source, *to.channels[c], clearRows[c], band[size_t(y - first)], y, staged, streamed);
            }
        }
        for (int32_t y = first; y < last; ++y) {
            RowSelection &kept = band[size_t(y - first)];
            // The index is written after the channels, as it may be the source's own.
            if (rebuilt[GBC_LayerIndex]) rebuildIndexRow(*to.channels[GBC_LayerIndex], kept, y);
            if (rebuilt[GBC_Weight]) rebuildWeightRow(*to.channels[GBC_Weight], coverage, transparency, kept, y);
        }
    }
}

}  // namespace zt::gbuf
