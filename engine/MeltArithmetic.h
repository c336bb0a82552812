#pragma once

// The arithmetic of one melt-generator step, written once for every width it runs at: one
// generator (LFO::stepMelt, in float and double) and four at a time in the melt bank's lanes
// (MeltBankKernelBody.h, built for SSE2, SSE4.1 and AVX2). A width W names its types, Floats and
// Doubles, and three conversions: widen (Floats to Doubles), narrow (back, rounding as a float
// cast does) and truncated (toward zero, as std::trunc). So every lane gives the scalar step's bits.
//
// Only templates on W, so that each instantiation is compiled in the unit that names its width:
// the kernels' widths have internal linkage, and no code built for a wider instruction set can
// stand in for baseline code at link time (see FilterLanesKernel.h).
namespace MeltArithmetic
{
    // The leaky sum toward the target.
    template <typename W>
    inline typename W::Floats smoothed (typename W::Floats value, typename W::Floats target,
                                        typename W::Floats smoothing) noexcept
    {
        return smoothing * (target + value);
    }

    // The step's wander, which sets both its amplitude and its speed.
    template <typename W>
    inline typename W::Floats wander (typename W::Floats smoothedValue, typename W::Floats wanderScale) noexcept
    {
        return wanderScale * smoothedValue - 1.0f;
    }

    // The speed from the wander (rounded to float), then the phase on by it, less its whole part
    // toward zero (a negative speed runs the phase backwards).
    template <typename W>
    inline typename W::Doubles advanced (typename W::Doubles phase, typename W::Doubles increment,
                                         typename W::Floats wander, typename W::Doubles chaos) noexcept
    {
        const typename W::Doubles speed = W::widen (W::narrow (chaos * W::widen (wander) + 1.0));
        const typename W::Doubles x = phase + increment * speed;
        return x - W::truncated (x);
    }
}
