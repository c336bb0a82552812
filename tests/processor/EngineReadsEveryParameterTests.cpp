#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/synth/SeedXor.h"
#include "platform/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/Patches.h"
#include "support/TestHelpers.h"

// Every parameter the host sees must change what the plug-in plays, or be listed below with the
// reason why it does not. A parameter that the engine never reads passes every other test; this
// one moves each parameter, alone, far from its value in a patch where its section sounds and
// compares a short render with the same patch unmoved.
//
// A '#' in the tables stands for the digit of a family member (lfo1, modEnv3): a rule written
// for "lfo#" serves lfo1 to lfo3 and puts the same digit into its settings.

namespace
{
    // Parameters the engine does not read on purpose, each with its reason. The test fails when
    // one of them changes the sound after all, or when it names an ID the table no longer has.
    struct NotReadByEngine
    {
        const char* id;
        const char* reason;
    };

    const NotReadByEngine notReadByEngine[] {
        { "lfo#PanelSwitch", "editor only: chooses the modulation tab that shows" },
        { "modEnv#PanelSwitch", "editor only: chooses the modulation tab that shows" },
        { "hfoPanelSwitch", "editor only: chooses the modulation tab that shows" },
        { "controllerPanelSwitch", "editor only: chooses the modulation tab that shows" },
        { "meltPanelSwitch", "editor only: switches the melt panel's page" },
        { "eqPanelSwitch", "editor only: chooses the effect page that shows" },
        { "chorusPanelSwitch", "editor only: chooses the effect page that shows" },
        { "echoPanelSwitch", "editor only: chooses the effect page that shows" },
        { "oscRnd", "editor only: the section's randomise button" },
        { "filterRnd", "editor only: the section's randomise button" },
        { "modSeqRnd", "editor only: the section's randomise button" },
        { "noteSeqRnd", "editor only: the section's randomise button" },
        { "lfo#Rnd", "editor only: the section's randomise button" },
        { "modEnv#Rnd", "editor only: the section's randomise button" },
        { "hfoRnd", "editor only: the section's randomise button" },
        { "controllerRnd", "editor only: the section's randomise button" },
        { "meltRnd", "editor only: the section's randomise button" },
        { "eqRnd", "editor only: the section's randomise button" },
        { "chorusRnd", "editor only: the section's randomise button" },
        { "echoRnd", "editor only: the section's randomise button" },
        // Kept for hosts and stored patches, but nothing sets the sound from them yet: no control
        // shows them, and the sequencers glide by fixed factors (0.5 per sample for the notes,
        // 0.01 for the modulation). Reading them changes the sound of saved patches, which is a
        // decision of its own.
        { "oscHarm", "no control and no sound yet: kept for hosts and stored patches" },
        { "modSeqGlide", "no control and no sound yet: the modulation sequencer glides by a fixed factor" },
        { "noteSeqGlide", "no control and no sound yet: the note sequencer glides by a fixed factor" },
    };

    // The patch a parameter is moved in: the first rule whose prefix starts the parameter's ID.
    // Each patch switches its section on and routes it where it is heard, and holds the notes
    // long enough for the section's slow parts to show. Everything else stays at its default.
    struct ContextRule
    {
        const char* idPrefix;
        const char* settings;   // "id=value ...", applied over the shared base
        double seconds;         // how long to play
    };

    // A low-pass below the top, a short amplitude envelope that decays and releases in the
    // render, a filter envelope, a little noise and distortion: most of the voice is heard.
    constexpr const char* readCheckBase = "filterLp=3000 filterRes=30 filterHp=100 filterEnvLevel=30 filterDecay=0.05 "
                                          "filterSustain=50 filterRelease=0.03 ampDecay=0.05 ampSustain=60 "
                                          "ampRelease=0.03 noiseLevel=20 filterDistortion=30";

    constexpr double shortRender = 0.05;

