// The allocation probe: malloc and its kin and pthread_mutex_lock replaced for the whole test
// program, counting while the calling thread is marked and otherwise passing straight on.
#include "tests/support/allocation_probe.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
thread_local bool marked = false;
std::atomic<std::size_t> allocations{0}, locks{0}, markedCalls{0};

using LockFunction = int (*)(pthread_mutex_t*);
std::atomic<LockFunction> realLock{nullptr};
LockFunction RealLock()
{
    LockFunction real = realLock.load(std::memory_order_acquire);
    if (!real) {
        real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        realLock.store(real, std::memory_order_release);
    }
    return real;
}
// Looked up at start-up, before any thread is marked.
[[maybe_unused]] const LockFunction lookedUp = RealLock();

void CountAllocation()
{
    if (marked)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(std::size_t n)
{
    CountAllocation();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size)
{
    CountAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n)
{
    CountAllocation();
    return __libc_realloc(p, n);
}
void free(void* p)
{
    if (p)
        CountAllocation();
    __libc_free(p);
}
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (marked)
        locks.fetch_add(1, std::memory_order_relaxed);
    return RealLock()(mutex);
}
}

void MarkThread(bool on)
{
    marked = on;
    if (on)
        markedCalls.fetch_add(1, std::memory_order_relaxed);
}

ProbeCounts ProbeCounted() { return {allocations.load(), locks.load(), markedCalls.load()}; }

void ResetProbe()
{
    allocations = 0;
    locks = 0;
    markedCalls = 0;
}
