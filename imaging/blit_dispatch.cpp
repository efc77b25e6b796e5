// Choosing the kernel level once for this processor.
#include <cstdlib>
#include <cstring>

#include "imaging/blit_kernels.h"
#include "platform/processor_features.h"

namespace zt::blit {
namespace {

// Builds the kernel tables on first use and picks one for this processor. A level starts as a copy
// of its own kernels and has its gaps filled from the level below, so SSE2 must be complete before
// AVX2 inherits from it. kernels() caches the pick, while kernelsFor() looks up a named level and
// ignores the environment cap.
struct Levels {
    Kernels sse2{};
    Kernels avx2{};
    bool haveSse2 = false;
    bool haveAvx2 = false;

    Levels() {
        const Kernels &scalar = scalarKernels();
        if (const Kernels *k = sse2Kernels()) {
            sse2 = *k;
            inheritKernels(sse2, scalar);
            haveSse2 = true;
        }
        if (const Kernels *k = avx2Kernels(); k && haveSse2 && cpuHasAvx2()) {
            avx2 = *k;
            inheritKernels(avx2, sse2);
            haveAvx2 = true;
        }
    }

    static bool cpuHasAvx2() { return zt::platform::processorFeatures().avx2; }
};

const Levels &levels() {
    static const Levels l;
    return l;
}

// ZT_BLIT_LEVEL=scalar|sse2 caps the level, for comparing paths outside the tests.
const Kernels &choose() {
    const Levels &l = levels();
    const char *cap = std::getenv("ZT_BLIT_LEVEL");
    // "sse2" rules out AVX2 alone and "scalar" rules out both; another value caps nothing.
    bool noAvx2 = cap && (std::strcmp(cap, "scalar") == 0 || std::strcmp(cap, "sse2") == 0);
    bool noSse2 = cap && std::strcmp(cap, "scalar") == 0;
    if (l.haveAvx2 && !noAvx2) return l.avx2;
    if (l.haveSse2 && !noSse2) return l.sse2;
    return scalarKernels();
}

}  // namespace

const Kernels *kernelsFor(Level level) {
    const Levels &l = levels();
    switch (level) {
    case Level::Scalar: return &scalarKernels();
    case Level::SSE2: return l.haveSse2 ? &l.sse2 : nullptr;
    case Level::AVX2: return l.haveAvx2 ? &l.avx2 : nullptr;
    }
    return nullptr;
}

const Kernels &kernels() {
    // The environment is read during the first call, so changing the variable later has no effect.
    static const Kernels &chosen = choose();
    return chosen;
}

}  // namespace zt::blit