    const ContextRule contextRules[] {
        // Settings that matter only behind another choice.
        { "filterMilkSlope", "filterLpStyle=1", shortRender },
        { "filterAcidSlope", "filterLpStyle=2", shortRender },
        { "osc1Width", "osc1Waveform=2", shortRender },   // the pulse
        { "noiseFreq", "noiseType=4 noiseLevel=60 noiseFreq=2000", shortRender },   // the pitched noise
        { "noiseKeytrack", "noiseType=4 noiseLevel=60 noiseFreq=2000", shortRender },
        { "oscLogic", "oscCombo=1", shortRender },
        { "filterMelt", "meltDepth=60", shortRender },
        { "hfoMelt", "meltDepth=60 hfoPower=1 hfoDepth=50", shortRender },
        { "modwheelPulseWidth", "controllerPower=1 osc1Waveform=2", shortRender },
        { "aftertouchPulseWidth", "controllerPower=1 osc1Waveform=2", shortRender },
        { "modwheelTotal", "controllerPower=1 modwheelLpCutoff=50", shortRender },
        { "aftertouchTotal", "controllerPower=1 aftertouchLpCutoff=50", shortRender },
        // The start phase is taken only where the oscillators restart their phases.
        { "lfo#Retrig", "oscRetrig=1 lfo#Power=1 lfo#Sync=0 lfo#Freq=6 lfo#Level=80 lfo#Target=0 lfo#Phase=0.25", shortRender },

        // The arpeggiator and the step clock it shares with the sequencers: several steps.
        { "seqRate", "arpPower=1 seqRate=15", 0.1 },
        { "arp", "arpPower=1 seqRate=15", 0.1 },
        { "gateTime", "arpPower=1 seqRate=15", 0.1 },

        // The note sequencer mapped to a scale.
        { "intervalMap", "noteSeqPower=1 seqRate=15 noteSeqStep2=7 noteSeqStep3=2 intervalMap=1 noteSeqScale=3", 0.1 },
        { "noteSeqScale", "noteSeqPower=1 seqRate=15 noteSeqStep2=7 noteSeqStep3=2 intervalMap=1 noteSeqScale=3", 0.1 },
        { "pitchScaleRange", "noteSeqPower=1 seqRate=15 noteSeqStep2=7 noteSeqStep3=2 intervalMap=1 noteSeqScale=3", 0.1 },

        // Both sequencers at the fastest rate through all sixteen steps, with steps that differ;
        // the notes held to the end.
        { "modSeq", "modSeqPower=1 noteSeqPower=1 seqRate=15 modSeqStep2=0.3 noteSeqStep2=7 noteHold=1", 0.2 },
        { "noteSeq", "modSeqPower=1 noteSeqPower=1 seqRate=15 modSeqStep2=0.3 noteSeqStep2=7 noteHold=1", 0.2 },

        // An LFO on the main pitch: free-running, with key tracking; its synced rate only with sync.
        { "lfo#Rate", "lfo#Power=1 lfo#Sync=1 lfo#Rate=20 lfo#Level=80 lfo#Target=0", shortRender },
        { "lfo#", "lfo#Power=1 lfo#Sync=0 lfo#Freq=6 lfo#Level=80 lfo#Target=0 lfo#Track=1 lfo#TrackLevel=50", shortRender },

        // A modulation envelope on the main pitch that decays and releases in the render.
        { "modEnv#", "modEnv#Power=1 modEnv#Target=0 modEnv#Attack=0 modEnv#Decay=0.05 modEnv#Sustain=40 "
                     "modEnv#Release=0.03 modEnv#Level=80", shortRender },

        // The HFO as frequency modulation, its envelope adding depth.
        { "hfo", "hfoPower=1 hfoTarget=0 hfoDepth=50 hfoEnvLevel=50 hfoAttack=0 hfoDecay=0.05 hfoSustain=40 "
                 "hfoRelease=0.03", shortRender },

        // The wheel and aftertouch (sent with every render) on everything they can reach.
        { "modwheel", "controllerPower=1 lfo1Power=1 lfo2Power=1 lfo3Power=1 lfo1Sync=0 lfo2Sync=0 lfo3Sync=0 "
                      "lfo1Freq=6 lfo2Freq=9 lfo3Freq=4 lfo1Target=0 lfo2Target=12 lfo3Target=14 hfoPower=1 "
                      "meltDepth=30", shortRender },
        { "aftertouch", "controllerPower=1 lfo1Power=1 lfo2Power=1 lfo3Power=1 lfo1Sync=0 lfo2Sync=0 lfo3Sync=0 "
                        "lfo1Freq=6 lfo2Freq=9 lfo3Freq=4 lfo1Target=0 lfo2Target=12 lfo3Target=14 hfoPower=1 "
                        "meltDepth=30", shortRender },
        { "controller", "controllerPower=1 modwheelLpCutoff=50 aftertouchLpCutoff=50", shortRender },

        // Melt on every destination, the HFO on to be drifted too.
        { "melt", "meltDepth=60 filterMelt=1 hfoPower=1 hfoMelt=1 hfoDepth=50 meltStereo=50", shortRender },

        // The effects, on a stereo signal (panned) for the ones that work on its sides.
        { "eq", "eqPower=1 eqBassGain=6 eqMidGain=6 eqHighGain=6 pan=-0.5", shortRender },
        { "chorus", "chorusPower=1 chorusFeedback=30 pan=-0.5", shortRender },
        // Synced to the shortest note, several repeats; in manual time, the first repeat of the
        // shortest time on both sides.
        { "echoRate", "echoPower=1 echoSync=1 echoRate=15 echoOffset=30 echoFeedback=50", 0.1 },
        { "echoOffsetMs", "echoPower=1 echoSync=0 echoTime=100 echoOffsetMs=30 echoFeedback=50", 0.2 },
        { "echoOffset", "echoPower=1 echoSync=1 echoRate=15 echoOffset=30 echoFeedback=50", 0.1 },
        { "echoTime", "echoPower=1 echoSync=0 echoTime=100 echoOffsetMs=30 echoFeedback=50", 0.2 },
        { "echo", "echoPower=1 echoSync=1 echoRate=15 echoOffset=30 echoFeedback=50", 0.1 },

        // Everything else: the sources, the filter, the envelopes and the master section.
        { "", "", shortRender },
    };

