// A shim for the system allocator, loaded with LD_PRELOAD by the allocation-
// failure tests: on the thread that armed it, the next N allocations succeed
// and the one after fails (once), as malloc does when memory runs out. The C++
// allocation functions are replaced too, so that they fail through it even
// where a sanitizer provides its own. Every call goes on to the next allocator
// in line (the C library's, or a sanitizer's).
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#define SHIM_API extern "C" __attribute__((visibility("default")))

// The allocator next in line, named directly: a sanitizer's entry points when
// one is loaded, else the C library's own. (dlsym cannot serve here: it may
// itself allocate, or be intercepted and not ready, while the program starts.)
extern "C" {
void *__interceptor_malloc(size_t) __attribute__((weak));
void *__interceptor_calloc(size_t, size_t) __attribute__((weak));
void *__interceptor_realloc(void *, size_t) __attribute__((weak));
void *__interceptor_aligned_alloc(size_t, size_t) __attribute__((weak));
int __interceptor_posix_memalign(void **, size_t, size_t) __attribute__((weak));
void __interceptor_free(void *) __attribute__((weak));
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

long countdown = -1;
pthread_t armedThread;

bool sanitized() { return __interceptor_malloc != nullptr; }

// True when this allocation is the one to fail.
bool failNow() {
    if (__atomic_load_n(&countdown, __ATOMIC_RELAXED) < 0 || !pthread_equal(pthread_self(), armedThread)) return 0;
    if (countdown-- != 0) return 0;
    errno = ENOMEM;
    return 1;
}

}  // namespace

SHIM_API void zt_shim_fail_after(long allocations) {
    armedThread = pthread_self();
    __atomic_store_n(&countdown, allocations, __ATOMIC_RELAXED);
}

SHIM_API int zt_shim_failure_pending() { return __atomic_load_n(&countdown, __ATOMIC_RELAXED) >= 0; }

SHIM_API void *malloc(size_t size) {
    if (failNow()) return nullptr;
    return sanitized() ? __interceptor_malloc(size) : __libc_malloc(size);
}

SHIM_API void *calloc(size_t count, size_t size) {
    if (failNow()) return nullptr;
    return sanitized() ? __interceptor_calloc(count, size) : __libc_calloc(count, size);
}

SHIM_API void *realloc(void *memory, size_t size) {
    if (failNow()) return nullptr;
    return sanitized() ? __interceptor_realloc(memory, size) : __libc_realloc(memory, size);
}

SHIM_API void *aligned_alloc(size_t alignment, size_t size) {
    if (failNow()) return nullptr;
    return sanitized() ? __interceptor_aligned_alloc(alignment, size) : __libc_memalign(alignment, size);
}

SHIM_API int posix_memalign(void **memory, size_t alignment, size_t size) {
    if (failNow()) return ENOMEM;
    if (sanitized()) return __interceptor_posix_memalign(memory, alignment, size);
    if (alignment < sizeof(void *) || (alignment & (alignment - 1))) return EINVAL;
    *memory = __libc_memalign(alignment, size);
    return *memory ? 0 : ENOMEM;
}

SHIM_API void free(void *memory) {
    if (sanitized())
        __interceptor_free(memory);
    else
        __libc_free(memory);
}

// The C++ allocation functions, over the ones above.
namespace {

void *allocateOrThrow(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    void *memory = nullptr;
    if (alignment <= 16) {
        memory = malloc(size);
    } else if (posix_memalign(&memory, alignment, size) != 0) {
        memory = nullptr;
    }
    if (!memory) throw std::bad_alloc();
    return memory;
}

void *allocateOrNull(size_t size, size_t alignment) noexcept {
    try {
        return allocateOrThrow(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

}  // namespace

__attribute__((visibility("default"))) void *operator new(size_t size) { return allocateOrThrow(size, 0); }
__attribute__((visibility("default"))) void *operator new[](size_t size) { return allocateOrThrow(size, 0); }
__attribute__((visibility("default"))) void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, 0);
}
__attribute__((visibility("default"))) void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, 0);
}
__attribute__((visibility("default"))) void *operator new(size_t size, std::align_val_t a) {
    return allocateOrThrow(size, size_t(a));
}
__attribute__((visibility("default"))) void *operator new[](size_t size, std::align_val_t a) {
    return allocateOrThrow(size, size_t(a));
}
__attribute__((visibility("default"))) void *operator new(size_t size, std::align_val_t a,
                                                          const std::nothrow_t &) noexcept {
    return allocateOrNull(size, size_t(a));
}
__attribute__((visibility("default"))) void *operator new[](size_t size, std::align_val_t a,
                                                            const std::nothrow_t &) noexcept {
    return allocateOrNull(size, size_t(a));
}
__attribute__((visibility("default"))) void operator delete(void *p) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete[](void *p) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete(void *p, size_t) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete[](void *p, size_t) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete(void *p, std::align_val_t) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete[](void *p, std::align_val_t) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete(void *p, size_t, std::align_val_t) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete[](void *p, size_t, std::align_val_t) noexcept {
    free(p);
}
__attribute__((visibility("default"))) void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
__attribute__((visibility("default"))) void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
