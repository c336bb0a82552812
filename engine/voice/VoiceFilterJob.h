#pragma once

class Filter;
class FilterSlopes;

// What a voice's first pass over a stretch leaves for its filter pass: the low-pass chain's input
// for every sample, what the samples between the filters need, and the frequencies the filters
// take at the samples where they change. The filter pass writes the high-pass output.
struct VoiceFilterJob
{
    static constexpr int numFilters = 5;   // the four low-pass stages, then the high-pass

    // Before sample `sample` is filtered, filter n is set to frequencies[n] (Hz).
    struct FrequencyUpdate
    {
        int sample;
        float frequencies[numFilters];
    };

    FilterSlopes* lowPass = nullptr;
    Filter* highPass = nullptr;
    double sampleRate = 0.0;
    int length = 0;                     // samples the voice rendered in this stretch
    const float* input = nullptr;       // low-pass input, distortion before the filter applied
    const float* cutoff = nullptr;      // each sample's cutoff, for the steeper slopes' loudness
    const float* postGain = nullptr;    // distortion gain after the low-pass; null when it has none
    float* output = nullptr;            // high-pass output
    const FrequencyUpdate* updates = nullptr;  // in sample order
    int numUpdates = 0;
};