    // Moves that need a value of their own: the far end of the range would reach a target that
    // this patch does not hear.
    struct MoveOverride
    {
        const char* id;
        float value;
    };

    const MoveOverride moveOverrides[] {
        { "lfo#Target", 12.0f },      // filter cutoff, from the main pitch
        { "modEnv#Target", 12.0f },   // filter cutoff, from the main pitch
    };

    constexpr double readCheckRate = 44100.0;
    constexpr int readCheckBlock = 512;

    // A host at a fast tempo with its transport stopped: the clocked sections (the sequencers,
    // the arpeggiator, synced LFOs and the synced echo) take many steps in a short render.
    struct ReadCheckHost : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (480.0);
            info.setIsPlaying (false);
            return info;
        }
    };

    // True when `pattern` matches the start of `id` (or all of it), '#' matching one digit; the
    // digit matched is stored in `digit`.
    bool patternMatches (const std::string& pattern, const std::string& id, bool whole, char& digit)
    {
        if (id.size() < pattern.size() || (whole && id.size() != pattern.size()))
            return false;
        for (size_t i = 0; i < pattern.size(); ++i)
        {
            if (pattern[i] == '#')
            {
                if (id[i] < '0' || id[i] > '9')
                    return false;
                digit = id[i];
            }
            else if (pattern[i] != id[i])
            {
                return false;
            }
        }
        return true;
    }

    std::string withDigit (std::string text, char digit)
    {
        std::replace (text.begin(), text.end(), '#', digit);
        return text;
    }

    const NotReadByEngine* notReadEntryFor (const std::string& id)
    {
        char digit = 0;
        for (const auto& entry : notReadByEngine)
            if (patternMatches (entry.id, id, true, digit))
                return &entry;
        return nullptr;
    }

    struct ReadCheckPatch
    {
        std::string settings;   // the rule's settings with the family digit in place
        double seconds;
    };

    ReadCheckPatch patchFor (const std::string& id)
    {
        for (const auto& rule : contextRules)
        {
            char digit = '1';
            if (patternMatches (rule.idPrefix, id, false, digit))
                return { withDigit (rule.settings, digit), rule.seconds };
        }
        return { "", shortRender };
    }

    std::vector<std::pair<std::string, float>> parseSettings (const std::string& settings)
    {
        std::vector<std::pair<std::string, float>> result;
        std::istringstream words (settings);
        std::string word;
        while (words >> word)
        {
            const auto equals = word.find ('=');
            result.emplace_back (word.substr (0, equals), equals == std::string::npos ? 0.0f : std::stof (word.substr (equals + 1)));
        }
        return result;
    }

    // Two overlapping notes (the second one a fifth up, later and softer), both released at 60 %
    // of the render; the mod wheel and aftertouch from the start, and a bend by a part of a
    // semitone that moves on halfway (a new bend range applies from the next move).
    juce::MidiBuffer readCheckNotes (int length)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 0);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, 90), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 10000), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 80), length / 4);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), length / 2);
        midi.addEvent (juce::MidiMessage::noteOff (1, 50), length * 3 / 5);
        midi.addEvent (juce::MidiMessage::noteOff (1, 57), length * 3 / 5 + 1);
        return midi;
    }

    // The memory that every render builds its fresh processor in. A processor from the heap
    // would come in fresh pages each time, and the effects' prepare makes 25 MB of delay lines
    // resident: hundreds of renders would spend most of their time faulting pages in.
    class ReadCheckProcessorMemory
    {
    public:
        ReadCheckProcessorMemory() : memory (::operator new (sizeof (Kelvor3AudioProcessor), alignment)) {}
        ~ReadCheckProcessorMemory() { ::operator delete (memory, alignment); }

        // A new processor in the memory, destroyed when the returned holder goes.
        auto build()
        {
            auto destroy = [] (Kelvor3AudioProcessor* processor) { processor->~Kelvor3AudioProcessor(); };
            return std::unique_ptr<Kelvor3AudioProcessor, decltype (destroy)> (new (memory) Kelvor3AudioProcessor(), destroy);
        }

    private:
        static constexpr std::align_val_t alignment { alignof (Kelvor3AudioProcessor) };
        void* memory;
        JUCE_DECLARE_NON_COPYABLE (ReadCheckProcessorMemory)
    };

    // Both channels, one after the other, of the patch played from a fresh processor with its
    // parameters at their defaults and fresh random generators: the same settings always give
    // the same samples.
    std::vector<float> renderForReadCheck (ReadCheckProcessorMemory& memory, const std::vector<std::pair<std::string, float>>& settings,
                                           double seconds)
    {
        SeedXor::resetForTests();
        platform::seedRandom (12345u);
        ReadCheckHost host;
        auto processor = memory.build();
        processor->setPlayHead (&host);

        // A default patch the processor may have found in the preset folder is not the defaults.
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        for (const auto& [id, value] : settings)
            testsupport::setParameter (*processor, id, value);

        processor->prepareToPlay (readCheckRate, readCheckBlock);
        const int length = (int) (seconds * readCheckRate);
        const auto notes = readCheckNotes (length);

        std::vector<float> output ((size_t) (2 * length));
        juce::AudioBuffer<float> buffer (2, readCheckBlock);
        for (int position = 0; position < length; position += readCheckBlock)
        {
            const int size = std::min (readCheckBlock, length - position);
            buffer.setSize (2, size, false, false, true);
            auto midi = testsupport::eventsOfBlock (notes, position, size);
            processor->processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                std::copy_n (buffer.getReadPointer (channel), size, output.begin() + channel * length + position);
        }
        return output;
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
        {
            const float difference = std::abs (a[i] - b[i]);
            largest = std::isnan (difference) ? INFINITY : std::max (largest, difference);
        }
        return largest;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    float peakOf (const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (auto sample : samples)
            peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : INFINITY;
        return peak;
    }

    // The parameter's value far from `from`: the other end of its range, or its override.
    float movedValue (const juce::RangedAudioParameter& parameter, float from)
    {
        const auto id = parameter.getParameterID().toStdString();
        char digit = 0;
        for (const auto& entry : moveOverrides)
            if (patternMatches (entry.id, id, true, digit))
                return entry.value;
        const auto& range = parameter.getNormalisableRange();
        return range.convertTo0to1 (from) < 0.5f ? range.end : range.start;
    }
}

