#pragma once

#include "processor/PluginProcessor.h"

// Patches the processor benchmarks and the side-by-side comparison play.
namespace benchpatch
{
    inline void set (Kelvor3AudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The default patch plays mono; the benchmarks and the comparison play it with all sixteen
    // voices.
    inline void applyPolyDefaultPatch (Kelvor3AudioProcessor& processor)
    {
        set (processor, "playMode", 2.0f);
    }

    // The heaviest road through a voice that a patch can take, in poly play: every source, the diode ladder at
    // two stages with drive, an HFO on the pitch, three LFOs and three envelopes routed, melt,
    // and all three effects; the arpeggiator stays off.
    inline void applyHeavyPatch (Kelvor3AudioProcessor& processor)
    {
        auto set = [&processor] (const char* id, float value) { benchpatch::set (processor, id, value); };

        applyPolyDefaultPatch (processor);
        for (auto* id : { "osc1Power", "osc2Power", "subPower", "noisePower" })
            set (id, 1.0f);
        set ("noiseLevel", 20.0f);
        set ("noiseType", 1.0f);
        set ("osc2Waveform", 3.0f);
        set ("filterLpStyle", 2.0f);
        set ("filterAcidSlope", 1.0f);
        set ("filterDrive", 80.0f);
        set ("filterRes", 60.0f);
        set ("filterLp", 2000.0f);
        set ("filterEnvLevel", 50.0f);
        set ("filterDistortion", 30.0f);
        set ("filterMelt", 1.0f);

        set ("hfoPower", 1.0f);
        set ("hfoTarget", 11.0f); // main pitch
        set ("hfoEnvLevel", 40.0f);
        set ("hfoMelt", 1.0f);

        const float lfoTargets[] { 12.0f, 6.0f, 14.0f };     // cutoff, pulse width, panning
        const float envelopeTargets[] { 3.0f, 6.0f, 8.0f };  // sub pitch, pulse width, osc 1 level
        for (int n = 1; n <= 3; ++n)
        {
            const auto lfo = "lfo" + juce::String (n);
            set ((lfo + "Power").toRawUTF8(), 1.0f);
            set ((lfo + "Sync").toRawUTF8(), 0.0f);
            set ((lfo + "Shape").toRawUTF8(), (float) (n - 1));
            set ((lfo + "Target").toRawUTF8(), lfoTargets[n - 1]);

            const auto env = "modEnv" + juce::String (n);
            set ((env + "Power").toRawUTF8(), 1.0f);
            set ((env + "Target").toRawUTF8(), envelopeTargets[n - 1]);
            set ((env + "Attack").toRawUTF8(), 0.5f);
            set ((env + "Sustain").toRawUTF8(), 50.0f);
        }

        set ("meltDepth", 60.0f);
        set ("meltStereo", 50.0f);
        set ("arpPower", 0.0f);
        for (auto* id : { "eqPower", "chorusPower", "echoPower" })
            set (id, 1.0f);
        set ("eqBassGain", 4.0f);
        set ("echoMix", 30.0f);
    }
}
