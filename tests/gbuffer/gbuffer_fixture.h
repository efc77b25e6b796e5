// Shared helpers of the G-buffer tests: a running library, channels filled by
// hand or at random, layer indexes from per-pixel layer counts, hand-made
// bitmaps and channel comparison.
#ifndef ZT_TESTS_GBUFFER_FIXTURE_H
#define ZT_TESTS_GBUFFER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gbuffer/gbuffer_model.h"
#include "zt_gbuffer.h"

namespace gbtest {

// Starts the library for each test and checks at the end that every block the
// test's G-buffers took has come back (array_ is freed first).
class GBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        baseline_ = ZTEnv->allocCount - ZTEnv->freeCount;
    }
    void TearDown() override {
        FreeGBufferArrayZT(&array_);
        EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, baseline_) << "G-buffer memory not returned";
        CleanUpZT();
    }

    ZTGBufferArray array_{};

private:
    uint32_t baseline_ = 0;
};

// An array freed when it leaves scope.
struct OwnedArray {
    ZTGBufferArray a{};
    OwnedArray() = default;
    OwnedArray(const OwnedArray &) = delete;
    OwnedArray &operator=(const OwnedArray &) = delete;
    ~OwnedArray() { FreeGBufferArrayZT(&a); }
    ZTGBuffer *&operator[](int channel) { return a.channels[channel]; }
};

inline uint8_t *elementAt(const ZTGBuffer *b, int x, int y) {
    return b->data + size_t(y) * b->bytesPerRow + size_t(x) * b->elementSize;
}

template <class T>
T get(const ZTGBuffer *b, int x, int y) {
    T v;
    std::memcpy(&v, elementAt(b, x, y), sizeof v);
    return v;
}

template <class T>
void set(ZTGBuffer *b, int x, int y, T v) {
    std::memcpy(elementAt(b, x, y), &v, sizeof v);
}

inline void setBytes(ZTGBuffer *b, int x, int y, std::vector<uint8_t> bytes) {
    std::memcpy(elementAt(b, x, y), bytes.data(), bytes.size());
}

inline std::vector<uint8_t> bytesAt(const ZTGBuffer *b, int x, int y) {
    return {elementAt(b, x, y), elementAt(b, x, y) + b->elementSize};
}

// Row y's list from values of the element's own type.
template <class T>
void setLayers(ZTGBuffer *b, int y, const std::vector<T> &values) {
    zt::gbuf::resizeRow(b->layerRows[y], uint32_t(values.size()), b->elementSize);
    if (!values.empty()) std::memcpy(b->layerRows[y].elements, values.data(), values.size() * sizeof(T));
}

// Row y's list from raw elements of the channel's element size.
inline void setLayerBytes(ZTGBuffer *b, int y, const std::vector<std::vector<uint8_t>> &elements) {
    zt::gbuf::resizeRow(b->layerRows[y], uint32_t(elements.size()), b->elementSize);
    for (size_t i = 0; i < elements.size(); ++i)
        std::memcpy(b->layerRows[y].elements + i * b->elementSize, elements[i].data(), b->elementSize);
}

template <class T>
std::vector<T> layers(const ZTGBuffer *b, int y) {
    const ZTGBufferRow &row = b->layerRows[y];
    std::vector<T> out(row.count);
    if (row.count) std::memcpy(out.data(), row.elements, row.count * sizeof(T));
    return out;
}

inline std::vector<uint8_t> layerBytes(const ZTGBuffer *b, int y, uint32_t i) {
    const uint8_t *e = b->layerRows[y].elements + size_t(i) * b->elementSize;
    return {e, e + b->elementSize};
}

// A layer index for an image of `width` pixels from each row's per-pixel layer counts.
inline ZTGBuffer *makeIndex(int width, const std::vector<std::vector<int>> &counts) {
    ZTGBuffer *index = AllocGBufferZT(width + 1, long(counts.size()), GBF_UInt16);
    for (size_t y = 0; y < counts.size(); ++y) {
        uint16_t entry = 0;
        set<uint16_t>(index, 0, int(y), 0);
        for (int x = 0; x < width; ++x) {
            entry = uint16_t(entry + counts[y][size_t(x)]);
            set<uint16_t>(index, x + 1, int(y), entry);
        }
    }
    return index;
}

