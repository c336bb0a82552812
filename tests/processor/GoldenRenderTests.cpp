#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/synth/SeedXor.h"
#include "platform/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/Patches.h"
#include "support/TestHelpers.h"

// Renders a table of patches through the whole processor and compares a hash of every output
// sample's bits with the hashes stored in tests/data/golden-renders.txt, once per filter-pass
// target this processor has. Any change to how the engine computes (vector paths, reordered
// passes) must leave every bit as it was.
//
// To write the stored hashes from the current code (only from code whose sound is the
// reference): KELVOR3_WRITE_GOLDEN=<file> kelvor3_tests_processor --gtest_filter='GoldenRender.*'

namespace
{
    enum class Play { poly, mono };

    struct Row
    {
        const char* name;
        double rate;
        Play play;
        // "id=value ..." stages separated by '|': the first before the notes, each further one
        // at its share of the render (between blocks).
        const char* stages;
    };

    // Settings every row starts from: short releases so voices end at different samples.
    constexpr const char* baseSettings = "ampRelease=0.05 filterRelease=0.05 ampVelocity=40 controllerPower=1 "
                                         "modwheelLpCutoff=30 aftertouchPulseWidth=40 pbRange=2";

    const Row rows[] {
        // Filter styles and slopes, the steeper ones with separation and resonance.
        { "svf0", 44100.0, Play::poly, "filterSvSlope=0 filterLp=900 filterEnvLevel=50 filterRes=40" },
        { "svf1", 48000.0, Play::poly, "filterSvSlope=1 filterLp=1500 filterEnvLevel=50 filterRes=70 filterKeytrack=60" },
        { "svf2", 96000.0, Play::poly, "filterSvSlope=2 filterLp=1200 filterRes=80 filterSep=30 filterEnvFollow=1" },
        { "svf3", 44100.0, Play::poly, "filterSvSlope=3 filterLp=2000 filterRes=90 filterSep=60 filterDrive=50" },
        { "svf4", 48000.0, Play::poly, "filterSvSlope=4 filterLp=700 filterRes=100 filterSep=100 filterEnvLevel=80 filterVelocity=50" },
        { "milk0", 96000.0, Play::poly, "filterLpStyle=1 filterMilkSlope=0 filterLp=1000 filterRes=80 filterDrive=60 filterEnvLevel=40" },
        { "milk1", 44100.0, Play::poly, "filterLpStyle=1 filterMilkSlope=1 filterLp=3000 filterRes=100 filterHpFollow=1 filterHp=150" },
        { "acid0", 48000.0, Play::poly, "filterLpStyle=2 filterAcidSlope=0 filterLp=800 filterRes=90 filterDrive=100 filterEnvLevel=60" },
        { "acid1", 96000.0, Play::poly, "filterLpStyle=2 filterAcidSlope=1 filterLp=1600 filterRes=50 filterHp=300 filterKeytrack=80" },
        { "slopeSwitches", 48000.0, Play::poly,
          "filterSvSlope=1 filterLp=1200 filterRes=60 filterSep=40"
          "|filterSvSlope=4|filterLpStyle=1 filterMilkSlope=0|filterMilkSlope=1|filterLpStyle=2 filterAcidSlope=1"
          "|filterAcidSlope=0|filterLpStyle=0 filterSvSlope=0|filterSvSlope=2" },
        { "distortionBefore", 44100.0, Play::poly, "filterDistMode=0 filterDistortion=80 filterLp=2500 filterRes=50" },
        { "distortionAfter", 48000.0, Play::poly, "filterDistMode=1 filterDistortion=70 filterLpStyle=1 filterLp=1800 filterRes=70"
                                                  "|filterDistortion=20|filterDistMode=0" },
        { "distortionOffHp", 96000.0, Play::poly, "filterDistortion=0 filterHp=600 filterHpFollow=1 filterRes=30" },

        // Every waveform of both oscillators and the sub, pulse width and sync.
        { "waves0", 44100.0, Play::poly, "osc1Waveform=0 osc2Waveform=12 subWaveform=0|osc1Waveform=1 osc2Waveform=13 subWaveform=1"
                                         "|osc1Waveform=2 osc2Waveform=14 subWaveform=2|osc1Waveform=3 osc2Waveform=15 subWaveform=3" },
        { "waves1", 48000.0, Play::poly, "osc1Waveform=4 osc2Waveform=16 osc1Width=-70|osc1Waveform=5 osc2Waveform=17"
                                         "|osc1Waveform=6 osc2Waveform=18 osc1Width=60|osc1Waveform=7 osc2Waveform=19" },
        { "waves2", 96000.0, Play::poly, "osc1Waveform=8 osc2Waveform=20 subOctave=1|osc1Waveform=9 osc2Waveform=21"
                                         "|osc1Waveform=10 osc2Waveform=22|osc1Waveform=11 osc2Waveform=23" },
        { "waves3", 44100.0, Play::poly, "osc1Waveform=12 osc2Waveform=0 oscSync=1 osc2Semi=5|osc1Waveform=13 osc2Waveform=1"
                                         "|osc1Waveform=14 osc2Waveform=2 osc2Fine=30|osc1Waveform=15 osc2Waveform=3" },
        { "waves4", 48000.0, Play::poly, "osc1Waveform=16 osc2Waveform=4 oscSync=1 osc1Width=40|osc1Waveform=17 osc2Waveform=5"
                                         "|osc1Waveform=18 osc2Waveform=6 oscOctave=2|osc1Waveform=19 osc2Waveform=7" },
        { "waves5", 96000.0, Play::poly, "osc1Waveform=20 osc2Waveform=8 oscHarm=40|osc1Waveform=21 osc2Waveform=9"
                                         "|osc1Waveform=22 osc2Waveform=10 osc1Power=0|osc1Waveform=23 osc2Waveform=11 osc1Power=1" },

        // Combine modes with a logic level, noise types.
        { "combine0", 44100.0, Play::poly, "oscCombo=0 oscLogic=20|oscCombo=1|oscCombo=2|oscCombo=3|oscCombo=4" },
        { "combine1", 48000.0, Play::poly, "oscCombo=5 oscLogic=-30|oscCombo=6|oscCombo=7|oscCombo=8" },
        { "noise", 96000.0, Play::poly, "noiseLevel=60 noiseType=0|noiseType=1|noiseType=2|noiseType=3|noiseType=4 noiseFreq=3000"
                                        "|noiseKeytrack=1|noiseFreq=90" },

        // The HFO on each target and shape.
        { "hfo0", 44100.0, Play::poly, "hfoPower=1 hfoDepth=60 hfoEnvLevel=30 hfoVelocity=50 hfoTarget=0 hfoShape=0"
                                       "|hfoTarget=1 hfoShape=1|hfoTarget=2 hfoShape=2|hfoTarget=3 hfoShape=3|hfoTarget=4 hfoShape=4" },
        { "hfo1", 48000.0, Play::poly, "hfoPower=1 hfoDepth=40 hfoTarget=5 hfoShape=5 hfoOct=4"
                                       "|hfoTarget=6 hfoShape=0|hfoTarget=7|hfoTarget=8 hfoShape=2|hfoTarget=9" },
        { "hfo2", 96000.0, Play::poly, "hfoPower=1 hfoDepth=70 hfoTarget=10 hfoShape=1 hfoSemi=7 hfoTune=20"
                                       "|hfoTarget=11 hfoShape=3|hfoTarget=12|hfoTarget=13 hfoShape=4|hfoTarget=14" },

        // Every LFO target and shape.
        { "lfo0", 44100.0, Play::poly, "lfo1Power=1 lfo2Power=1 lfo3Power=1 lfo1Sync=0 lfo2Sync=0 lfo3Sync=0 lfo1Freq=9 lfo2Freq=5"
                                       " lfo3Freq=13 lfo1Level=80 lfo2Level=70 lfo3Level=60 lfo1Target=0 lfo2Target=1 lfo3Target=2"
                                       " lfo1Shape=0 lfo2Shape=1 lfo3Shape=2"
                                       "|lfo1Target=3 lfo2Target=4 lfo3Target=5 lfo1Shape=3 lfo2Shape=4 lfo3Shape=5"
                                       "|lfo1Target=6 lfo2Target=7 lfo3Target=8 lfo1Shape=6 lfo2Shape=7 lfo3Shape=8"
                                       "|lfo1Target=9 lfo2Target=10 lfo3Target=11 lfo1Shape=9" },
        { "lfo1", 48000.0, Play::poly, "lfo1Power=1 lfo2Power=1 lfo3Power=1 lfo2Sync=0 lfo3Sync=0 lfo1Rate=14 lfo2Freq=11"
                                       " lfo3Freq=3 lfo1Level=90 lfo1Retrig=1 lfo2Track=1 lfo2TrackLevel=70 lfo3Subtle=1"
                                       " lfo1Target=12 lfo2Target=13 lfo3Target=14 lfo1Shape=4 lfo2Shape=8 lfo3Shape=9"
                                       "|lfo1Target=15 lfo2Target=12 lfo3Target=0 lfo1Shape=5 lfo2Shape=6 lfo3Shape=1 lfo1Phase=0.3" },

        // Routes sharing destinations; LFOs switched off and on again while their output slides
        // to 0, a level that ramps, a random shape between the others.
        { "lfoSwitches", 44100.0, Play::poly, "lfo1Power=1 lfo2Power=1 lfo3Power=1 lfo1Sync=0 lfo2Sync=0 lfo3Sync=0"
                                              " lfo1Freq=6 lfo2Freq=9 lfo3Freq=2 lfo1Shape=2 lfo2Shape=0 lfo3Shape=1"
                                              " lfo1Level=90 lfo2Level=50 lfo3Level=70 lfo1Target=12 lfo2Target=12 lfo3Target=6"
                                              " modEnv1Power=1 modEnv2Power=1 modEnv1Target=6 modEnv2Target=6 modEnv2Inv=1"
                                              "|lfo1Power=0 lfo2Level=20|lfo1Power=1|lfo2Shape=9|lfo2Shape=3 lfo1Subtle=1 lfo3Level=100"
                                              "|lfo1Power=0|lfo1Power=1 lfo3Power=0|lfo3Power=1" },

        // Every modulation-envelope target.
        { "modEnv0", 96000.0, Play::poly, "modEnv1Power=1 modEnv2Power=1 modEnv3Power=1 modEnv1Attack=0.3 modEnv2Sustain=40"
                                          " modEnv3Velocity=60 modEnv2Inv=1 modEnv3Subtle=1 modEnv1Level=70"
                                          " modEnv1Target=0 modEnv2Target=1 modEnv3Target=2"
                                          "|modEnv1Target=3 modEnv2Target=4 modEnv3Target=5"
                                          "|modEnv1Target=6 modEnv2Target=7 modEnv3Target=8" },
        { "modEnv1", 44100.0, Play::poly, "modEnv1Power=1 modEnv2Power=1 modEnv3Power=1 modEnv1Decay=0.2 modEnv2Level=90"
                                          " modEnv1Target=9 modEnv2Target=10 modEnv3Target=11"
                                          "|modEnv1Target=12 modEnv2Target=0 modEnv3Target=6 filterEnvInv=1 filterEnvLevel=40" },

        // The controllers with every depth, pitch bend quantised.
        { "controllers", 48000.0, Play::poly, "modwheelOsc2Tune=50 modwheelPulseWidth=60 modwheelLfo1Depth=70 modwheelHfoDepth=40"
                                              " modwheelMelt=50 aftertouchOsc2Tune=30 aftertouchLpCutoff=60 aftertouchLfo2Depth=50"
                                              " aftertouchHfoDepth=50 aftertouchMelt=30 lfo1Power=1 lfo2Power=1 hfoPower=1"
                                              " pbQuantize=1 intervalMap=1 noteSeqScale=3" },

        // The melt section on the filter, the HFO and the pitch.
        { "melt", 96000.0, Play::poly, "meltDepth=80 filterMelt=1 hfoPower=1 hfoMelt=1 meltPitchLevel=90 meltFilterLevel=80"
                                       " meltStereo=60 meltFreq=3.5 meltChaosFactor=80 meltDropout=40 meltRetrig=1"
                                       "|meltDepth=30 meltFlowMix=80" },

        // The sequencers, the arpeggiator, volume and panning.
        { "sequencers", 44100.0, Play::poly, "noteSeqPower=1 modSeqPower=1 seqRate=13 noteSeqStep2=7 noteSeqStep3=-5 noteSeqStep5=12"
                                             " modSeqStep2=0.2 modSeqStep4=0.7 modSeqGlide=30 noteSeqGlide=20 modSeqFilter=80"
                                             " noteSeqLength=5 pan=-0.4 panTrack=1 mainVolume=-6" },
        { "arpeggiator", 48000.0, Play::poly, "arpPower=1 arpType=2 arpRange=1 seqRate=14 gateTime=0.3 oscRetrig=1" },

        // Mono and legato play with glide, a heavy patch in full.
        { "mono", 44100.0, Play::mono, "playMode=0 porta=30 noiseLevel=20 noiseType=1 filterLp=2000 filterRes=50 oscRetrig=1" },
        // Restarts that retrigger the LFOs and the HFO in the middle of their runs.
        { "retriggered", 48000.0, Play::mono, "playMode=0 oscRetrig=1 lfo1Power=1 lfo1Sync=0 lfo1Freq=7 lfo1Shape=0 lfo1Retrig=1"
                                               " lfo1Phase=0.25 lfo1Target=12 lfo2Power=1 lfo2Sync=0 lfo2Freq=4 lfo2Shape=1 lfo2Target=0"
                                               " hfoPower=1 hfoShape=0 hfoTarget=0 hfoDepth=30|lfo2Retrig=1 hfoShape=1" },
        { "legato", 96000.0, Play::mono, "playMode=1 porta=50 noteSeqPower=1 seqRate=13 noteSeqStep2=5 filterLpStyle=1 filterLp=1500" },
        { "monoSequenced", 48000.0, Play::mono, "playMode=0 noteSeqPower=1 modSeqPower=1 seqRate=15 noteSeqStep3=-7 filterSvSlope=3" },
        // A high-pass following the main pitch while glide, an LFO and the melt move it between
        // update samples.
        { "hpFollowGlide", 44100.0, Play::mono, "playMode=0 porta=40 filterHpFollow=1 filterHp=400 filterKeytrack=70"
                                                " lfo1Power=1 lfo1Sync=0 lfo1Freq=7 lfo1Shape=0 lfo1Target=0 lfo1Level=60"
                                                " meltDepth=60 meltPitchLevel=80" },
        // Restarts in the middle of stretches whose routes move only what update samples read
        // (the cutoff, a pitch, the melt's depth), with the noise drawn ahead and the distortion
        // after the filter.
        { "retriggeredRoutes", 44100.0, Play::mono, "playMode=0 oscRetrig=1 lfo1Power=1 lfo1Sync=0 lfo1Freq=9 lfo1Shape=0"
                                                     " lfo1Target=12 lfo2Power=1 lfo2Sync=0 lfo2Freq=3 lfo2Shape=2 lfo2Target=15"
                                                     " meltDepth=40 modEnv1Power=1 modEnv1Target=2 modEnv1Decay=0.1"
                                                     " noiseLevel=30 noiseType=2 filterDistMode=1 filterDistortion=50" },
        { "heavy", 48000.0, Play::poly, "" },
    };