TEST (EngineReadsEveryParameter, EveryListedIdExists)
{
    auto& processor = testsupport::sharedProcessor();
    std::vector<std::string> ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.push_back (ranged->getParameterID().toStdString());

    auto matchesSome = [&ids] (const std::string& pattern)
    {
        char digit = 0;
        return std::any_of (ids.begin(), ids.end(), [&] (const std::string& id) { return patternMatches (pattern, id, true, digit); });
    };
    for (const auto& entry : notReadByEngine)
        EXPECT_TRUE (matchesSome (entry.id)) << "notReadByEngine lists " << entry.id
                                             << ", which no parameter is any more: take it off the list";
    for (const auto& entry : moveOverrides)
        EXPECT_TRUE (matchesSome (entry.id)) << "moveOverrides lists " << entry.id << ", which no parameter is any more";
    for (const auto& rule : contextRules)
        for (const auto& [id, value] : parseSettings (withDigit (std::string (readCheckBase) + " " + rule.settings, '1')))
            EXPECT_TRUE (matchesSome (id)) << "the patch for \"" << rule.idPrefix << "\" sets " << id << ", which no parameter is";
}

TEST (EngineReadsEveryParameter, MovingAParameterChangesTheSoundUnlessListed)
{
    auto& shared = testsupport::sharedProcessor();   // keeps the wavetables built between renders

    ReadCheckProcessorMemory memory;
    std::map<std::string, std::vector<float>> unmovedRenders;

    for (auto* each : shared.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        ASSERT_NE (parameter, nullptr);
        const auto id = parameter->getParameterID().toStdString();
        const auto patch = patchFor (id);
        auto settings = parseSettings (std::string (readCheckBase) + " " + patch.settings);

        auto& unmoved = unmovedRenders[patch.settings];
        if (unmoved.empty())
        {
            unmoved = renderForReadCheck (memory, settings, patch.seconds);
            const float peak = peakOf (unmoved);
            ASSERT_TRUE (peak > 0.001f && peak < 100.0f) << "the patch \"" << patch.settings << "\" plays nothing useful (peak "
                                                         << peak << "): it cannot show whether a parameter is read";
            ASSERT_TRUE (sameBits (unmoved, renderForReadCheck (memory, settings, patch.seconds)))
                << "the patch \"" << patch.settings << "\" sounds different when played twice: no move can be judged";
        }

        // The value the patch holds, the parameter's default where the patch does not set it.
        float from = parameter->convertFrom0to1 (parameter->getDefaultValue());
        for (const auto& [settingId, value] : settings)
            if (settingId == id)
                from = value;
        const float to = movedValue (*parameter, from);
        settings.emplace_back (id, to);

        const auto moved = renderForReadCheck (memory, settings, patch.seconds);
        const bool changed = ! sameBits (moved, unmoved);

        const auto where = "moving " + id + " from " + juce::String (from).toStdString() + " to " + juce::String (to).toStdString()
                           + " in the patch \"" + (patch.settings.empty() ? std::string ("(base only)") : patch.settings) + "\"";
        if (const auto* entry = notReadEntryFor (id))
        {
            EXPECT_FALSE (changed) << id << " is listed in notReadByEngine (" << entry->reason << "), but " << where
                                   << " changes the sound (by up to " << largestDifference (moved, unmoved)
                                   << "): take it off the list";
        }
        else
        {
            EXPECT_TRUE (changed) << where << " leaves every sample as it was: the engine does not read " << id
                                  << ". Read it where the engine works (for a voice setting in "
                                     "engine/voice/SynthVoiceControls.cpp, as filterDrive is read there); or, if it matters "
                                     "only in a patch this test does not play, give it a rule in contextRules; or, if "
                                     "it only matters to the editor or to presets, list it in notReadByEngine with "
                                     "its reason.";
        }
    }
}
