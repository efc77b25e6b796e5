/* A shim for the system allocator, loaded with LD_PRELOAD by the allocation-
 * failure tests: on the thread that armed it, the next N allocations succeed
 * and the one after fails (once), as malloc does when memory runs out. C++
 * allocations fail through it too (operator new takes its memory from malloc).
 * Every call goes on to the next allocator in line (the C library's, or a
 * sanitizer's). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <string.h>

#define SHIM_API __attribute__((visibility("default")))

static void *(*nextMalloc)(size_t);
static void *(*nextCalloc)(size_t, size_t);
static void *(*nextRealloc)(void *, size_t);
static void *(*nextAlignedAlloc)(size_t, size_t);
static void (*nextFree)(void *);
static int (*nextPosixMemalign)(void **, size_t, size_t);

static long countdown = -1;
static pthread_t armedThread;
static __thread int resolving;

/* dlsym may itself ask for memory before calloc is known: it gets this. */
static char early[4096];
static size_t earlyUsed;

static void resolve(void) {
    if (nextMalloc || resolving) return;
    resolving = 1;
    nextCalloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    nextRealloc = (void *(*)(void *, size_t))dlsym(RTLD_NEXT, "realloc");
    nextAlignedAlloc = (void *(*)(size_t, size_t))dlsym(RTLD_NEXT, "aligned_alloc");
    nextPosixMemalign = (int (*)(void **, size_t, size_t))dlsym(RTLD_NEXT, "posix_memalign");
    nextFree = (void (*)(void *))dlsym(RTLD_NEXT, "free");
    nextMalloc = (void *(*)(size_t))dlsym(RTLD_NEXT, "malloc");
    resolving = 0;
}

/* True when this allocation is the one to fail. */
static int failNow(void) {
    if (__atomic_load_n(&countdown, __ATOMIC_RELAXED) < 0 || !pthread_equal(pthread_self(), armedThread)) return 0;
    if (countdown-- != 0) return 0;
    errno = ENOMEM;
    return 1;
}

SHIM_API void zt_shim_fail_after(long allocations) {
    resolve();
    armedThread = pthread_self();
    __atomic_store_n(&countdown, allocations, __ATOMIC_RELAXED);
}

SHIM_API int zt_shim_failure_pending(void) { return __atomic_load_n(&countdown, __ATOMIC_RELAXED) >= 0; }

SHIM_API void *malloc(size_t size) {
    resolve();
    if (failNow()) return NULL;
    return nextMalloc(size);
}

SHIM_API void *calloc(size_t count, size_t size) {
    resolve();
    if (!nextCalloc) {
        size_t bytes = (count * size + 15) & ~(size_t)15;
        if (earlyUsed + bytes > sizeof early) return NULL;
        void *p = early + earlyUsed;
        earlyUsed += bytes;
        return p;  /* zero already, and never given back */
    }
    if (failNow()) return NULL;
    return nextCalloc(count, size);
}

SHIM_API void *realloc(void *memory, size_t size) {
    resolve();
    if (failNow()) return NULL;
    return nextRealloc(memory, size);
}

SHIM_API void *aligned_alloc(size_t alignment, size_t size) {
    resolve();
    if (failNow()) return NULL;
    return nextAlignedAlloc(alignment, size);
}

SHIM_API int posix_memalign(void **memory, size_t alignment, size_t size) {
    resolve();
    if (failNow()) return ENOMEM;
    return nextPosixMemalign(memory, alignment, size);
}

SHIM_API void free(void *memory) {
    if ((char *)memory >= early && (char *)memory < early + sizeof early) return;
    resolve();
    if (nextFree) nextFree(memory);
}