    constexpr int blockCycle[] { 256, 37, 1, 4096 };
    constexpr int announcedBlockSize = 1024;   // the 4096 blocks exceed it on purpose
    constexpr double renderSeconds = 0.15;

    std::uint64_t fnv1a (std::uint64_t hash, std::uint32_t word)
    {
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (word >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
        return hash;
    }

    void applySettings (Kelvor3AudioProcessor& processor, const std::string& settings)
    {
        std::istringstream words (settings);
        std::string word;
        while (words >> word)
        {
            const auto equals = word.find ('=');
            ASSERT_NE (equals, std::string::npos) << word;
            const auto id = word.substr (0, equals);
            ASSERT_TRUE (patches::setRealValue (processor, id, std::stof (word.substr (equals + 1)))) << "no parameter " << id;
        }
    }

    std::vector<std::string> splitStages (const char* stages)
    {
        std::vector<std::string> result;
        std::istringstream text (stages);
        std::string stage;
        while (std::getline (text, stage, '|'))
            result.push_back (stage);
        if (result.empty())
            result.emplace_back();
        return result;
    }

    // The notes and controllers of a row, at absolute sample positions. Poly: a staggered chord of
    // twelve notes released one after another; mono: an overlapping line. Both move the mod
    // wheel, aftertouch and the pitch wheel on the way.
    juce::MidiBuffer notesFor (Play play, int length)
    {
        juce::MidiBuffer midi;
        auto at = [length] (double share) { return (int) (share * length); };
        if (play == Play::poly)
        {
            for (int k = 0; k < 12; ++k)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 45 + 3 * k, (juce::uint8) (40 + 7 * k)), 7 * k);
                midi.addEvent (juce::MidiMessage::noteOff (1, 45 + 3 * k), at (0.3 + 0.04 * k) + k);
            }
        }
        else
        {
            const int line[] { 48, 55, 60, 53, 67 };
            for (int k = 0; k < 5; ++k)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, line[k], (juce::uint8) (60 + 12 * k)), at (0.15 * k));
                midi.addEvent (juce::MidiMessage::noteOff (1, line[k]), at (0.15 * k + 0.2));
            }
        }
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), at (0.25));
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), at (0.35));
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), at (0.45));
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 5000), at (0.6));
        return midi;
    }

    struct Render
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        float peak = 0.0f;      // largest magnitude; NaN when a sample was not finite
    };

    // The hash of every sample of both channels, in order, of one row rendered from a fresh
    // processor and fresh random generators.
    Render renderRow (const Row& row)
    {
        SeedXor::resetForTests();
        platform::seedRandom (12345u);

        auto processor = testsupport::makeProcessor();
        if (std::string (row.name) == "heavy")
            patches::applyHeavy (*processor);
        else
            patches::applyPolyDefault (*processor);
        applySettings (*processor, baseSettings);

        const auto stages = splitStages (row.stages);
        applySettings (*processor, stages.front());
        processor->prepareToPlay (row.rate, announcedBlockSize);

        const int length = (int) (renderSeconds * row.rate);
        const auto notes = notesFor (row.play, length);

        Render render;
        size_t nextStage = 1;
        int blockIndex = 0;
        juce::AudioBuffer<float> buffer (2, 4096);
        for (int position = 0; position < length; ++blockIndex)
        {
            if (nextStage < stages.size() && position >= (int) ((double) length * (double) nextStage / (double) stages.size()))
                applySettings (*processor, stages[nextStage++]);

            const int size = std::min (blockCycle[blockIndex % 4], length - position);
            buffer.setSize (2, size, false, false, true);
            auto midi = testsupport::eventsOfBlock (notes, position, size);

            processor->processBlock (buffer, midi);

            for (int i = 0; i < size; ++i)
                for (int channel = 0; channel < 2; ++channel)
                {
                    std::uint32_t bits;
                    const float sample = buffer.getSample (channel, i);
                    std::memcpy (&bits, &sample, sizeof (bits));
                    render.hash = fnv1a (render.hash, bits);
                    render.peak = std::isfinite (sample) ? std::max (render.peak, std::abs (sample))
                                                         : std::numeric_limits<float>::quiet_NaN();
                }
            position += size;
        }
        return render;
    }

    std::string keyOf (const Row& row) { return std::string (row.name) + " " + std::to_string ((int) row.rate); }

    std::map<std::string, std::string> readStoredHashes()
    {
        std::map<std::string, std::string> stored;
        std::ifstream file (KELVOR3_TEST_DATA "/golden-renders.txt");
        std::string name, rate, hash;
        while (file >> name >> rate >> hash)
            stored[name + " " + rate] = hash;
        return stored;
    }

    std::string hex (std::uint64_t value)
    {
        char text[17];
        std::snprintf (text, sizeof (text), "%016llx", (unsigned long long) value);
        return text;
    }
}

