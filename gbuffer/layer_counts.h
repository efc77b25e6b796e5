// Rebuilding a row of the layer index from the entries of the chosen pixels:
// pixel i brings highs[i] - lows[i] layers (its entries k and k + 1 in the
// source index). One pass gives the rebuilt entries, a bit per pixel with
// layers and whether any entries decrease, with whole registers where the
// processor has 16-bit lanes of 512 bits.
#ifndef ZT_GBUFFER_LAYER_COUNTS_H
#define ZT_GBUFFER_LAYER_COUNTS_H

#include <cstddef>
#include <cstdint>

namespace zt::gbuf {

struct LayerCounts {
    uint64_t total;   // layers of all n pixels (meaningless when decreasing)
    bool decreasing;  // some highs[i] < lows[i]
};

// entries[i + 1] = entries[i] + highs[i] - lows[i] (16 bits, wrapping) for
// i < n, entries[0] = 0; bit i % 64 of layered[i / 64] set where highs[i] >
// lows[i] ((n + 63) / 64 words). `vector` false takes the plain loop (tests
// compare both).
LayerCounts countLayers(const uint16_t *lows, const uint16_t *highs, size_t n, uint16_t *entries, uint64_t *layered,
                        bool vector = true);

}  // namespace zt::gbuf

#endif
