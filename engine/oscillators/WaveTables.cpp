#include "engine/oscillators/WaveTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <thread>

#include "engine/oscillators/WaveTableRecipes.h"
#include "platform/Platform.h"

float* Waveforms_WaveTables[waveTableSlotCount] = {};
float Osc_SinTab[sineTableSize] = {};
float Master_Levels[waveTableRows] = {};
std::atomic<int> WaveTablesGen { 0 };
std::atomic<int> WaveTablesFlag { 0 };

namespace
{
    // Count and state change together under this lock, so a constructor can never count itself
    // in while the last instance is freeing the tables on another thread. A constructor that
    // arrives during a build waits here. Never taken on the audio thread.
    std::mutex tableLifecycleLock;

    constexpr int fadedHarmonics = 128;
    constexpr int firstFadedHarmonic = waveTableRows - fadedHarmonics + 1;  // 897

    void computeSineTable()
    {
        for (int i = 0; i < sineTableSize; ++i)
            Osc_SinTab[i] = (float) (0.5 * std::sin ((double) i / 2048.0 * 6.283185307));
    }

    // Row r is row r-1 plus harmonic r+1; each position keeps its running sum in double.
    void fillRows (float* table, const float* levels)
    {
        double sums[sineTableSize] = {};
        float harmonicSamples[sineTableSize];

        for (int r = 0; r < waveTableRows; ++r)
        {
            const int harmonic = r + 1;
            const float level = levels[r];

            // Harmonic 1 reads the closing entry at position 2048; the others wrap to entry 0.
            const int mask = harmonic == 1 ? ~0 : waveTableCycle - 1;
            for (int j = 0; j < sineTableSize; ++j)
                harmonicSamples[j] = level * Osc_SinTab[(harmonic * j) & mask];

            float* row = table + (size_t) r * waveTableRowStride;
            for (int j = 0; j < sineTableSize; ++j)
            {
                sums[j] += (double) harmonicSamples[j];
                row[j] = (float) sums[j];
            }
        }
    }

    // Tables start on a huge page, so that all but their last 16 kB can be huge pages: that
    // spares the first writes a fault per 4 kB, which cost more than the rows themselves.
    constexpr auto tableAlignment = (std::align_val_t) platform::hugePageBytes;
    constexpr auto tableBytes = sizeof (float) * (size_t) waveTableFloats;

    // An empty table for the slot; nullptr when the memory cannot be had.
    float* allocateTable (int slot)
    {
        auto* table = static_cast<float*> (::operator new[] (tableBytes, tableAlignment, std::nothrow));
        if (table != nullptr)
            platform::preferHugePages (table, tableBytes);
        Waveforms_WaveTables[slot] = table;
        return table;
    }

    // Runs job (i) once for every table i, on worker threads and the calling one, each taking
    // the next table from a shared counter; returns when every job is done and every worker has
    // ended. A worker that cannot be started leaves its share to the others. Threads start in
    // their creator's floating-point environment, so the workers give the caller's results.
    template <typename Job>
    void runForEveryTable (const Job& job)
    {
        constexpr int count = waveRecipeCount;
        std::atomic<int> next { 0 };
        const auto work = [&] {
            for (int i = next.fetch_add (1, std::memory_order_relaxed); i < count; i = next.fetch_add (1, std::memory_order_relaxed))
                job (i);
        };

        std::array<std::thread, count - 1> workers;   // the caller is one more
        const int workerCount = std::min (platform::usableCoreCount(), count) - 1;
        for (int w = 0; w < workerCount; ++w)
        {
            try
            {
                workers[(size_t) w] = std::thread (work);
            }
            catch (const std::exception&)
            {
                break;
            }
        }

        work();
        for (auto& worker : workers)
            if (worker.joinable())
                worker.join();
    }

    // The faded and scaled levels of every recipe, in build order. Touched only by the build,
    // under the lifecycle lock.
    float recipeLevels[waveRecipeCount][waveTableRows];

    void freeBuiltTables()
    {
        for (int slot = 1; slot < waveTableSlotCount; ++slot)
        {
            if (slot != pulseSlot)   // shares slot 1's table
                ::operator delete[] (Waveforms_WaveTables[slot], tableAlignment);
            Waveforms_WaveTables[slot] = nullptr;
        }
    }

    bool buildAllTables()
    {
        for (auto& slot : Waveforms_WaveTables)
            slot = nullptr;
        computeSineTable();
        Waveforms_WaveTables[sineSlot] = Osc_SinTab;

        // The levels go in order (two recipes start from what the one before left) and cost
        // little; the rows are most of the work, and the tables are independent of each other.
        float* tables[waveRecipeCount];
        for (int i = 0; i < waveRecipeCount; ++i)
        {
            fillRecipeLevels (waveRecipes[i]);
            fadeAndScaleMasterLevels();
            std::copy (std::begin (Master_Levels), std::end (Master_Levels), recipeLevels[i]);
            tables[i] = allocateTable (waveRecipes[i].slot);
            if (tables[i] == nullptr)
                return false;
        }
        Waveforms_WaveTables[pulseSlot] = Waveforms_WaveTables[1];

        runForEveryTable ([&] (int i) { fillRows (tables[i], recipeLevels[i]); });
        return true;
    }
}

void fadeAndScaleMasterLevels()
{
    for (int h = firstFadedHarmonic; h <= waveTableRows; ++h)
        Master_Levels[h - 1] *= 1.0f - (float) (h - firstFadedHarmonic) / (float) fadedHarmonics;

    double sum = 0.0;
    for (int h = 1; h <= waveTableRows; ++h)
        sum += (double) (std::fabs (Master_Levels[h - 1]) / (float) h);

    if (sum > 0.0)   // no recipe is silent; a silent one stays silent rather than NaN
    {
        const double scale = 1.0 / sum;
        for (auto& level : Master_Levels)
            level = (float) ((double) level * scale);
    }
}

bool XR_Create_WaveTable (int slot)
{
    if (slot <= sineSlot || slot >= waveTableSlotCount || slot == pulseSlot)
        return false;

    auto* table = allocateTable (slot);
    if (table == nullptr)
        return false;

    fadeAndScaleMasterLevels();
    fillRows (table, Master_Levels);
    return true;
}

void XR_BuildWaveTables()
{
    std::lock_guard<std::mutex> lock (tableLifecycleLock);

    const int othersAlive = WaveTablesFlag.fetch_add (1);

    // Ready; or an earlier build ran out of memory while instances that play the sine table
    // are still alive: the slots must not change under their render threads, so join them.
    if (WaveTablesGen.load (std::memory_order_acquire) != 0 || othersAlive > 0)
        return;

    WaveTablesGen.store (1);
    if (buildAllTables())
    {
        WaveTablesGen.store (2, std::memory_order_release);
        return;
    }

    // Out of memory: keep no partial set, play the sine table everywhere.
    freeBuiltTables();
    WaveTablesGen.store (0);
}

void XR_ReleaseWaveTables()
{
    std::lock_guard<std::mutex> lock (tableLifecycleLock);

    if (WaveTablesFlag.load() <= 0)   // unmatched release
        return;

    if (WaveTablesFlag.fetch_sub (1) != 1)
        return;

    WaveTablesGen.store (0);
    freeBuiltTables();
}
