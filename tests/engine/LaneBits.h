#pragma once

#include <cmath>
#include <cstring>

namespace lanetest
{
    // The same bits, or both NaN (whose payloads the lanes need not keep).
    inline bool sameValue (float a, float b)
    {
        return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof a) == 0;
    }
}
