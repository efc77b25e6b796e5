// A running library for imaging tests, with the light colour scheme
// (style pen 1 = 0xB3B3B3) and helpers to fill bitmaps with random bytes.
#ifndef ZT_TESTS_IMAGING_FIXTURE_H
#define ZT_TESTS_IMAGING_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "zt_imaging.h"

class ImagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        TagItem tags[] = {{ZTI_LightColours, 1}, {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
    }
    void TearDown() override { CleanUpZT(); }
};

// Random bytes with extra weight on 0x00 and 0xFF, where blending rules differ.
inline void fillRandom(uint8_t *p, size_t n, std::mt19937 &rng) {
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = 0; i < n; ++i) {
        int k = pick(rng);
        p[i] = uint8_t(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
    }
}

template <class B>
void fillRandom(B *b, std::mt19937 &rng) {
    fillRandom(b->pixels, b->byteSize, rng);
}

template <class B>
std::vector<uint8_t> bytesOf(const B *b) {
    return std::vector<uint8_t>(b->pixels, b->pixels + b->byteSize);
}

#endif
