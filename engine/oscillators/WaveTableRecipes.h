#pragma once

// The harmonic recipes of the 24 built tables, in the order the builder walks them.
// Two recipes (Bell2, Vox3) start from the levels the recipe before them left, so the
// order is part of the data.

struct FormantShape
{
    float centres[3];
    float widths[3];
    float thirdWeight;   // weight of the third formant
    bool squared;        // the formant sum is squared before the roll-off
    float rollOff;       // Hz
    float mix;           // share of the 1/h slope
};

struct WaveRecipe
{
    int slot;
    const char* name;             // the waveform list item that plays it ("" when none)
    bool keepsPreviousLevels;     // false: every level not chosen below is 0

    // Chooses the harmonics that receive `level`; rules that walk a divisor keep it in `state`,
    // which starts at 1. nullptr chooses none.
    bool (*chooses) (int harmonic, int& state);
    float (*level) (int harmonic);
    const FormantShape* formants; // used instead of `level` when set

    // Levels of harmonics 1 to listLength, set last.
    const float* list;
    int listLength;
};

constexpr int waveRecipeCount = 24;
extern const WaveRecipe waveRecipes[waveRecipeCount];

// The recipe that builds a slot (1 to 24), or nullptr.
const WaveRecipe* findWaveRecipe (int slot);

// Fills Master_Levels by the recipe.
void fillRecipeLevels (const WaveRecipe& recipe);