inline std::vector<uint16_t> indexEntries(const ZTGBuffer *index, int y) {
    std::vector<uint16_t> out(size_t(index->width));
    std::memcpy(out.data(), elementAt(index, 0, y), out.size() * 2);
    return out;
}

// A 32-bit bitmap record over the test's own pixel buffer.
struct HandBitmap {
    std::vector<uint8_t> pixels;
    ZTBitmap bitmap{};

    HandBitmap(int width, int height, uint8_t fill = 0) : pixels(size_t(width) * height * 4, fill) {
        bitmap.width = width;
        bitmap.height = height;
        bitmap.depth = 32;
        bitmap.bytesPerRow = width * 4;
        bitmap.bytesPerPixel = 4;
        bitmap.pixels = pixels.data();
        bitmap.byteSize = uint32_t(pixels.size());
    }
    // Alpha, red, green, blue.
    std::vector<uint8_t> at(int x, int y) const {
        const uint8_t *p = pixels.data() + (size_t(y) * bitmap.width + x) * 4;
        return {p, p + 4};
    }
    void put(int x, int y, std::vector<uint8_t> argb) {
        std::memcpy(pixels.data() + (size_t(y) * bitmap.width + x) * 4, argb.data(), 4);
    }
};

// The formats of each channel's role.
inline constexpr GBufferFormat roleFormats[ZTGBufferChannelCount] = {
    GBF_Float, GBF_UInt8,  GBF_UInt16, GBF_Float2, GBF_UInt32, GBF_RGBE32, GBF_UInt8,
    GBF_RGB24, GBF_UInt16, GBF_RGB24,  GBF_RGB24,  GBF_UInt64, GBF_RGB24,  GBF_UInt16};

// Fills an array's slots of `mask` with random planes and row lists that agree
// with a random layer index (a tenth of the pixels with two layers).
inline void randomArray(ZTGBufferArray &a, int width, int height, unsigned long mask, std::mt19937 &rng) {
    std::vector<std::vector<int>> counts(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width)));
    for (auto &row : counts)
        for (int &c : row) c = rng() % 10 == 0 ? 2 : 0;
    a.channels[GBC_LayerIndex] = makeIndex(width, counts);
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        if (!(mask & (1ul << c))) continue;
        ZTGBuffer *b = a.channels[c] = AllocGBufferZT(width, height, roleFormats[c]);
        for (uint32_t i = 0; i < b->dataSize; ++i) b->data[i] = uint8_t(rng());
        for (int y = 0; y < height; ++y) {
            uint32_t total = get<uint16_t>(a.channels[GBC_LayerIndex], width, y);
            zt::gbuf::resizeRow(b->layerRows[y], total, b->elementSize);
            for (uint32_t i = 0; i < total * uint32_t(b->elementSize); ++i) b->layerRows[y].elements[i] = uint8_t(rng());
        }
    }
}

// Header, plane and row lists alike.
inline void expectSameChannel(const ZTGBuffer *a, const ZTGBuffer *b) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_EQ(a->elementSize, b->elementSize);
    EXPECT_EQ(a->bytesPerRow, b->bytesPerRow);
    EXPECT_EQ(a->format, b->format);
    EXPECT_EQ(a->dataSize, b->dataSize);
    EXPECT_EQ(a->reserved, b->reserved);
    ASSERT_EQ(a->dataSize, b->dataSize);
    EXPECT_EQ(0, std::memcmp(a->data, b->data, a->dataSize));
    for (int y = 0; y < std::min(a->height, b->height); ++y) {
        ASSERT_EQ(a->layerRows[y].count, b->layerRows[y].count) << "row " << y;
        EXPECT_EQ(a->layerRows[y].elementSize, b->layerRows[y].elementSize);
        if (a->layerRows[y].count) {
            EXPECT_EQ(0, std::memcmp(a->layerRows[y].elements, b->layerRows[y].elements,
                                     a->layerRows[y].count * size_t(a->elementSize)))
                << "row " << y;
        }
    }
}

}  // namespace gbtest

#endif
