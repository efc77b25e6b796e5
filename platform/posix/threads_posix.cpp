// Threads on POSIX systems: pthreads with an explicit stack size, the
// processor count from the scheduler's affinity mask, and priority levels as
// per-thread niceness.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

namespace {

constexpr int kNicest = -20, kLeastNice = 19;

int niceFor(ThreadPriority level, int base) {
    int nice = base;
    switch (level) {
    case ThreadPriority::Idle: return kLeastNice;
    case ThreadPriority::Lowest: nice = base + 10; break;
    case ThreadPriority::BelowNormal: nice = base + 5; break;
    case ThreadPriority::Normal: nice = base; break;
    case ThreadPriority::AboveNormal: nice = base - 5; break;
    case ThreadPriority::Highest: nice = base - 10; break;
    case ThreadPriority::TimeCritical: nice = base - 20; break;
    }
    return std::clamp(nice, kNicest, kLeastNice);
}

}  // namespace

ThreadIdentity currentThreadIdentity() {
    ThreadIdentity thread;
    thread.id = long(syscall(SYS_gettid));
    thread.baseNice = threadNice(thread, 0);
    return thread;
}

bool setThreadPriority(const ThreadIdentity &thread, ThreadPriority level) {
    if (thread.id <= 0) return false;
    // On Linux a thread id names one thread here, so only that thread changes.
    return setpriority(PRIO_PROCESS, id_t(thread.id), niceFor(level, thread.baseNice)) == 0;
}

int threadNice(const ThreadIdentity &thread, int fallback) {
    if (thread.id <= 0) return fallback;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(thread.id));
    return nice == -1 && errno != 0 ? fallback : nice;
}

}  // namespace zt::platform
