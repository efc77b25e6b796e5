// Layer extraction, internal parts: which samples are selected and the two
// products (colour image and G-buffers).
#ifndef ZT_GBUFFER_LAYER_EXTRACT_H
#define ZT_GBUFFER_LAYER_EXTRACT_H

#include <cstring>
#include <vector>

#include "gbuffer/extract_tables.h"
#include "gbuffer/gbuffer_model.h"

namespace zt::gbuf {

// Chooses samples by identifier: (id AND mask) equal to the value (equal mode)
// or differing from it (any other mode).
struct Selector {
    int32_t idSize;  // element size of the identifier channel
    uint32_t mask;
    uint32_t value;
    bool equal;

    bool operator()(const uint8_t *element) const {
        uint32_t id;
        if (idSize == 1) {
            id = element[0];
        } else {
            uint16_t word;
            std::memcpy(&word, element, 2);
            id = word;
        }
        id &= mask;
        return equal ? id == value : id != value;
    }
};

// prefix[p] = how many of the first p of `count` identifiers (elements of
// `size` bytes) are selected, for p up to count: whether a pixel has a selected
// layer is then one comparison, without walking its layers.
inline void countSelected(const uint8_t *elements, uint32_t count, size_t size, const Selector &select,
                          std::vector<uint32_t> &prefix) {
    prefix.resize(size_t(count) + 1);
    uint32_t total = 0;
    prefix[0] = 0;
    for (uint32_t p = 0; p < count; ++p) {
        total += select(elements + size_t(p) * size);
        prefix[size_t(p) + 1] = total;
    }
}

// For the width fronts of `size` bytes: keep[x] = 0xFF where pixel x's front is
// selected, else 0 (keep may be null), and the same as bits, which the call
// clears first ((width + 63) / 64 words).
void markFronts(const uint8_t *front, size_t width, size_t size, const Selector &select, uint8_t *keep,
                uint64_t *bits);

// bits: a bit for each of the width pixels whose index entries x and x + 1 differ.
void markLayers(const uint16_t *entries, size_t width, uint64_t *bits);

// The source channels that take part, each null when absent. All have the
// identifier channel's size (the index that width + 1), checked beforehand.
struct ExtractSources {
    const ZTGBuffer *ids;
    const ZTGBuffer *coverage;
    const ZTGBuffer *transparency;
    const ZTGBuffer *color;
    const ZTGBuffer *hdr;
    const ZTGBuffer *index;
};

// Composites the selected samples of the pixels [left, right) x [top, bottom)
// (inside both 32-bit bitmaps and the channels) into destination.
void compositeSelected(const ZTBitmap &source, ZTBitmap &destination, const ExtractSources &from,
                       const Selector &select, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Rebuilds rows [top, bottom) of the outMask channels of `to` that `from` also has,
// with the selected samples only; channels 0-11, then the layer index, then the
// weights. `to` may be `from` itself.
void extractSelected(const ZTGBufferArray &from, ZTGBufferArray &to, unsigned long outMask,
                     const ExtractSources &sources, const Selector &select, int32_t top, int32_t bottom);

// True when `to` can take the rebuilt rows of `from`: same width, height and element size.
inline bool sameSize(const ZTGBuffer &from, const ZTGBuffer &to) {
    return from.width == to.width && from.height == to.height && from.elementSize == to.elementSize;
}

}  // namespace zt::gbuf

#endif
