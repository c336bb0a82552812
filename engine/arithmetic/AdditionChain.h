#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// A chain of additions x = x + d, rounded to nearest as each addition is, taken many steps at
// once where that provably leaves the same bits. Inside one binade (the doubles of one exponent)
// x sits on a grid of one ulp u; while every sum stays inside it, each addition rounds the same
// way, to x plus d rounded to the grid (unless d falls exactly half way between two grid
// points, where the rounding follows the parity of x). So k additions move x by k times that
// rounded d, worked out exactly in whole ulps.
namespace AdditionChain
{
    // Takes as many of the next maxSteps additions as stay strictly inside x's binade (away
    // from both of its edges) in one go, and returns how many (x then holds what they leave).
    // Returns 0 with x unchanged where none can be taken that way: x zero, subnormal, infinite
    // or NaN, d subnormal, infinite or NaN, a half-way d, or the next sum reaching an edge; the caller then
    // adds one step itself.
    inline int advanceWithinBinade (double& x, double d, int maxSteps) noexcept
    {
        // A subnormal d is left to the caller: with denormals flushed it adds nothing.
        if (maxSteps <= 0 || ! std::isnormal (x) || ! (d == 0.0 || std::isnormal (d)))
            return 0;

        // x's biased exponent and its grid index in the binade, |x| / u, in [2^52, 2^53); the
        // bits give both without a library call. A binade so low that 1 / u overflows is left.
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto exponentField = (int) ((bits >> 52) & 0x7ff);
        if (exponentField < 52)
            return 0;
        constexpr std::int64_t lowest = std::int64_t (1) << 52, highest = (std::int64_t (1) << 53) - 1;
        const auto index = (std::int64_t) (bits & (std::uint64_t) (lowest - 1)) | lowest;

        // d in ulps (the scale 1 / u is a power of two, so the product is exact unless it falls
        // below the normal numbers, where d is far below half an ulp anyway); beyond 2^50 ulps a
        // single sum leaves the binade.
        const std::uint64_t scaleBits = (std::uint64_t) (2 * 1075 - 52 - exponentField) << 52;
        double scale;
        std::memcpy (&scale, &scaleBits, sizeof scale);
        const double ulps = std::fabs (d) * scale;
        if (! (ulps < 1125899906842624.0))
            return 0;
        const double whole = std::floor (ulps);
        const double part = ulps - whole; // exact: ulps is below 2^52
        if (part == 0.5)
            return 0;
        const auto move = (std::int64_t) whole + (part > 0.5 ? 1 : 0);

        // Away from zero when d has the sign of x, else toward it. Each sum then lies within half
        // an ulp of the index moved on, which must stay at least one ulp inside the binade.
        const bool away = std::signbit (d) == std::signbit (x);
        const std::int64_t room = away ? highest - index : index - (lowest + 1);
        if (room < 0)
            return 0;
        const std::int64_t steps = move == 0 ? maxSteps : room / move;
        const int taken = steps < maxSteps ? (int) steps : maxSteps;
        if (taken <= 0)
            return 0;

        const std::int64_t moved = away ? index + move * taken : index - move * taken;
        bits = (bits & ~(std::uint64_t) (lowest - 1)) | ((std::uint64_t) moved & (std::uint64_t) (lowest - 1));
        std::memcpy (&x, &bits, sizeof x);
        return taken;
    }
}