TEST (GoldenRender, EveryRowMatchesTheStoredHashOnEveryTarget)
{
    if (const char* path = std::getenv ("KELVOR3_WRITE_GOLDEN"))
    {
        const FilterLanes::ScopedTarget scalar (FilterLanes::Target::scalar);
        std::ofstream file (path);
        for (const auto& row : rows)
            file << keyOf (row) << " " << hex (renderRow (row).hash) << "\n";
        GTEST_SKIP() << "wrote " << path;
    }

    const auto stored = readStoredHashes();
    ASSERT_EQ (stored.size(), std::size (rows)) << "tests/data/golden-renders.txt does not match the table";

    for (int t = 0; t < (int) FilterLanes::Target::numTargets; ++t)
    {
        const auto target = (FilterLanes::Target) t;
        if (! FilterLanes::isAvailable (target))
            continue;

        const FilterLanes::ScopedTarget forced (target);
        for (const auto& row : rows)
        {
            const auto found = stored.find (keyOf (row));
            ASSERT_NE (found, stored.end()) << "no stored hash for " << keyOf (row);
            const auto render = renderRow (row);
            const auto where = std::string ("row ") + row.name + " at " + std::to_string ((int) row.rate)
                               + " Hz on target " + FilterLanes::targetName (target);
            EXPECT_EQ (hex (render.hash), found->second) << where;
            // A silent or broken render would prove nothing.
            EXPECT_TRUE (render.peak > 0.001f && render.peak < 100.0f) << where << ": peak " << render.peak;
        }
    }
}
