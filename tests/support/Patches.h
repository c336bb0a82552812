#pragma once

#include "processor/PluginProcessor.h"

// Patches that the tests and the benchmarks share, set through the host's path. Header-only and
// free of the test framework, so the benchmark program uses it as it is.
namespace patches
{
    // Sets a parameter to a value in its own range; false when there is no such parameter.
    inline bool setRealValue (Kelvor3AudioProcessor& processor, const juce::String& id, float realValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        if (parameter == nullptr)
            return false;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        return true;
    }

    // The default patch plays mono; the benchmarks and the comparison play it with all sixteen
    // voices.
    inline void applyPolyDefault (Kelvor3AudioProcessor& processor)
    {
        setRealValue (processor, "playMode", 2.0f);
    }

    // The heaviest road through the plug-in that a patch can take, in poly play: every source, the
    // diode ladder at two stages with drive, an HFO on the pitch, three LFOs and three envelopes
    // routed, the controllers, melt, both sequencers and all three effects feeding back; the
    // arpeggiator stays off (it would thin the notes out).
    inline void applyHeavy (Kelvor3AudioProcessor& processor)
    {
        auto set = [&processor] (const juce::String& id, float value) { setRealValue (processor, id, value); };

        applyPolyDefault (processor);
        for (auto* id : { "osc1Power", "osc2Power", "subPower", "noisePower" })
            set (id, 1.0f);
        set ("noiseLevel", 20.0f);
        set ("noiseType", 1.0f);
        set ("osc2Waveform", 3.0f);
        set ("filterLpStyle", 2.0f);
        set ("filterAcidSlope", 1.0f);
        set ("filterDrive", 80.0f);
        set ("filterRes", 70.0f);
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
            set (lfo + "Power", 1.0f);
            set (lfo + "Sync", 0.0f);
            set (lfo + "Shape", (float) (n - 1));
            set (lfo + "Target", lfoTargets[n - 1]);

            const auto env = "modEnv" + juce::String (n);
            set (env + "Power", 1.0f);
            set (env + "Target", envelopeTargets[n - 1]);
            set (env + "Attack", 0.5f);
            set (env + "Sustain", 50.0f);
        }

        set ("controllerPower", 1.0f);
        set ("modwheelLpCutoff", 50.0f);
        set ("meltDepth", 60.0f);
        set ("meltStereo", 50.0f);
        set ("noteSeqPower", 1.0f);
        set ("modSeqPower", 1.0f);
        set ("arpPower", 0.0f);
        for (auto* id : { "eqPower", "chorusPower", "echoPower" })
            set (id, 1.0f);
        set ("eqBassGain", 4.0f);
        set ("chorusFeedback", 50.0f);
        set ("echoFeedback", 50.0f);
        set ("echoMix", 40.0f);
    }
}
