#pragma once

// The arithmetic of one melt-generator step, written once for every width it runs at: one
// generator (LFO::stepMelt, in float and double) and four at a time in the melt bank's lanes
// (MeltBankKernelBody.h, built for SSE2, SSE4.1 and AVX2). A width is a type with the types
// Floats and Doubles and three operations: widen (Floats to Doubles), throughFloat (Doubles
// rounded to float and widened back, as a cast to float and back does) and fractionTowardZero
// (x less its whole part toward zero, as x - std::trunc (x) gives it). So every lane gives the
// scalar step's bits.
//
// Only templates on the width, so that each instantiation is compiled in the unit that names its
// width: the kernels' widths have internal linkage, and no code built for a wider instruction set
// can stand in for baseline code at link time (see FilterLanesKernel.h).
namespace MeltArithmetic
{
    // The leaky sum toward the target.
    template <typename W>
    inline typename W::Floats smoothed (const W&, typename W::Floats value, typename W::Floats target,
                                        typename W::Floats smoothing) noexcept
    {
        return smoothing * (target + value);
    }

    // The step's wander, which sets both its amplitude and its speed.
    template <typename W>
    inline typename W::Floats wander (const W&, typename W::Floats smoothedValue, typename W::Floats wanderScale) noexcept
    {
        return wanderScale * smoothedValue - 1.0f;
    }

    // How far the phase moves: the increment times the speed the wander sets (rounded to float).
    // It depends on no phase, so the lanes work it out off the chain of phases.
    template <typename W>
    inline typename W::Doubles distance (W& width, typename W::Doubles increment, typename W::Floats wander,
                                         typename W::Doubles chaos) noexcept
    {
        const typename W::Doubles speed = width.throughFloat (chaos * width.widen (wander) + 1.0);
        return increment * speed;
    }

    // The phase on by its distance, less its whole part toward zero (a negative speed runs the
    // phase backwards).
    template <typename W>
    inline typename W::Doubles advanced (W& width, typename W::Doubles phase, typename W::Doubles increment,
                                         typename W::Floats wander, typename W::Doubles chaos) noexcept
    {
        return width.fractionTowardZero (phase + distance (width, increment, wander, chaos));
    }
}
