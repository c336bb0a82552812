#include "support/RealtimeCounters.h"

#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>

#if defined (__SANITIZE_ADDRESS__)
 // AddressSanitizer owns malloc: a replacement would run before it starts. It reports every
 // allocation to a hook instead (declared here: the compiler ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
#else
// glibc's own allocator entry points, to which the replacements below forward.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
}
#endif

namespace
{
    thread_local bool marked = false;
    thread_local bool recording = false;   // guards against counting the counter's own set growth
    thread_local const void* allowed = nullptr;
    thread_local testsupport::RealtimeCounts* current = nullptr;

    void noteAllocation()
    {
        if (marked && ! recording)
            ++current->allocations;
    }

    [[maybe_unused]] void noteLock (const void* mutex)
    {
        if (! marked || recording || mutex == allowed)
            return;
        recording = true;
        ++current->locks;
        current->lockedMutexes.insert (mutex);
        recording = false;
    }

    thread_local testsupport::RealtimeCounts threadCounts;

    // The calling thread's minor page faults so far; 0 where the kernel does not count them.
    long threadPageFaults()
    {
       #if defined (__linux__)
        rusage usage {};
        if (getrusage (RUSAGE_THREAD, &usage) == 0)
            return usage.ru_minflt;
       #endif
        return 0;
    }

    // The C library's lock functions, found on first use (a lock may come before main).
    using LockFunction = int (*) (pthread_mutex_t*);
    [[maybe_unused]] LockFunction libraryFunction (const char* name)
    {
        return reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
    }
}

namespace testsupport
{
    RealtimeCounter::RealtimeCounter (const void* allowedLock)
    {
        threadCounts = {};
        current = &threadCounts;
        allowed = allowedLock;
        marked = true;
        pageFaultsBefore = threadPageFaults();
    }

    RealtimeCounter::~RealtimeCounter()
    {
        marked = false;
        allowed = nullptr;
    }

    RealtimeCounts RealtimeCounter::counts() const
    {
        recording = true;
        auto copy = threadCounts;
        recording = false;
        copy.pageFaults = threadPageFaults() - pageFaultsBefore;
        return copy;
    }
}

#if defined (__SANITIZE_ADDRESS__)
namespace
{
    void onAllocation (const volatile void*, size_t) { noteAllocation(); }
    void onRelease (const volatile void*) {}
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
}
#else
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        static const auto next = libraryFunction ("pthread_mutex_lock");
        noteLock (mutex);
        return next (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static const auto next = libraryFunction ("pthread_mutex_trylock");
        noteLock (mutex);
        return next (mutex);
    }
}
#endif
