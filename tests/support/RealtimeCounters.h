#pragma once

#include <atomic>
#include <set>

// What a stretch of code does that the audio thread must not: heap allocations (malloc, calloc,
// realloc, and so operator new) and mutex locks (std::mutex and juce::CriticalSection both
// lock through pthread_mutex_lock).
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

    struct RealtimeCounts
    {
        int allocations = 0;
        int locks = 0;
        std::set<const void*> lockedMutexes;   // every mutex locked, by address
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
