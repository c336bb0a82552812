#pragma once

#include <atomic>
#include <cstdint>

// Counts every write to any mirror field of the process. A reader that saw the same count before
// and after reading its fields knows none of them has changed since: the idle voices skip their
// block-start reading on that. Release and acquire order the count after the field it follows.
inline std::atomic<std::uint32_t> mirrorWrites { 0 };

// One field of the value mirror: written whole by a parameter listener on whatever thread
// changed the parameter, read whole by the audio thread. Relaxed ordering is enough because
// each field stands alone; no order between fields is promised.
//
// Engine code reads a field like a plain value:
//     const float level = params->osc1Level;          // implicit conversion
//     if (params->lfo1Target.get() == LfoEnums::volume) ...
template <typename T>
class MirrorValue
{
public:
    MirrorValue() noexcept = default;
    MirrorValue (const MirrorValue&) = delete;
    MirrorValue& operator= (const MirrorValue&) = delete;

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return get(); }

    void set (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        mirrorWrites.fetch_add (1, std::memory_order_release);
    }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never wait on a mirror field");
    static_assert (sizeof (T) == 4 || sizeof (T) == 1, "mirror fields are 32-bit values or one-byte booleans");

    std::atomic<T> value { T {} };
};
