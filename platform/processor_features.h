// The instruction sets beyond the x86-64 baseline that the processor offers,
// asked once, for the kernels that choose their widest path at run time.
#ifndef ZT_PLATFORM_PROCESSOR_FEATURES_H
#define ZT_PLATFORM_PROCESSOR_FEATURES_H

namespace zt::platform {

struct ProcessorFeatures {
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vl = false;
    bool avx512vbmi = false;
};

inline const ProcessorFeatures &processorFeatures() {
    static const ProcessorFeatures features = [] {
        ProcessorFeatures f;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        f.ssse3 = __builtin_cpu_supports("ssse3");
        f.avx2 = __builtin_cpu_supports("avx2");
        f.avx512f = __builtin_cpu_supports("avx512f");
        f.avx512bw = __builtin_cpu_supports("avx512bw");
        f.avx512vl = __builtin_cpu_supports("avx512vl");
        f.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
#endif
        return f;
    }();
    return features;
}

}  // namespace zt::platform

#endif
