// The G-buffers of layer extraction: each output channel keeps only the
// selected samples, a pixel whose front is not selected taking its first
// selected layer as its front; the layer index and the weights are rebuilt to
// match. Rows are done one at a time across all channels, each from its
// selection worked out before anything is written, so the output may be the
// source array itself.
#include <vector>

#include "gbuffer/layer_extract.h"

namespace zt::gbuf {
namespace {

// What a row's pixels keep: front and per-layer selection, and the rebuilt index.
struct RowSelection {
    std::vector<uint8_t> front;
    std::vector<uint8_t> layer;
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

    out.front.resize(size_t(width));
    out.index.resize(size_t(width) + 1);
    out.layer.assign(entries ? entries[width] : 0, 0);
    out.index[0] = 0;
    for (int32_t x = 0; x < width; ++x) {
        const bool frontKept = select(front + size_t(x) * size);
        uint32_t kept = 0;
        if (entries)
            for (uint32_t p = entries[x]; p < entries[x + 1]; ++p)
                if ((out.layer[p] = select(list.elements + size_t(p) * size))) ++kept;
        out.front[size_t(x)] = frontKept;
        // A first selected layer that moves to the front leaves the layers.
        out.index[size_t(x) + 1] = out.index[size_t(x)] + kept - (!frontKept && kept ? 1 : 0);
    }
}

// Channels 0-11: the selected front, or the first selected layer, or the clear value.
void rebuildChannelRow(const ZTGBuffer &from, ZTGBuffer &to, int channel, const uint16_t *entries,
                       const RowSelection &kept, int32_t y, std::vector<uint8_t> &front, std::vector<uint8_t> &layers) {
    const size_t size = size_t(from.elementSize);
    const uint8_t *sourceFront = from.data + size_t(y) * from.bytesPerRow;
    const ZTGBufferRow &sourceRow = from.layerRows[y];
    // A channel without layers in this row gives none, and its clear value
    // where a layer would move to the front.
    const uint8_t *sourceLayers = sourceRow.count ? sourceRow.elements : nullptr;
    const uint8_t *clear = clearValue(channel);

    front.resize(size_t(from.bytesPerRow));
    layers.clear();
    for (int32_t x = 0; x < from.width; ++x) {
        uint8_t *out = front.data() + size_t(x) * size;
        bool frontSet = kept.front[size_t(x)];
        if (frontSet) std::memcpy(out, sourceFront + size_t(x) * size, size);
        if (entries && !kept.layer.empty()) {
            for (uint32_t p = entries[x]; p < entries[x + 1]; ++p) {
                if (!kept.layer[p]) continue;
                const uint8_t *element = sourceLayers ? sourceLayers + size_t(p) * size : nullptr;
                if (!frontSet) {
                    std::memcpy(out, element ? element : clear, size);
                    frontSet = true;
                } else if (element) {
                    layers.insert(layers.end(), element, element + size);
                }
            }
        }
        if (!frontSet) std::memcpy(out, clear, size);
    }
    std::memcpy(to.data + size_t(y) * to.bytesPerRow, front.data(), front.size());
    ZTGBufferRow &targetRow = to.layerRows[y];
    resizeRow(targetRow, uint32_t(layers.size() / size), to.elementSize);
    if (!layers.empty()) std::memcpy(targetRow.elements, layers.data(), layers.size());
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

    RowSelection kept;
    std::vector<uint8_t> front, layers;
    for (int32_t y = top; y < bottom; ++y) {
        selectRow(sources, select, y, kept);
        const uint16_t *entries = sources.index ? indexRow(*sources.index, y) : nullptr;
        for (int c = 0; c < GBC_Weight; ++c)
            if (rebuilt[c]) rebuildChannelRow(*from.channels[c], *to.channels[c], c, entries, kept, y, front, layers);
        // The index after the channels that read it (it may be the source's own).
        if (rebuilt[GBC_LayerIndex]) rebuildIndexRow(*to.channels[GBC_LayerIndex], kept, y);
        if (rebuilt[GBC_Weight]) rebuildWeightRow(*to.channels[GBC_Weight], coverage, transparency, kept, y);
    }
}

}  // namespace zt::gbuf
