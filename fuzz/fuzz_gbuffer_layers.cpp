// G-buffers as a format module may deliver them: any sizes, a layer index whose
// entries need not rise or fit the row lists, row lists of any length. Every
// operation must refuse or handle them without reading outside a block.
//
// Input: width, height, selected id, mode, then the index entries (2 bytes
// each), then for each channel and row a list length byte, then element bytes.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "gbuffer/gbuffer_resample.h"
#include "zt_gbuffer.h"

namespace {

// Builds a G-buffer frame from the input bytes and drives the copy, extract, scale, crop and clear
// operations over it. The layer index is made first, then the channels the input selects, each
// with its own row lists. A second array starts as a copy of the frame and then serves as output,
// and for some calls as input too. Both arrays are freed at the end of each run, while the
// environment stays for the whole process.
constexpr GBufferFormat formats[ZTGBufferChannelCount] = {
    GBF_Float, GBF_UInt8,  GBF_UInt16, GBF_Float2, GBF_UInt32, GBF_RGBE32, GBF_UInt8,
    GBF_RGB24, GBF_UInt16, GBF_RGB24,  GBF_RGB24,  GBF_UInt64, GBF_RGB24,  GBF_UInt16};

// Yields zeros once the input is used up, so a short input still builds a complete frame.
struct Reader {
    const uint8_t *at;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *at++;
    }
};

// An exception counts as a valid refusal. The output is freed after each pass, also when the pass
// threw halfway.
void internalPasses(const ZTGBufferArray &frame, long width, long height, const ZTRectT<long> &rect) {
    ZTGBufferArray out{};
    try {
        zt::gbuf::scaleArray(frame, out, GBM_All, width, height);
    } catch (const std::exception &) {
    }
    FreeGBufferArrayZT(&out);
    try {
        zt::gbuf::cropArray(frame, out, GBM_All, rect);
    } catch (const std::exception &) {
    }
    FreeGBufferArrayZT(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    if (!env) return 0;
    Reader in{data, size};
    const int width = in.byte() % 12, height = in.byte() % 6;
    const short id = short(in.byte() % 4);
    const int mode = in.byte() % 3;

    ZTGBufferArray frame{};
    frame.channels[GBC_LayerIndex] = AllocGBufferZT(width + 1, height, GBF_UInt16);
    ZTGBuffer *index = frame.channels[GBC_LayerIndex];
    // Each byte is 0 to 7, so a two-byte entry can reach 0x0707, or 1799, while a row list holds
    // at most 11 elements.
    for (uint32_t i = 0; i < index->dataSize; ++i) index->data[i] = in.byte() % 8;
    // Bit c selects channel c, low byte first: bytes 5 and 0 select channels 0 and 2.
    const unsigned long present = in.byte() | (unsigned long)(in.byte()) << 8;
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        if (!(present & (1ul << c))) continue;
        ZTGBuffer *b = frame.channels[c] = AllocGBufferZT(width, height, formats[c]);
        for (uint32_t i = 0; i < b->dataSize; ++i) b->data[i] = in.byte();
        for (int y = 0; y < height; ++y) {
            const uint32_t count = in.byte() % 12;
            b->layerRows[y].count = count;
            // An empty row has a null list.
            b->layerRows[y].elements = count ? static_cast<uint8_t *>(AllocMemoryZT(count * b->elementSize, 0)) : nullptr;
            for (uint32_t i = 0; i < count * uint32_t(b->elementSize); ++i) b->layerRows[y].elements[i] = in.byte();
        }
    }

    // The first two values may be negative, and the size may be zero or exceed the frame's 11 by 5
    // maximum.
    const ZTRectT<long> rect{long(int8_t(in.byte()) % 16), long(int8_t(in.byte()) % 8), long(in.byte() % 16),
                             long(in.byte() % 8)};
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0x55), result(pixels.size());
    ZTBitmap source{width, height, 32, width * 4, 4, pixels.data(), 0, uint32_t(pixels.size()), 0, nullptr, nullptr};
    ZTBitmap destination = source;
    destination.pixels = result.data();

    ZTGBufferArray out{};
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        if (frame.channels[c]) {
            // Starts with another size and format than most sources, so the copy has to cope with
            // the mismatch.
            out.channels[c] = AllocGBufferZT(1, 1, GBF_UInt8);
            CopyGBufferZT(frame.channels[c], out.channels[c]);
        }
    for (unsigned long kind : {(unsigned long)GBM_Id8, (unsigned long)GBM_Id16, (unsigned long)GBM_RenderId}) {
        ExtractGBufferLayerZT(&source, &destination, id, kind, frame, mode, rect, &out, GBM_All);
        // Here the same array is input and output.
        ExtractGBufferLayerZT(&source, &destination, id, kind, out, mode, rect, &out, GBM_All);
    }
    internalPasses(frame, rect.width, rect.height, rect);
    for (int c = 0; c < GBC_LayerIndex; ++c)
        if (frame.channels[c]) ScaleGBufferZT(frame.channels[c], out.channels[c], index);
    ClearGBuffersZT(&frame, present);
    ClearGBuffersZT(&out, GBM_All);
    FreeGBufferArrayZT(&out);
    FreeGBufferArrayZT(&frame);
    return 0;
}
