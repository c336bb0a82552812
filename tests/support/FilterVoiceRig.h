#pragma once

#include "engine/filters/FilterSlopes.h"
#include "engine/voice/VoiceFilterJob.h"

// A voice's five filters, set up the way the voice sets them up for a block, and the job that
// hands one stretch of them to the filter pass. Header-only and free of the test framework, so
// the benchmark program uses it as it is.
namespace filterrig
{
    struct ChainSetUp
    {
        const char* name;
        int style, svSlope, milkSlope, acidSlope;
        float resonance, separation, drive;   // the controls, 0 to 100
        bool hpFollow, postGain;
    };

    struct FilterVoice
    {
        Filter filters[4];
        Filter highPass;
        FilterSlopes slopes { { &filters[0], &filters[1], &filters[2], &filters[3] } };
        VoiceFilterJob job;

        FilterVoice (const ChainSetUp& setUp, double sampleRate)
        {
            for (auto* filter : { &filters[0], &filters[1], &filters[2], &filters[3], &highPass })
                filter->prepareFilter (sampleRate, 512);
            slopes.reset();
            slopes.select (setUp.style, setUp.svSlope, setUp.milkSlope, setUp.acidSlope);
            slopes.configure (setUp.resonance, setUp.separation, setUp.drive);
            highPass.svfOutput = Filter::highPassOutput;
            highPass.onePole = false;
            highPass.setResonance (setUp.hpFollow ? 2.8f * setUp.resonance / 100.0f + 0.2f : 0.5f);
            job.lowPass = &slopes;
            job.highPass = &highPass;
            job.sampleRate = sampleRate;
        }

        FilterVoice (const FilterVoice&) = delete;
        FilterVoice& operator= (const FilterVoice&) = delete;
    };
}
