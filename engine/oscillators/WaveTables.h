#pragma once

#include <atomic>

// The process-wide band-limited wavetables: built by the first processor instance,
// shared by every later one and freed by the last.
//
// A built table is one block of 1,024 rows; row r holds one cycle of harmonics 1 to r+1 of its
// recipe, so an oscillator can pick the richest row that stays below 21 kHz for its pitch.

constexpr int waveTableSlotCount = 256;
constexpr int waveTableRows = 1024;          // also the highest harmonic of a recipe
constexpr int waveTableRowStride = 2052;     // floats from one row to the next
constexpr int waveTableCycle = 2048;         // points per cycle; a row holds one more to close it
constexpr int sineTableSize = waveTableCycle + 1;
constexpr int waveTableFloats = waveTableRows * waveTableRowStride;

constexpr int sineSlot = 0;
constexpr int pulseSlot = 25;                // slot 1's table, read as a difference

// Slot 0 points to Osc_SinTab, slots 1 to 24 own the built tables, slot 25 shares slot 1's.
// Written only while no processor instance is alive; read lock-free by the render threads.
extern float* Waveforms_WaveTables[waveTableSlotCount];

// Entry i = 0.5 * sin (i / 2048 * 6.283185307); entry 2048 closes the cycle.
extern float Osc_SinTab[sineTableSize];

// Harmonic levels of the recipe being built: entry h-1 is the level of harmonic h.
extern float Master_Levels[waveTableRows];

// 0 no tables, 1 build running, 2 tables ready.
extern std::atomic<int> WaveTablesGen;
// Number of live processor instances that use the tables.
extern std::atomic<int> WaveTablesFlag;

// Oscillator waveform list position -> slot.
inline constexpr int XR_WTOsc[24] = { 0, 4, 25, 2, 5, 6, 7, 8, 9, 10, 11, 12,
                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 };
// Sub oscillator waveform list position -> slot.
inline constexpr int XR_WTSubOsc[4] = { 0, 3, 2, 24 };

// Counts the calling instance in; the first one builds every table (later ones wait for it),
// sharing the tables out among threads of its own that have all ended when it returns.
// When memory for a table cannot be had, no table is kept and every slot plays the sine.
void XR_BuildWaveTables();

// Counts the calling instance out; the last one frees the tables.
void XR_ReleaseWaveTables();

// Fades and scales Master_Levels, then builds one table from them into the (empty) slot 1 to 24.
// Returns false, leaving the slot empty, when the memory cannot be had.
bool XR_Create_WaveTable (int slot);

// The fade of the top harmonics and the scaling of the levels that every table build applies
// to Master_Levels (the recipes that start from the previous build see these levels).
void fadeAndScaleMasterLevels();
