#pragma once

#include "engine/oscillators/WaveTables.h"
#include "support/TestHelpers.h"

// The tables cost about 200 MB and a fraction of a second to build: tests that only read them
// share one build held for the rest of the program.
namespace wavetabletest
{
    inline bool& holding()
    {
        static bool held = false;
        return held;
    }

    inline void holdTables()
    {
        if (! holding())
            XR_BuildWaveTables();
        holding() = true;
    }

    // Lets go of every instance this program keeps, so a test can watch a fresh build.
    inline void dropAllHolds()
    {
        if (holding())
            XR_ReleaseWaveTables();
        holding() = false;
        testsupport::releaseSharedProcessor();
    }

    inline const float* tableRow (int slot, int row)
    {
        return Waveforms_WaveTables[slot] + row * waveTableRowStride;
    }
}
