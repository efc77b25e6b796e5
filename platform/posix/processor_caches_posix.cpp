#include "platform/processor_caches.h"

#include <unistd.h>

#include <cstdio>

namespace zt::platform {

namespace {

// A size as sysfs writes it: "32768K", "1M" or plain bytes; 0 when unreadable.
uint64_t sysfsCacheBytes(const char *path) {
    std::FILE *file = std::fopen(path, "r");
    if (!file) return 0;
    unsigned long long value = 0;
    char unit = 0;
    const int read = std::fscanf(file, "%llu%c", &value, &unit);
    std::fclose(file);
    if (read < 1) return 0;
    if (unit == 'K') return uint64_t(value) << 10;
    if (unit == 'M') return uint64_t(value) << 20;
    if (unit == 'G') return uint64_t(value) << 30;
    return uint64_t(value);
}

}  // namespace

uint64_t lastLevelCacheBytes() {
    // sysfs describes the cache one core sees; sysconf may report the whole
    // package's (a processor with many core groups then seems to hold hundreds of MiB).
    static const char *const described[] = {"/sys/devices/system/cpu/cpu0/cache/index3/size",
                                            "/sys/devices/system/cpu/cpu0/cache/index2/size"};
    for (const char *path : described)
        if (const uint64_t bytes = sysfsCacheBytes(path)) return bytes;
    long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (size <= 0) size = sysconf(_SC_LEVEL2_CACHE_SIZE);
    return size > 0 ? uint64_t(size) : uint64_t(8) << 20;
}

}  // namespace zt::platform
