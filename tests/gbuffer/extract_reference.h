// The extraction as first written, one pixel and element at a time: the
// reference the vector paths of the library must equal byte for byte.
#ifndef ZT_TESTS_GBUFFER_EXTRACT_REFERENCE_H
#define ZT_TESTS_GBUFFER_EXTRACT_REFERENCE_H

#include <cstring>
#include <vector>

#include "gbuffer/element_ops.h"
#include "gbuffer/layer_extract.h"

namespace gbtest::reference {

using namespace zt::gbuf;

namespace {

// A pixel is finished once all three opacities exceed this (254.5 / 255).
constexpr double OpaqueEnough = 0.9980392156862745;
// The opacity a pixel starts with when its front is not selected: keeps the final division defined.
constexpr double StartOpacity = 1e-7;

// One role channel's row: the front elements and the layer list (null when
// the channel is absent or carries no layers in this row).
struct RoleRow {
    const uint8_t *front = nullptr;
    const uint8_t *layers = nullptr;
    size_t size = 0;

    RoleRow(const ZTGBuffer *channel, int32_t y) {
        if (!channel) return;
        size = size_t(channel->elementSize);
        front = channel->data + size_t(y) * channel->bytesPerRow;
        const ZTGBufferRow &row = channel->layerRows[y];
        if (row.count) layers = row.elements;
    }
    const uint8_t *atFront(int32_t x) const { return front ? front + size_t(x) * size : nullptr; }
    const uint8_t *atLayer(uint32_t p) const { return layers ? layers + size_t(p) * size : nullptr; }
};

// One sample's elements in the role channels; null where a channel is absent.
struct Sample {
    const uint8_t *coverage, *transparency, *color, *hdr;
};

// The sample's opacity and colour for red, green and blue.
inline void evaluate(const Sample &s, const uint8_t *sourcePixel, double alpha[3], double colour[3]) {
    const double a = s.coverage ? gbufferUnit[s.coverage[0]] : 1.0;
    for (int c = 0; c < 3; ++c) {
        alpha[c] = s.transparency ? (1.0 - gbufferUnit[s.transparency[c]]) * a : a;
        if (s.hdr)
            colour[c] = s.hdr[c] * hdrExponent[s.hdr[3]];
        else if (s.color)
            colour[c] = s.color[c];
        else
            colour[c] = sourcePixel[1 + c];  // bytes 1-3 of an alpha, red, green, blue pixel
    }
}

// Rounded and clamped to a byte; also safe for values far outside the int range.
inline uint8_t toByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

inline void compositeSelected(const ZTBitmap &source, ZTBitmap &destination, const ExtractSources &from,
                       const Selector &select, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
        const RoleRow ids(from.ids, y), coverage(from.coverage, y), transparency(from.transparency, y),
            color(from.color, y), hdr(from.hdr, y);
        const uint16_t *index = from.index && ids.layers ? indexRow(*from.index, y) : nullptr;
        const uint8_t *sourceRow = source.pixels + source.firstRowOffset + size_t(y) * source.bytesPerRow;
        uint8_t *targetRow = destination.pixels + destination.firstRowOffset + size_t(y) * destination.bytesPerRow;

        for (int32_t x = left; x < right; ++x) {
            const uint8_t *sourcePixel = sourceRow + size_t(x) * 4;
            uint8_t *out = targetRow + size_t(x) * 4;
            const bool frontSelected = select(ids.atFront(x));
            if (!frontSelected && (!index || index[x] == index[x + 1])) {
                std::memset(out, 0, 4);  // nothing selected: what the compositing below gives
                continue;
            }
            double C[3], A[3], alpha[3], colour[3];
            if (frontSelected) {
                evaluate({coverage.atFront(x), transparency.atFront(x), color.atFront(x), hdr.atFront(x)},
                         sourcePixel, alpha, colour);
                for (int c = 0; c < 3; ++c) {
                    C[c] = colour[c] * alpha[c];
                    A[c] = alpha[c];
                }
            } else {
                for (int c = 0; c < 3; ++c) {
                    C[c] = 0.0;
                    A[c] = StartOpacity;
                }
            }

            if (index) {
                for (uint32_t p = index[x]; p < index[x + 1]; ++p) {
                    if (A[0] > OpaqueEnough && A[1] > OpaqueEnough && A[2] > OpaqueEnough) break;
                    if (!select(ids.atLayer(p))) continue;
                    evaluate({coverage.atLayer(p), transparency.atLayer(p), color.atLayer(p), hdr.atLayer(p)},
                             sourcePixel, alpha, colour);
                    // Behind what is already there.
                    for (int c = 0; c < 3; ++c) {
                        C[c] += colour[c] * alpha[c] * (1.0 - A[c]);
                        A[c] += alpha[c] * (1.0 - A[c]);
                    }
                }
            }

            out[0] = toByte((A[0] + A[1] + A[2]) * 85.0 + 0.5);  // mean opacity; 85 = 255 / 3
            for (int c = 0; c < 3; ++c) out[1 + c] = A[c] == 0.0 ? 0 : toByte(C[c] / A[c] + 0.5);
        }
    }
}


namespace {

// What a row keeps, worked out once for every channel: the selection of each
// layer, the pixels whose front is replaced by the clear value (as runs) or by
// a layer, the layer positions appended to the output list in order, and the
// rebuilt index.
struct RowSelection {
    struct Run {
        uint32_t x, count;
    };
    struct Move {
        uint32_t x, position;
    };
    std::vector<uint8_t> layer;
    std::vector<Run> kept;  // fronts that stay
    std::vector<Run> cleared;
    std::vector<Move> moved;
    std::vector<uint32_t> appended;
    std::vector<uint32_t> index;  // width + 1 entries
};

void selectRow(const ExtractSources &from, const Selector &select, int32_t y, RowSelection &out) {
    const ZTGBuffer &ids = *from.ids;
    const int32_t width = ids.width;
    const size_t size = size_t(ids.elementSize);
    const uint8_t *front = ids.data + size_t(y) * ids.bytesPerRow;
    const ZTGBufferRow &list = ids.layerRows[y];
    // Without identifiers for its layers a row keeps none of them.
    const uint16_t *entries = from.index && list.count ? indexRow(*from.index, y) : nullptr;

    out.index.resize(size_t(width) + 1);
    out.layer.assign(entries ? entries[width] : 0, 0);
    out.kept.clear();
    out.cleared.clear();
    out.moved.clear();
    out.appended.clear();
    out.index[0] = 0;
    auto extend = [](std::vector<RowSelection::Run> &runs, uint32_t x) {
        if (!runs.empty() && runs.back().x + runs.back().count == x)
            ++runs.back().count;
        else
            runs.push_back({x, 1});
    };
    for (int32_t x = 0; x < width; ++x) {
        bool frontSet = select(front + size_t(x) * size);
        if (frontSet) extend(out.kept, uint32_t(x));
        const size_t before = out.appended.size();
        if (entries) {
            for (uint32_t p = entries[x]; p < entries[x + 1]; ++p) {
                if (!(out.layer[p] = select(list.elements + size_t(p) * size))) continue;
                if (frontSet) {
                    out.appended.push_back(p);
                } else {
                    out.moved.push_back({uint32_t(x), p});  // the first selected layer moves to the front
                    frontSet = true;
                }
            }
        }
        if (!frontSet) extend(out.cleared, uint32_t(x));
        out.index[size_t(x) + 1] = out.index[size_t(x)] + uint32_t(out.appended.size() - before);
    }
}

// Channels 0-11 from the row's selection. Size is the element size, fixed for
// each instance so that elements move as whole values. Replacements come from
// layer lists and clear values only, never from other fronts, so the plane can
// be rebuilt where it lies when the output is the source itself.
template <size_t Size>
void rebuildChannelRowOf(const ZTGBuffer &from, ZTGBuffer &to, const std::vector<uint8_t> &clearRow,
                         const RowSelection &kept, int32_t y, std::vector<uint8_t> &staged) {
    const uint8_t *sourceFront = from.data + size_t(y) * from.bytesPerRow;
    uint8_t *front = to.data + size_t(y) * to.bytesPerRow;
    const ZTGBufferRow &sourceRow = from.layerRows[y];
    // A channel without layers in this row gives none, and its clear value
    // where a layer would move to the front.
    const uint8_t *sourceLayers = sourceRow.count ? sourceRow.elements : nullptr;
    const uint8_t *clear = clearRow.data();

    // Whichever of kept fronts and cleared pixels is rarer is copied over the other
    // (cleared first only when the plane is not also the source).
    uint32_t keptCount = 0;
    for (const RowSelection::Run &run : kept.kept) keptCount += run.count;
    if (front != sourceFront && keptCount < uint32_t(from.width) / 2) {
        std::memcpy(front, clear, size_t(from.bytesPerRow));
        for (const RowSelection::Run &run : kept.kept)
            std::memcpy(front + size_t(run.x) * Size, sourceFront + size_t(run.x) * Size, size_t(run.count) * Size);
    } else {
        if (front != sourceFront) std::memcpy(front, sourceFront, size_t(from.bytesPerRow));
        for (const RowSelection::Run &run : kept.cleared)
            std::memcpy(front + size_t(run.x) * Size, clear, size_t(run.count) * Size);
    }
    for (const RowSelection::Move &move : kept.moved)
        std::memcpy(front + size_t(move.x) * Size, sourceLayers ? sourceLayers + size_t(move.position) * Size : clear,
                    Size);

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
                       const RowSelection &kept, int32_t y, std::vector<uint8_t> &staged) {
    switch (from.elementSize) {  // 1 to 8, checked with the header
    case 1: rebuildChannelRowOf<1>(from, to, clearRow, kept, y, staged); break;
    case 2: rebuildChannelRowOf<2>(from, to, clearRow, kept, y, staged); break;
    case 3: rebuildChannelRowOf<3>(from, to, clearRow, kept, y, staged); break;
    case 4: rebuildChannelRowOf<4>(from, to, clearRow, kept, y, staged); break;
    case 5: rebuildChannelRowOf<5>(from, to, clearRow, kept, y, staged); break;
    case 6: rebuildChannelRowOf<6>(from, to, clearRow, kept, y, staged); break;
    case 7: rebuildChannelRowOf<7>(from, to, clearRow, kept, y, staged); break;
    default: rebuildChannelRowOf<8>(from, to, clearRow, kept, y, staged); break;
    }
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

    for (size_t x = 0; x + 1 < kept.index.size(); ++x) {
        if (kept.index[x] == kept.index[x + 1]) continue;  // no layers to weigh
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

inline void extractSelected(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long outMask,
                     const ExtractSources &sources, const Selector &select, int32_t top, int32_t bottom) {
    bool rebuilt[ZTGBufferChannelCount] = {};
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        rebuilt[c] = (outMask & (1ul << c)) && from.channels[c] && to.channels[c] &&
                     sameSize(*from.channels[c], *to.channels[c]);
    // The weights are written as three bytes.
    if (rebuilt[GBC_Weight] && to.channels[GBC_Weight]->elementSize < 3) rebuilt[GBC_Weight] = false;
    const ZTGBuffer *coverage = rebuilt[GBC_Coverage] ? to.channels[GBC_Coverage] : nullptr;
    const ZTGBuffer *transparency = rebuilt[GBC_Transparency] ? to.channels[GBC_Transparency] : nullptr;

    RowSelection kept;
    std::vector<uint8_t> staged;
    std::vector<uint8_t> clearRows[GBC_Weight];
    for (int c = 0; c < GBC_Weight; ++c) {
        if (!rebuilt[c]) continue;
        const ZTGBuffer &channel = *to.channels[c];
        clearRows[c].resize(size_t(channel.bytesPerRow));
        fillElements(clearRows[c].data(), clearValue(c), size_t(channel.width), size_t(channel.elementSize));
    }
    for (int32_t y = top; y < bottom; ++y) {
        selectRow(sources, select, y, kept);
        for (int c = 0; c < GBC_Weight; ++c)
            if (rebuilt[c]) rebuildChannelRow(*from.channels[c], *to.channels[c], clearRows[c], kept, y, staged);
        // The index is written after the channels, as it may be the source's own.
        if (rebuilt[GBC_LayerIndex]) rebuildIndexRow(*to.channels[GBC_LayerIndex], kept, y);
        if (rebuilt[GBC_Weight]) rebuildWeightRow(*to.channels[GBC_Weight], coverage, transparency, kept, y);
    }
}


}  // namespace gbtest::reference

#endif
