// Threads on POSIX systems: pthreads with an explicit stack size, and the
// processor count from the scheduler's affinity mask.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <new>

#include "platform/threads.h"

namespace zt::platform {

struct Thread {
    pthread_t handle;
    void (*entry)(void *);
    void *arg;
};

namespace {

void *threadMain(void *p) {
    auto *thread = static_cast<Thread *>(p);
    thread->entry(thread->arg);
    return nullptr;
}

// glibc carves the static TLS block (and the thread record) out of the stack
// it is given; with large TLS users, sanitizer runtimes among them, that can
// take most of a modest stack. glibc reports the minimum including that share
// through a private entry point; where it exists, the share is added on top so
// the routine keeps the whole requested size.
size_t staticTlsShare(const pthread_attr_t *attr) {
    using MinStack = size_t (*)(const pthread_attr_t *);
    static const auto minStack =
        reinterpret_cast<MinStack>(dlsym(RTLD_DEFAULT, "__pthread_get_minstack"));
    if (!minStack) return 0;
    size_t minimum = minStack(attr);
    return minimum > size_t(PTHREAD_STACK_MIN) ? minimum - size_t(PTHREAD_STACK_MIN) : 0;
}

size_t stackSizeFor(size_t requested, const pthread_attr_t *attr) {
    size_t minimum = PTHREAD_STACK_MIN;
    long page = sysconf(_SC_PAGESIZE);
    size_t pageSize = page > 0 ? size_t(page) : 4096;
    size_t size = (requested > minimum ? requested : minimum) + staticTlsShare(attr);
    return (size + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

Thread *startThread(void (*entry)(void *), void *arg, size_t stackBytes) {
    auto *thread = new (std::nothrow) Thread{};
    if (!thread) return nullptr;
    thread->entry = entry;
    thread->arg = arg;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete thread;
        return nullptr;
    }
    int rc = pthread_attr_setstacksize(&attr, stackSizeFor(stackBytes, &attr));
    if (rc == 0) rc = pthread_create(&thread->handle, &attr, threadMain, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void joinThread(Thread *thread) {
    if (!thread) return;
    pthread_join(thread->handle, nullptr);
    delete thread;
}

long processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? online : 1;
}

}  // namespace zt::platform
