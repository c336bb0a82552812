// Writes the fuzz targets' seed corpora with the plug-in's own code:
//     kelvor3_fuzz_seeds OUTPUT_FOLDER   (makes OUTPUT_FOLDER/state, /subpreset and /patchimport)
#include <cstdio>
#include <cstring>
#include <random>

#include "FuzzSupport.h"
#include "presets/SubPresets.h"

namespace
{
    void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::MemoryBlock stateOf (Kelvor3AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    // The state with its preset element rewritten by `edit`.
    template <typename Edit>
    juce::MemoryBlock editedState (const juce::MemoryBlock& state, Edit edit)
    {
        // The states given here come from stateOf, so getXmlFromBinary is expected to parse them
        // and return an element.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        edit (*xml);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    void appendFloat (juce::MemoryBlock& bytes, float value)
    {
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        // The bytes are written little-endian whatever the host order, so the seed files are the
        // same on every machine.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        bytes.append (&bits, sizeof bits);
    }

    float valueOf (Kelvor3AudioProcessor& p, const juce::String& paramID)
    {
        for (auto* parameter : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->getParameterID() == paramID)
                    return parameter->getValue();
        // An ID that matches no parameter gives 0.
        return 0.0f;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kelvor3_fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    auto& p = fuzzsupport::processor();
    // The fixed seed makes every run write the same corpus.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // Whole states: the defaults, random values, and the two older forms the reader accepts.
    const auto stateFolder = out.getChildFile ("state");
    const auto defaults = stateOf (p);
    write (stateFolder, "defaults", defaults);

    // setValueNotifyingHost takes normalised values, so each parameter gets a value in 0 to 1, and
    // randomState and the sub-preset seeds below reflect them.
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (unit (random));
    const auto randomState = stateOf (p);
    write (stateFolder, "random", randomState);

    // This removes TxEnt:1 to TxEnt:20 from every preset element and keeps everything else.
    write (stateFolder, "without-text-slots", editedState (randomState, [] (juce::XmlElement& root) {
        for (auto* preset : root.getChildIterator())
            for (int i = 1; i <= 20; ++i)
                preset->removeAttribute ("TxEnt:" + juce::String (i));
    }));
    write (stateFolder, "oldest-form", editedState (randomState, [] (juce::XmlElement& root) {
        for (auto* preset : root.getChildIterator())
        {
            preset->removeAttribute ("PresetPathName:");
            for (int i = 1; i <= 20; ++i)
            {
                preset->removeAttribute ("SubPreset:" + juce::String (i));
                preset->removeAttribute ("TxEnt:" + juce::String (i));
            }
        }
        // The oldest form starts with the preset name as an attribute name.
        juce::XmlElement named ("KVL_Preset");
        named.setAttribute ("Warm_Pad_2", 0);
        // The first preset's attributes are copied after the name attribute, so the name stays the
        // first attribute. It then replaces every child.
        auto* old = root.getChildElement (0);
        for (int i = 0; i < old->getNumAttributes(); ++i)
            named.setAttribute (old->getAttributeName (i), old->getAttributeValue (i));
        root.deleteAllChildElements();
        root.addChildElement (new juce::XmlElement (named));
    }));
    // This holds the default preset followed by a copy of the random state's first preset.
    write (stateFolder, "two-presets", editedState (defaults, [&randomState] (juce::XmlElement& root) {
        auto second = juce::AudioProcessor::getXmlFromBinary (randomState.getData(), (int) randomState.getSize());
        root.addChildElement (new juce::XmlElement (*second->getChildElement (0)));
    }));

    // Documents the state reader refuses before parsing (kept under the fuzzer's 64 KB inputs):
    // deep nesting, a huge attribute count, and text the parser would read for ever.
    auto envelope = [] (const juce::String& text)
    {
        juce::MemoryOutputStream bytes;
        // The envelope holds the four marker bytes, the text's UTF-8 length as a little-endian
        // int, the text and then a terminating zero.
        bytes.write ("VC2!", 4);
        bytes.writeInt ((int) text.getNumBytesAsUTF8());
        bytes << text;
        bytes.writeByte (0);
        return bytes.getMemoryBlock();
    };
    // 5000 openings and 5000 closings take 15000 + 20000 = 35000 bytes, which stays under the 64
    // KB limit.
    write (stateFolder, "nested", envelope (juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000)));
    juce::String attributes;
    // Each attribute takes 7 to 10 bytes by digit count: 70 + 720 + 8100 + 40000 = 48890 bytes in
    // all.
    for (int i = 0; i < 5000; ++i)
        attributes << " a" << i << "=\"1\"";
    write (stateFolder, "huge-attributes", envelope ("<KVL_StateInfo><KVL_Preset" + attributes + "/></KVL_StateInfo>"));
    write (stateFolder, "instruction-in-text", envelope ("<a><b>x</b> <?pi?>y</a>"));

    // Sub-presets: the section number, then the file: "KVL3" and the section's values.
    const auto subFolder = out.getChildFile ("subpreset");
    for (int section = 0; section < numSubPresetSections; ++section)
    {
        juce::MemoryBlock bytes;
        // The fuzz target reduces the first byte modulo numSubPresetSections, so each seed selects
        // its own section.
        const auto sectionByte = (uint8_t) section;
        bytes.append (&sectionByte, 1);
        bytes.append ("KVL3", 4);
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            // Slots after the end mark are not part of the section.
            if (slot.flags == SubPresetST::endMark)
                break;
            // The value written is the parameter's current normalised value, which was randomised
            // above.
            appendFloat (bytes, valueOf (p, slot.paramID));
        }
        write (subFolder, "section-" + juce::String (section), bytes);
    }

    // Previous-version patches: "KVLR" and 701 floats; one whole, one cut short.
    const auto patchFolder = out.getChildFile ("patchimport");
    // The 120-float file stops partway through a patch.
    for (const int count : { 701, 120 })
    {
        juce::MemoryBlock bytes;
        bytes.append ("KVLR", 4);
        for (int i = 0; i < count; ++i)
            appendFloat (bytes, unit (random));
        write (patchFolder, "patch-" + juce::String (count), bytes);
    }

    std::printf ("seed corpora written to %s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
