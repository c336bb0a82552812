#include "engine/WaveTables.h"

#include <atomic>

// Build state and instance count; the tables themselves come with the oscillator.
static std::atomic<int> WaveTablesGen { 0 };
static std::atomic<int> WaveTablesFlag { 0 };

void XR_BuildWaveTables()
{
    WaveTablesFlag.fetch_add (1);
    WaveTablesGen.store (2);
}

void XR_ReleaseWaveTables()
{
    if (WaveTablesFlag.fetch_sub (1) == 1)
        WaveTablesGen.store (0);
}
