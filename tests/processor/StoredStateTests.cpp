#include <functional>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

// A state written by an earlier build (tests/data/automated-state.kvl) must keep meaning the same
// choices: hosts and presets store list parameters as fractions of their range, so a list that
// gains or loses an entry would silently move them. The codes are checked as the engine reads
// them, through the value mirror.
namespace
{
    juce::MemoryBlock storedState()
    {
        juce::MemoryBlock bytes;
        const auto file = juce::File (KELVOR3_TEST_DATA).getChildFile ("automated-state.kvl");
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    struct StoredCode
    {
        const char* id;
        std::function<int (const PluginParameters&)> read;
        int expected;
    };

   #define K3_STORED_CODE(id, expected) { #id, [] (const PluginParameters& p) { return (int) p.id.get(); }, expected }
    const StoredCode storedCodes[] {
        K3_STORED_CODE (osc1Waveform, 1),     K3_STORED_CODE (osc2Waveform, 3),     K3_STORED_CODE (subWaveform, 1),
        K3_STORED_CODE (noiseType, 4),        K3_STORED_CODE (oscCombo, 7),
        K3_STORED_CODE (filterLpStyle, 0),    K3_STORED_CODE (filterSvSlope, 2),    K3_STORED_CODE (filterMilkSlope, 1),
        K3_STORED_CODE (filterAcidSlope, 1),
        K3_STORED_CODE (hfoShape, 1),         K3_STORED_CODE (hfoTarget, 6),
        K3_STORED_CODE (lfo1Shape, 8),        K3_STORED_CODE (lfo2Shape, 7),        K3_STORED_CODE (lfo3Shape, 5),
        K3_STORED_CODE (lfo1Target, 8),       K3_STORED_CODE (lfo2Target, 9),       K3_STORED_CODE (lfo3Target, 12),
        K3_STORED_CODE (lfo1Rate, 4),         K3_STORED_CODE (lfo2Rate, 1),         K3_STORED_CODE (lfo3Rate, 12),
        K3_STORED_CODE (modEnv1Target, 6),    K3_STORED_CODE (modEnv2Target, 3),    K3_STORED_CODE (modEnv3Target, 11),
        K3_STORED_CODE (playMode, 1),         K3_STORED_CODE (arpType, 2),          K3_STORED_CODE (seqRate, 7),
        K3_STORED_CODE (echoRate, 1),         K3_STORED_CODE (noteSeqScale, 2),
    };
   #undef K3_STORED_CODE
}

TEST (StoredState, ListChoicesOfAnEarlierBuildMeanTheSameEngineCodes)
{
    const auto bytes = storedState();
    ASSERT_GT (bytes.getSize(), 0u);
    auto processor = testsupport::makeProcessor();
    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

    for (const auto& code : storedCodes)
    {
        SCOPED_TRACE (code.id);
        EXPECT_EQ (code.read (processor->pluginParameters), code.expected);
    }
}

// Every attribute the fixture holds comes back with the same name, value and place. The one
// allowance is for parameters added since it was written: the fixture lacks their attributes, so
// each must be written as a fresh instance writes it, and with those taken out the state is the
// fixture, byte for byte.
TEST (StoredState, RestoredStateIsWrittenBackByteForByte)
{
    const auto bytes = storedState();
    ASSERT_GT (bytes.getSize(), 0u);
    auto processor = testsupport::makeProcessor();
    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

    juce::MemoryBlock written, freshState;
    processor->getStateInformation (written);
    testsupport::makeProcessor()->getStateInformation (freshState);

    const auto stored = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    const auto restored = juce::AudioProcessor::getXmlFromBinary (written.getData(), (int) written.getSize());
    const auto fresh = juce::AudioProcessor::getXmlFromBinary (freshState.getData(), (int) freshState.getSize());
    ASSERT_TRUE (stored != nullptr && restored != nullptr && fresh != nullptr);
    auto* storedPreset = stored->getFirstChildElement();
    auto* restoredPreset = restored->getFirstChildElement();
    auto* freshPreset = fresh->getFirstChildElement();
    ASSERT_TRUE (storedPreset != nullptr && restoredPreset != nullptr && freshPreset != nullptr);

    for (auto* parameter : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).getParameterID();
        if (storedPreset->hasAttribute (id))
            continue;
        EXPECT_EQ (restoredPreset->getStringAttribute (id), freshPreset->getStringAttribute (id))
            << id << " is new since the fixture and must be written at its default";
        restoredPreset->removeAttribute (id);
    }

    // Name the first attribute that moved, changed or went missing.
    for (int i = 0; i < storedPreset->getNumAttributes(); ++i)
    {
        const auto name = storedPreset->getAttributeName (i);
        if (restoredPreset->getAttributeName (i) != name || restoredPreset->getAttributeValue (i) != storedPreset->getAttributeValue (i))
        {
            ADD_FAILURE() << "attribute " << i << " " << name << "=\"" << storedPreset->getAttributeValue (i) << "\" came back as "
                          << restoredPreset->getAttributeName (i) << "=\"" << restoredPreset->getAttributeValue (i) << "\"";
            break;
        }
    }

    juce::MemoryBlock trimmed;
    juce::AudioProcessor::copyXmlToBinary (*restored, trimmed);
    EXPECT_TRUE (trimmed == bytes) << "the state's bytes changed on the way through";
}
