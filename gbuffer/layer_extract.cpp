// Extracting one object from a rendered frame: choosing the identifier channel,
// checking the channels against one another, clipping the rectangle, then the
// colour image and the output G-buffers.
#include "gbuffer/layer_extract.h"

#include <algorithm>

namespace zt::gbuf {
namespace {

struct IdentifierKind {
    int channel;
    uint32_t mask;
};

bool identifierKind(unsigned long kind, IdentifierKind &out) {
    switch (kind) {
    case GBM_Id8: out = {GBC_Id8, 0xFF}; return true;
    case GBM_Id16: out = {GBC_Id16, 0xFFFF}; return true;
    case GBM_RenderId: out = {GBC_RenderId, 0xFFFF}; return true;
    default: return false;
    }
}

bool isColourBitmap(const ZTBitmap *b) { return b && b->depth == 32 && b->bytesPerPixel == 4 && b->pixels; }

// A present channel of the array that takes part: the identifier channel's
// size, and at least `minSize` bytes per element for its role.
const ZTGBuffer *participant(const ZTGBufferArray &array, int channel, const ZTGBuffer &ids, int32_t minSize) {
    const ZTGBuffer *b = array.channels[channel];
    if (!b) return nullptr;
    checkHeader(*b);
    if (b->width != ids.width || b->height != ids.height || b->elementSize < minSize)
        throw BrokenInvariant("G-buffer channels of one array disagree in size");
    return b;
}

// The row lists that the layer walks read must hold the positions the index
// gives: for the colour image, over [left, right) of rows [top, imageBottom)
// (roles; none when imageBottom is top), for the G-buffers over the whole width
// of rows [top, bottom) (copied; none when null). Each index row's order is
// checked once, over the widest span either reads. Checked before anything is written.
void checkLayerRows(const ExtractSources &s, const ZTGBuffer *const *roles, int roleCount, int32_t left,
                    int32_t right, int32_t imageBottom, const ZTGBuffer *const *copied, int copiedCount,
                    int32_t top, int32_t bottom) {
    if (!s.index) return;
    const int32_t width = s.ids->width;
    const int32_t last = copied ? bottom : imageBottom;
    for (int32_t y = top; y < last; ++y) {
        if (s.ids->layerRows[y].count == 0) continue;  // no identifiers: no layer is read
        const uint16_t *entries = indexRow(*s.index, y);
        if (copied)
            checkIndexSpan(entries, 0, width);
        else
            checkIndexSpan(entries, left, right);
        if (y < imageBottom) {
            const uint32_t end = entries[right];
            checkRowHolds(s.ids->layerRows[y], end);
            for (int i = 0; i < roleCount; ++i)
                if (roles[i]) checkRowHolds(roles[i]->layerRows[y], end);
        }
        if (copied) {
            const uint32_t end = entries[width];
            checkRowHolds(s.ids->layerRows[y], end);
            for (int i = 0; i < copiedCount; ++i)
                if (copied[i]) checkRowHolds(copied[i]->layerRows[y], end);
        }
    }
}

void extract(const ZTBitmap *source, ZTBitmap *destination, uint16_t value, const IdentifierKind &kind,
             const ZTGBufferArray &gbuffers, int mode, const ZTRectT<long> &rect, ZTGBufferArray *out,
             unsigned long outMask) {
    const ZTGBuffer &ids = *gbuffers.channels[kind.channel];
    checkHeader(ids);
    ExtractSources s{&ids,
                     participant(gbuffers, GBC_Coverage, ids, 1),
                     participant(gbuffers, GBC_Transparency, ids, 3),
                     participant(gbuffers, GBC_Color, ids, 3),
                     participant(gbuffers, GBC_ColorHDR, ids, 4),
                     gbuffers.channels[GBC_LayerIndex]};
    if (s.index) checkIndexShape(*s.index, ids.width, ids.height);
    if (rect.width <= 0 || rect.height <= 0) return;

    // Rows of the rectangle inside the channels.
    const int64_t top = std::clamp<int64_t>(rect.y, 0, ids.height);
    const int64_t bottom = std::clamp<int64_t>(int64_t(rect.y) + rect.height, top, ids.height);

    // The colour image: the rectangle inside the channels and both bitmaps.
    const bool image = isColourBitmap(source) && isColourBitmap(destination);
    int64_t left = 0, right = 0, imageBottom = top;
    if (image) {
        const int64_t width = std::min<int64_t>({ids.width, source->width, destination->width});
        left = std::clamp<int64_t>(rect.x, 0, width);
        right = std::clamp<int64_t>(int64_t(rect.x) + rect.width, left, width);
        imageBottom = std::clamp<int64_t>(std::min<int64_t>({bottom, source->height, destination->height}), top, bottom);
    }

    // The output G-buffers: every channel of the mask that both arrays have.
    const ZTGBuffer *copied[GBC_Weight] = {};
    if (out) {
        for (int c = 0; c < GBC_Weight; ++c)
            if (outMask & (1ul << c)) copied[c] = participant(gbuffers, c, ids, 1);
        if (outMask & GBM_Weight) participant(gbuffers, GBC_Weight, ids, 1);
    }
    const ZTGBuffer *roles[] = {s.coverage, s.transparency, s.color, s.hdr};
    checkLayerRows(s, roles, 4, int32_t(left), int32_t(right), int32_t(imageBottom), out ? copied : nullptr,
                   GBC_Weight, int32_t(top), int32_t(bottom));

    if (image)
        compositeSelected(*source, *destination, s, {ids.elementSize, kind.mask, value, mode == GBSEL_Equal},
                          int32_t(left), int32_t(top), int32_t(right), int32_t(imageBottom));
    if (out)
        extractSelected(gbuffers, *out, outMask, s,
                        {ids.elementSize, ids.elementSize == 1 ? 0xFFu : 0xFFFFu, value, mode == GBSEL_Equal},
                        int32_t(top), int32_t(bottom));
}

}  // namespace
}  // namespace zt::gbuf

int ExtractGBufferLayerZT(const ZTBitmap *source, ZTBitmap *destination, short id, unsigned long kind,
                          const ZTGBufferArray &gbuffers, int mode, const ZTRectT<long> &rect,
                          ZTGBufferArray *outGBuffers, unsigned long outMask) {
    zt::gbuf::IdentifierKind identifier;
    if (!zt::gbuf::identifierKind(kind, identifier)) return 0;
    if (!gbuffers.channels[identifier.channel]) {
        CopyBitmapZT(source, destination, 0, 0, -1, -1, 0, 0);  // the image unchanged
        return 0;
    }
    return zt::gbuf::guarded(0, [&] {
        zt::gbuf::extract(source, destination, static_cast<uint16_t>(id), identifier, gbuffers, mode, rect,
                          outGBuffers, outMask);
        return 1;
    });
}
