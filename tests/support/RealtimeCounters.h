#pragma once

#include <atomic>
#include <set>

// What a stretch of code does that the audio thread must not: heap allocations (malloc, calloc,
// realloc, and so operator new), mutex locks (std::mutex and juce::CriticalSection both
// lock through pthread_mutex_lock) and page faults (a first touch of memory that is not resident
// waits for the kernel).
//
// The counting entry points are replaced in RealtimeCounters.cpp, which only the test programs
// that use this header compile in; they count on the calling thread while it is marked.
namespace testsupport
{
    // Under AddressSanitizer the lock functions cannot be replaced (its start-up locks before
    // the replacement could find the C library's), so there locks are not counted.
   #if defined (__SANITIZE_ADDRESS__)
    constexpr bool countsLocks = false;
   #else
    constexpr bool countsLocks = true;
   #endif

    // The kernel counts each thread's minor page faults on Linux. A sanitizer's shadow memory
    // faults in as the instrumented code first checks an address, so there they are not counted.
   #if defined (__linux__) && ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
    constexpr bool countsPageFaults = true;
   #else
    constexpr bool countsPageFaults = false;
   #endif

    struct RealtimeCounts
    {
        int allocations = 0;
        int locks = 0;
        std::set<const void*> lockedMutexes;   // every mutex locked, by address
        long pageFaults = 0;                   // minor page faults, where countsPageFaults
    };

    // Marks the calling thread as the audio thread while it lives; counts() then holds what the
    // thread did so far. Locks of the mutex at `allowedLock` (the framework's synthesiser
    // lock) are not counted.
    class RealtimeCounter
    {
    public:
        explicit RealtimeCounter (const void* allowedLock = nullptr);
        ~RealtimeCounter();

        RealtimeCounts counts() const;

        RealtimeCounter (const RealtimeCounter&) = delete;
        RealtimeCounter& operator= (const RealtimeCounter&) = delete;

    private:
        long pageFaultsBefore = 0;
    };

    // Allocations made by a call on this thread.
    template <typename Function>
    int allocationsIn (Function&& function)
    {
        RealtimeCounter counter;
        function();
        return counter.counts().allocations;
    }
}
