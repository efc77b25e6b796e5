// The colour image of layer extraction: per pixel, the selected samples are
// composited front to back in premultiplied form for red, green and blue
// separately, from coverage, transparency and colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gbuffer/layer_extract.h"

namespace zt::gbuf {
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

void compositeSelected(const ZTBitmap &source, ZTBitmap &destination, const ExtractSources &from,
                       const Selector &select, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The pixels with something selected, gathered without a branch per pixel;
    // the others are nothing but transparent black.
    std::vector<int32_t> candidates(size_t(std::max(right - left, 0)));
    std::vector<uint32_t> selectedBefore;
    std::vector<uint64_t> frontBits((candidates.size() + 63) / 64), layerBits(frontBits.size());
    for (int32_t y = top; y < bottom; ++y) {
        const RoleRow ids(from.ids, y), coverage(from.coverage, y), transparency(from.transparency, y),
            color(from.color, y), hdr(from.hdr, y);
        const uint16_t *index = from.index && ids.layers ? indexRow(*from.index, y) : nullptr;
        const uint8_t *sourceRow = source.pixels + source.firstRowOffset + size_t(y) * source.bytesPerRow;
        uint8_t *targetRow = destination.pixels + destination.firstRowOffset + size_t(y) * destination.bytesPerRow;

        // A pixel without a selected front or layer comes out as transparent
        // black however many layers it has.
        // Candidates from bits of whole registers: selected fronts, then, when
        // there are layers, the pixels with a selected one among those with layers.
        const size_t span = size_t(right - left), words = (span + 63) / 64;
        markFronts(ids.atFront(left), span, ids.size, select, nullptr, frontBits.data());
        if (index) {
            countSelected(ids.layers, index[right], ids.size, select, selectedBefore);
            const uint32_t *before = selectedBefore.data();
            markLayers(index + left, span, layerBits.data());
            for (size_t w = 0; w < words; ++w)
                for (uint64_t b = layerBits[w] & ~frontBits[w]; b; b &= b - 1) {
                    const size_t i = w * 64 + size_t(__builtin_ctzll(b));
                    const size_t x = size_t(left) + i;
                    frontBits[w] |= uint64_t(before[index[x + 1]] != before[index[x]]) << (i % 64);
                }
        }
        size_t n = 0;
        for (size_t w = 0; w < words; ++w)
            for (uint64_t b = frontBits[w]; b; b &= b - 1)
                candidates[n++] = left + int32_t(w * 64 + size_t(__builtin_ctzll(b)));
        // Each pixel reads only its own source pixel, so the gaps before it
        // may be cleared first even when the destination is the source; rows
        // apart are cleared in one go.
        const uintptr_t from = reinterpret_cast<uintptr_t>(sourceRow), to = reinterpret_cast<uintptr_t>(targetRow);
        const bool apart = to + size_t(right) * 4 <= from || from + size_t(right) * 4 <= to;
        if (apart) std::memset(targetRow + size_t(left) * 4, 0, size_t(right - left) * 4);
        int32_t cleared = apart ? right : left;
        for (size_t i = 0; i < n; ++i) {
            const int32_t x = candidates[i];
            if (!apart) {
                std::memset(targetRow + size_t(cleared) * 4, 0, size_t(x - cleared) * 4);
                cleared = x + 1;
            }
            const uint8_t *sourcePixel = sourceRow + size_t(x) * 4;
            uint8_t *out = targetRow + size_t(x) * 4;
            const bool frontSelected = select(ids.atFront(x));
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
        if (cleared < right) std::memset(targetRow + size_t(cleared) * 4, 0, size_t(right - cleared) * 4);
    }
}

}  // namespace zt::gbuf
