/*
 * Tests how the processor writes and restores its state. The state is the framework's binary
 * envelope: the four-byte tag, a little-endian text length, a single-line UTF-8 XML document, and
 * a trailing zero. It holds one preset element whose attributes come in a fixed order: path, 20
 * sub-preset paths, 20 text slots, the two editor sizes, then every parameter in order. The
 * helpers move between processor, bytes and XML, and can rewrite the preset element attribute by
 * attribute. This lets the tests build older forms, missing or shifted fields, invalid values and
 * hostile documents. Each test then checks what a restore changes and what it must leave exactly
 * as it was.
 */
#include <cmath>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "processor/StateDocumentCheck.h"
#include "support/TestHelpers.h"

namespace
{
    // The state the processor would give a host right now.
    juce::MemoryBlock stateOf (Kelvor3AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Callers dereference the result, so only valid envelopes are passed here.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    // Wraps XML in the same envelope the processor writes, so the result can be fed to
    // `setStateInformation`.
    juce::MemoryBlock bytesOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    void apply (Kelvor3AudioProcessor& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    // Keeps the processor's order; callers use every entry, so each parameter is expected to be
    // ranged.
    std::vector<juce::RangedAudioParameter*> parametersOf (Kelvor3AudioProcessor& p)
    {
        std::vector<juce::RangedAudioParameter*> result;
        for (auto* parameter : p.getParameters())
            result.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
        return result;
    }

    // Records the normalised value each parameter last announced.
    struct AnnouncedValues : juce::AudioProcessorParameter::Listener
    {
        // Listens on every parameter from construction on; the destructor removes it from each, so
        // no parameter keeps a pointer to a destroyed listener.
        explicit AnnouncedValues (Kelvor3AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : p.getParameters())
                parameter->addListener (this);
        }
        ~AnnouncedValues() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }
        // Keyed by parameter index; a later announcement overwrites an earlier one, so only the
        // last value is kept.
        void parameterValueChanged (int index, float value) override { values[index] = value; }
        void parameterGestureChanged (int, bool) override {}

        Kelvor3AudioProcessor& processor;
        std::map<int, float> values;
    };

    // Rewrites the preset element's attributes through f(name, value) -> keep?, in order.
    juce::MemoryBlock edited (const juce::MemoryBlock& state, std::function<bool (juce::String&, juce::String&)> f)
    {
        // The preset is taken to be the root's first child, as the processor writes it.
        auto xml = xmlOf (state);
        auto* preset = xml->getFirstChildElement();
        // Attributes are copied in their original order; `f` may change the name or value in
        // place, and returning false drops that attribute.
        juce::XmlElement rebuilt (preset->getTagName());
        for (int i = 0; i < preset->getNumAttributes(); ++i)
        {
            auto name = preset->getAttributeName (i);
            auto value = preset->getAttributeValue (i);
            if (f (name, value))
                rebuilt.setAttribute (name, value);
        }
        // The rebuilt root keeps the original tag but holds only the rebuilt preset.
        juce::XmlElement root (xml->getTagName());
        root.addChildElement (new juce::XmlElement (rebuilt));
        return bytesOf (root);
    }

    // A snapshot of the preset manager's text and editor-size fields, compared before and after a
    // restore.
    struct PresetFields
    {
        juce::String path, name;
        juce::StringArray subPresets, texts;
        int w, h, savedW, savedH;

        static PresetFields of (PresetManager& pm)
        {
            // The two arrays are filled below, one entry per slot.
            PresetFields f { pm.presetPath, pm.presetName, {}, {}, pm.guiWidth, pm.guiHeight, pm.savedGuiWidth, pm.savedGuiHeight };
            for (int i = 0; i < 20; ++i)
            {
                f.subPresets.add (pm.subPresetPaths[i]);
                f.texts.add (pm.textEntries[i]);
            }
            return f;
        }

        bool operator== (const PresetFields& o) const
        {
            return path == o.path && name == o.name && subPresets == o.subPresets && texts == o.texts
                   && w == o.w && h == o.h && savedW == o.savedW && savedH == o.savedH;
        }
    };

    void fillPresetFields (PresetManager& pm)
    {
        // The path holds &, quotes, < and >, which must survive XML escaping on the way out and
        // back.
        pm.presetPath = "/presets/Lead & \"Bass\" <1>.kvl";
        for (int i = 0; i < 20; ++i)
        {
            pm.subPresetPaths[i] = "/sub/section " + juce::String (i) + ".kvlosc";
            pm.textEntries[i] = "text " + juce::String (i);
        }
        pm.guiWidth = 1212;
        pm.guiHeight = 773;
    }

    // Sets every parameter through the notifying setter, the same path a host change takes.
    void setAll (Kelvor3AudioProcessor& p, float normalised)
    {
        for (auto* parameter : parametersOf (p))
            parameter->setValueNotifyingHost (normalised);
    }

    // 1 path + 20 sub-presets + 20 text slots + 2 editor sizes come before the first parameter.
    constexpr int headerAttributes = 43;

    // The normalised value a parameter holds after being given x: the real value is snapped to
    // its step, so the normalised form can differ from x in the last bits.
    float heldValue (const juce::RangedAudioParameter& parameter, float x)
    {
        // For a stepped parameter, for example, x = 1.0 goes out to the real range, is snapped,
        // and comes back as the normalised value it actually stores.
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (x));
    }
}

TEST (ProcessorState, FreshStateByteLayout)
{
    auto p = testsupport::makeProcessor();
    const auto state = stateOf (*p);
    const auto* bytes = static_cast<const char*> (state.getData());

    // At least 4 bytes of tag, 4 of length and 1 trailing zero.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length field counts only the text; the whole block is that length plus 9 (tag, length
    // and terminator).
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) n, state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) n);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KVL_StateInfo><KVL_Preset ")) << text.substring (0, 120);
    EXPECT_TRUE (text.endsWith ("/></KVL_StateInfo>"));
    // The document is written on one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (state);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* preset = xml->getFirstChildElement();
    EXPECT_EQ (preset->getTagName(), "KVL_Preset");
    EXPECT_EQ (preset->getNumChildElements(), 0);

    const auto parameters = parametersOf (*p);
    // The attribute count is the 43 header entries plus one per parameter, and the parameter count
    // matches the declared total.
    ASSERT_EQ (preset->getNumAttributes(), headerAttributes + (int) parameters.size());
    EXPECT_EQ ((int) parameters.size(), PluginParameters::numParameters);

    juce::StringArray expectedNames { "PresetPathName:" };
    for (int i = 1; i <= 20; ++i) expectedNames.add ("SubPreset:" + juce::String (i));
    for (int i = 1; i <= 20; ++i) expectedNames.add ("TxEnt:" + juce::String (i));
    expectedNames.add ("GUI_W:");
    expectedNames.add ("GUI_H:");
    for (auto* parameter : parameters)
        expectedNames.add (parameter->getParameterID());

    // Checks the names position by position, so a change in order fails here.
    for (int i = 0; i < preset->getNumAttributes(); ++i)
        EXPECT_EQ (preset->getAttributeName (i), expectedNames[i]) << "position " << i;

    // A fresh instance has sizes 0, written with one decimal.
    EXPECT_EQ (preset->getStringAttribute ("GUI_W:"), "0.0");
    EXPECT_EQ (preset->getStringAttribute ("GUI_H:"), "0.0");

    // Normalised 0 and 1 are written with one decimal, 0.3 with the float's exact digits.
    auto* first = parameters.front();
    // The first parameter is set to each end of its range and the written text is read back from a
    // new state.
    for (auto [value, text] : { std::pair<float, const char*> { 0.0f, "0.0" }, { 1.0f, "1.0" } })
    {
        first->setValueNotifyingHost (value);
        EXPECT_EQ (xmlOf (stateOf (*p))->getFirstChildElement()->getStringAttribute (first->getParameterID()), text);
    }
    // Shows how the XML library writes a float widened to double: 0.3f comes out as all the
    // float's digits.
    juce::XmlElement probe ("probe");
    probe.setAttribute ("v", (double) 0.3f);
    EXPECT_EQ (probe.getStringAttribute ("v"), "0.300000011920929");
}

TEST (ProcessorState, RoundTripAnnouncesExactlyTheWrittenFloats)
{
    auto source = testsupport::makeProcessor();
    // A fixed seed keeps the random parameter values the same on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* parameter : parametersOf (*source))
        parameter->setValueNotifyingHost (unit (random));
    fillPresetFields (*source->presetManager);

    const auto state = stateOf (*source);
    auto expectedFields = PresetFields::of (*source->presetManager);
    // The expected name is the restored path's file name without its extension.
    expectedFields.name = "Lead & \"Bass\" <1>"; // the name follows the restored path
    const auto writtenXml = xmlOf (state);
    const auto* written = writtenXml->getFirstChildElement();

    auto target = testsupport::makeProcessor();
    // The target starts at 0.5 everywhere, so the restore has values to change.
    setAll (*target, 0.5f);
    // Registered after `setAll`, so only announcements made by the restore are recorded.
    AnnouncedValues announced (*target);
    apply (*target, state);

    const auto parameters = parametersOf (*target);
    for (int i = 0; i < (int) parameters.size(); ++i)
    {
        const auto id = parameters[(size_t) i]->getParameterID();
        const auto writtenValue = (float) written->getDoubleAttribute (id);
        // Every parameter must announce, and the value announced must be exactly the float parsed
        // from the written text.
        ASSERT_TRUE (announced.values.count (i)) << id;
        EXPECT_EQ (announced.values[i], writtenValue) << id;
    }

    EXPECT_TRUE (PresetFields::of (*target->presetManager) == expectedFields);

    // Reading leaves the state as it was: the same bytes come back.
    EXPECT_EQ (stateOf (*target), state);
}

TEST (ProcessorState, EditorSizeTravelsWithTheState)
{
    auto p = testsupport::makeProcessor();
    p->presetManager->guiWidth = 1212;
    p->presetManager->guiHeight = 773;
    const auto state = stateOf (*p);
    const auto xml = xmlOf (state);
    const auto* preset = xml->getFirstChildElement();
    EXPECT_EQ (preset->getStringAttribute ("GUI_W:"), "1212.0");
    EXPECT_EQ (preset->getStringAttribute ("GUI_H:"), "773.0");
    // Writing a state copies the current editor size into the saved size.
    EXPECT_EQ (p->presetManager->savedGuiWidth, 1212); // writing makes the current size the saved one
    EXPECT_EQ (p->presetManager->savedGuiHeight, 773);

    auto q = testsupport::makeProcessor();
    apply (*q, state);
    EXPECT_EQ (q->presetManager->guiWidth, 1212);
    EXPECT_EQ (q->presetManager->guiHeight, 773);
    EXPECT_EQ (q->presetManager->savedGuiWidth, 1212);
    EXPECT_EQ (q->presetManager->savedGuiHeight, 773);
    // A restore into an instance with no editor leaves the resize flag at 0.
    EXPECT_EQ (q->presetManager->guiResizePending, 0);
}

TEST (ProcessorState, UserLoadKeepsItsPathHostRestoreTakesTheStatesPath)
{
    auto p = testsupport::makeProcessor();
    p->presetManager->presetPath = "/elsewhere/Stored.kvl";
    const auto state = stateOf (*p);

    auto q = testsupport::makeProcessor();
    q->presetManager->presetPath = "/chosen/Chosen One.kvl";
    // With -1 set, the restore keeps the current path and names the preset from it; with 0 it
    // takes the path stored in the state.
    q->presetManager->applyingUserPreset = -1;
    apply (*q, state);
    EXPECT_EQ (q->presetManager->presetPath, "/chosen/Chosen One.kvl");
    EXPECT_EQ (q->presetManager->presetName, "Chosen One");

    q->presetManager->applyingUserPreset = 0;
    apply (*q, state);
    EXPECT_EQ (q->presetManager->presetPath, "/elsewhere/Stored.kvl");
    EXPECT_EQ (q->presetManager->presetName, "Stored");

    // Empty stored path gives an empty path and an empty name, not "Untitled".
    const auto emptyPath = edited (state, [] (juce::String& name, juce::String& value) {
        if (name == "PresetPathName:") value = {};
        return true;
    });
    apply (*q, emptyPath);
    EXPECT_EQ (q->presetManager->presetPath, "");
    EXPECT_EQ (q->presetManager->presetName, "");
}

TEST (ProcessorState, OlderFormsReadParametersFromTheirOwnPositions)
{
    auto source = testsupport::makeProcessor();
    setAll (*source, 1.0f);
    fillPresetFields (*source->presetManager);
    const auto state = stateOf (*source);

    // Without text slots: the slots stay as they were, parameters start at position 23.
    {
        // Drops all 20 text slots, so the header has 23 attributes: path, 20 sub-presets, two
        // sizes.
        const auto noText = edited (state, [] (juce::String& name, juce::String&) { return ! name.startsWith ("TxEnt:"); });
        auto p = testsupport::makeProcessor();
        // A slot is set beforehand to show that a state without text slots leaves the slots alone.
        p->presetManager->textEntries[4] = "kept";
        setAll (*p, 0.0f);
        apply (*p, noText);
        EXPECT_EQ (p->presetManager->textEntries[4], "kept");
        // The sub-preset paths are still read from their positions.
        EXPECT_EQ (p->presetManager->subPresetPaths[0], source->presetManager->subPresetPaths[0]);
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), heldValue (*parameter, 1.0f)) << parameter->getParameterID();
    }

    // The oldest form: a name attribute, two sizes, then parameters from position 3.
    {
        juce::XmlElement preset ("KVL_Preset");
        // In the oldest form the first attribute's name carries the preset name, with underscores
        // shown as spaces; its value is unused.
        preset.setAttribute ("Warm_Pad_2", "");
        preset.setAttribute ("GUI_W:", 800.0);
        preset.setAttribute ("GUI_H:", 510.0);
        for (auto* parameter : parametersOf (*source))
            preset.setAttribute (parameter->getParameterID(), 1.0);
        // The root's tag is not checked by the reader.
        juce::XmlElement root ("AnyRoot");
        root.addChildElement (new juce::XmlElement (preset));

        auto p = testsupport::makeProcessor();
        p->presetManager->presetPath = "/untouched.kvl";
        setAll (*p, 0.0f);
        apply (*p, bytesOf (root));
        EXPECT_EQ (p->presetManager->presetName, "Warm Pad 2");
        // The oldest form has no path, so the current one stays.
        EXPECT_EQ (p->presetManager->presetPath, "/untouched.kvl");
        EXPECT_EQ (p->presetManager->guiWidth, 800);
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), heldValue (*parameter, 1.0f)) << parameter->getParameterID();
    }
}

TEST (ProcessorState, ParametersAreChosenByPositionAndMatchedByName)
{
    auto source = testsupport::makeProcessor();
    setAll (*source, 1.0f);
    const auto state = stateOf (*source);
    const auto firstId = parametersOf (*source).front()->getParameterID();

    // A missing parameter keeps its current value, not its default.
    {
        // Removes only the first parameter's attribute.
        const auto missing = edited (state, [&] (juce::String& name, juce::String&) { return name != firstId; });
        auto p = testsupport::makeProcessor();
        auto* first = parametersOf (*p).front();
        first->setValueNotifyingHost (0.25f);
        const float before = first->getValue();
        apply (*p, missing);
        // The parameter was set to 0.25 beforehand; a missing attribute leaves that value, not the
        // default.
        EXPECT_EQ (first->getValue(), before);
    }

    // One text slot missing shifts the first parameter to position 42, which is not read.
    {
        // The parameters after the first are still found by name from position 43 on.
        const auto shifted = edited (state, [] (juce::String& name, juce::String&) { return name != "TxEnt:2"; });
        auto p = testsupport::makeProcessor();
        setAll (*p, 0.0f);
        apply (*p, shifted);
        const auto parameters = parametersOf (*p);
        // The first parameter, now at position 42, is not read and keeps 0.
        EXPECT_EQ (parameters.front()->getValue(), 0.0f);
        for (size_t i = 1; i < parameters.size(); ++i)
            EXPECT_EQ (parameters[i]->getValue(), heldValue (*parameters[i], 1.0f)) << parameters[i]->getParameterID();
    }
}

TEST (ProcessorState, InvalidBytesChangeNothingAtAll)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 64);
    fillPresetFields (*p->presetManager);
    // A slot the next block's write position does not reach, in lines that hold a whole ring.
    p->echo.delayLineL[5000] = 0.5;
    // Marks the full ring as written, so slot 5000 counts as content.
    p->echo.writes.slotsWrittenSinceClear = delayLineLength;
    // The state and fields before any invalid input, which every case must leave as they are.
    const auto before = stateOf (*p);
    const auto fields = PresetFields::of (*p->presetManager);

    // Builds an envelope with any tag and any length field, followed by the text and a trailing
    // zero.
    auto withHeader = [] (const char* magic, int n, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (n);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // The cases are: empty, tag only, a zero length with no text, a zero length with empty text, a
    // negative length, a wrong tag, text that is not XML, and text starting with a NUL byte.
    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock ("VC2!", 4),
        juce::MemoryBlock ("VC2!\0\0\0\0", 8),
        withHeader ("VC2!", 0, ""),
        withHeader ("VC2!", -5, "<a/>"),
        withHeader ("XXXX", 4, "<a/>"),
        withHeader ("VC2!", 20, "this is not xml at all"),
        withHeader ("VC2!", 5, "\0<a/>"),
    };

    for (const auto& bytes : cases)
    {
        p->setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (stateOf (*p), before);
        EXPECT_TRUE (PresetFields::of (*p->presetManager) == fields);
        // A rejected state must not ask the echo to clear at the next block.
        EXPECT_FALSE (p->echo.clearRequested.load());
    }
    // Null data with a non-zero size must be refused like the other cases.
    p->setStateInformation (nullptr, 100);
    EXPECT_EQ (stateOf (*p), before);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    // The marked slot survives a processed block, so no clear was requested by any of the invalid
    // inputs.
    EXPECT_EQ (p->echo.readSlot (p->echo.delayLineL, 5000), 0.5);
}

TEST (ProcessorState, RestoreClearsTheEchoAtTheNextBlock)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 64);
    p->echo.delayLineR[100] = 0.7;
    p->echo.writes.slotsWrittenSinceClear = delayLineLength;
    p->echo.writeIndex = 33;

    // A valid restore leaves the echo's line and write position untouched at once, because the
    // echo may be running on the audio thread.
    apply (*p, stateOf (*p));
    EXPECT_EQ (p->echo.readSlot (p->echo.delayLineR, 100), 0.7); // not under a possibly running echo
    EXPECT_EQ (p->echo.writeIndex, 33);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->echo.readSlot (p->echo.delayLineR, 100), 0.0);
    // The clear ran first and set the write position to 0, and one 64-sample block then moved it
    // to 64.
    EXPECT_EQ (p->echo.writeIndex, 64); // cleared to 0 before the block ran
    EXPECT_FALSE (p->echo.clearRequested.load());
}

TEST (ProcessorState, NonFiniteValuesAreSkippedAndOthersClamped)
{
    auto p = testsupport::makeProcessor();
    const auto parameters = parametersOf (*p);
    ASSERT_GE (parameters.size(), 2u);
    const auto firstId = parameters[0]->getParameterID();
    const auto secondId = parameters[1]->getParameterID();

    struct Case { const char* text; float expected; };
    // NaN and ±infinity are skipped (0.25 marks "keep the initial value"), 7 clamps to 1, -3
    // clamps to 0, and non-numeric text reads as 0.
    const Case cases[] = { { "nan", 0.25f }, { "inf", 0.25f }, { "-inf", 0.25f }, { "7.0", 1.0f }, { "-3", 0.0f }, { "abc", 0.0f } };

    for (const auto& c : cases)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (0.25f);
        // The initial value is the snapped value 0.25 turns into, not 0.25 itself.
        const float initial = parameters[0]->getValue();
        const auto state = edited (stateOf (*p), [&] (juce::String& name, juce::String& value) {
            if (name == firstId || name == secondId) value = c.text;
            return true;
        });
        apply (*p, state);
        for (auto* parameter : { parameters[0], parameters[1] })
        {
            const float value = parameter->getValue();
            EXPECT_TRUE (std::isfinite (value)) << c.text;
            // Skipped cases must equal the initial value; the other cases must equal the clamped
            // target after snapping.
            EXPECT_EQ (value, c.expected == 0.25f ? initial : parameter->convertTo0to1 (parameter->convertFrom0to1 (c.expected)))
                << c.text << " " << parameter->getParameterID();
        }
        // A state written afterwards holds only values in 0..1.
        const auto reread = xmlOf (stateOf (*p));
        const double written = reread->getFirstChildElement()->getDoubleAttribute (firstId);
        EXPECT_TRUE (written >= 0.0 && written <= 1.0) << c.text;
    }
}

TEST (ProcessorState, StoredEditorSizesAreCheckedAndResizeOnlyAPendingEditor)
{
    auto p = testsupport::makeProcessor();
    const auto base = stateOf (*p);
    // Edits only the two size attributes of a fresh state.
    auto withSize = [&] (const juce::String& w, const juce::String& h)
    {
        return edited (base, [&] (juce::String& name, juce::String& value) {
            if (name == "GUI_W:") value = w;
            if (name == "GUI_H:") value = h;
            return true;
        });
    };

    // The stored size is kept as stored; the open editor is resized to it held inside the
    // editor's limits (505..2020 by 322..1288), each dimension on its own.
    struct Case { const char* w; const char* h; int expectW; int expectH; int editorW; int editorH; };
    // The stored size is taken as written, with decimals cut. A negative, non-finite or overlarge
    // width is stored as 0, and the editor then gets 1010 by 644 even though the height 700 is in
    // range.
    const Case cases[] = {
        { "3000", "1900", 3000, 1900, 2020, 1288 },
        { "32767", "20000", 32767, 20000, 2020, 1288 },
        { "3000", "100", 3000, 100, 2020, 322 },
        { "1", "1", 1, 1, 505, 322 },
        { "-5", "700", 0, 700, 1010, 644 },
        { "nan", "700", 0, 700, 1010, 644 },
        { "1e12", "700", 0, 700, 1010, 644 },
        { "1212.9", "773.2", 1212, 773, 1212, 773 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + c.h);
        // Opening an editor sets the resize flag to -1, and a restore then resizes it and sets the
        // flag to 0.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (p->presetManager->guiResizePending, -1);
        apply (*p, withSize (c.w, c.h));
        EXPECT_EQ (p->presetManager->guiWidth, c.expectW);
        // The height is checked through the saved value, the width through the current value; both
        // must hold the stored number.
        EXPECT_EQ (p->presetManager->savedGuiHeight, c.expectH);
        EXPECT_EQ (p->presetManager->guiResizePending, 0);

        EXPECT_EQ (editor->getWidth(), c.editorW);
        EXPECT_EQ (editor->getHeight(), c.editorH);

        // Once no resize is pending, a restore leaves the open editor alone.
        const auto width = editor->getWidth();
        // With the flag now 0, a second restore stores the new size but leaves the open editor's
        // width.
        apply (*p, withSize ("900", "574"));
        EXPECT_EQ (editor->getWidth(), width);

        // Reported before deletion, as a host would, so the processor drops its editor; the saved
        // sizes are then zeroed so each case starts alike.
        p->editorBeingDeleted (editor.get());
        editor.reset();
        p->presetManager->savedGuiWidth = p->presetManager->savedGuiHeight = 0;
    }
}

// The one program is named after the default patch file the instance applied, and keeps that
// name whatever is loaded later (hosts key presets on it).
TEST (ProcessorState, ConstructionAppliesTheDefaultPatchAndNamesTheProgramAfterIt)
{
    // Default patch files are looked up in a "Presets" folder under the preset root, emptied here
    // before each stage.
    const auto presets = testsupport::presetRoot().getChildFile ("Presets");
    presets.deleteRecursively();
    presets.createDirectory();

    // Saves the state of a processor with every parameter at `value` and the given stored path as
    // a file in that folder.
    auto writePreset = [&] (const juce::String& fileName, float value, const juce::String& storedPath)
    {
        auto maker = testsupport::makeProcessor();
        setAll (*maker, value);
        maker->presetManager->presetPath = storedPath;
        const auto state = stateOf (*maker);
        presets.getChildFile (fileName).replaceWithData (state.getData(), state.getSize());
    };

    // Neither file: defaults and "Untitled".
    {
        auto p = testsupport::makeProcessor();
        EXPECT_EQ (p->presetManager->presetName, "Untitled");
        // Without a default file the program is named "Default".
        EXPECT_EQ (p->getProgramName (0), "Default");
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }

    // Only the fallback.
    writePreset ("Kelvor Moods.kvl", 1.0f, "/somewhere/Kelvor Moods.kvl");
    {
        auto p = testsupport::makeProcessor();
        EXPECT_EQ (p->presetManager->presetName, "Kelvor Moods");
        EXPECT_EQ (p->presetManager->presetPath, presets.getChildFile ("Kelvor Moods.kvl").getFullPathName());
        EXPECT_EQ (p->getProgramName (0), "Kelvor Moods");
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), heldValue (*parameter, 1.0f)) << parameter->getParameterID();

        // A preset the user loads and a host's restore leave the program's name.
        writePreset ("Lead.kvl", 0.5f, "/somewhere/Lead.kvl");
        // A user load applies the file and renames the preset, but the program's name stays the
        // one from construction.
        ASSERT_TRUE (p->presetManager->applyPresetFile (presets.getChildFile ("Lead.kvl"), true));
        EXPECT_EQ (p->presetManager->presetName, "Lead");
        apply (*p, stateOf (*p));
        EXPECT_EQ (p->getProgramName (0), "Kelvor Moods");
        presets.getChildFile ("Lead.kvl").deleteFile();
    }

    // "Default" wins; the name comes from the path stored in it, the path is the file's own.
    writePreset ("Default.kvl", 0.0f, "/elsewhere/Init.kvl");
    {
        auto p = testsupport::makeProcessor();
        EXPECT_EQ (p->presetManager->presetName, "Init");
        EXPECT_EQ (p->presetManager->presetPath, presets.getChildFile ("Default.kvl").getFullPathName());
        EXPECT_EQ (p->getProgramName (0), "Default");
        // No parsed state element is kept after construction.
        EXPECT_EQ (p->presetManager->stateElement, nullptr);
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), 0.0f);
    }

    presets.deleteRecursively();
}

TEST (ProcessorState, FuzzedStatesNeverBreakTheProcessor)
{
    auto p = testsupport::makeProcessor();
    const auto valid = stateOf (*p);
    // A fixed seed keeps the 300 fuzzed states the same on every run.
    std::mt19937 random (2024);
    auto byte = [&] { return (char) std::uniform_int_distribution<int> (0, 255) (random); };

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock bytes;
        // The four kinds of damage rotate, 75 rounds each.
        switch (round % 4)
        {
            case 0: // random bytes behind a valid header
                bytes = valid;
                // Overwrites bytes after the tag and length at random strides of 1 to 50.
                for (size_t i = 8; i < bytes.getSize(); i += 1 + (size_t) (random() % 50))
                    bytes[i] = byte();
                break;
            case 1: // truncated
                // Keeps a random prefix shorter than the whole state, from empty upward.
                bytes = juce::MemoryBlock (valid.getData(), (size_t) (random() % valid.getSize()));
                break;
            case 2: // a lying length
                bytes = valid;
                juce::ByteOrder::littleEndianInt (bytes.getData());
                *reinterpret_cast<juce::uint32*> (static_cast<char*> (bytes.getData()) + 4) = (juce::uint32) random();
                break;
            default: // numbers replaced by garbage
                // About one value in three becomes a printable character followed by a number;
                // every attribute with a name is kept.
                bytes = edited (valid, [&] (juce::String& name, juce::String& value) {
                    if (random() % 3 == 0)
                        value = juce::String::charToString ((juce::juce_wchar) (32 + random() % 90)) + juce::String ((double) random() / 1e3);
                    return name.isNotEmpty();
                });
                break;
        }

        p->setStateInformation (bytes.getData(), (int) bytes.getSize());

        // Whatever was read, each parameter stays finite and inside 0..1.
        for (auto* parameter : parametersOf (*p))
        {
            const float value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getParameterID();
        }
        // No parsed state element is kept after any attempt.
        ASSERT_EQ (p->presetManager->stateElement, nullptr);
    }
}

namespace
{
    // The framework's byte envelope around any text.
    juce::MemoryBlock envelope (const juce::String& text)
    {
        // The length field counts the text's UTF-8 bytes, matching the layout checked in
        // FreshStateByteLayout.
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Concatenates `piece` `times` times.
    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < times; ++i)
            out << piece;
        return out.toString();
    }

    // The attributes of a state of our own form, path first, every parameter at `value`.
    juce::String presetAttributes (Kelvor3AudioProcessor& p, const juce::String& pathAttribute, const char* value)
    {
        // The header in the writer's order, with empty slots and zero sizes; the path attribute is
        // passed whole, so a test can change its quoting or spacing.
        juce::String attributes = pathAttribute;
        for (int i = 1; i <= 20; ++i)
            attributes << " SubPreset:" << i << "=\"\"";
        for (int i = 1; i <= 20; ++i)
            attributes << " TxEnt:" << i << "=\"\"";
        attributes << " GUI_W:=\"0.0\" GUI_H:=\"0.0\"";
        for (auto* parameter : parametersOf (p))
            attributes << " " << parameter->getParameterID() << "=\"" << value << "\"";
        return attributes;
    }

    // A full document with the fixed path "/x/Hostile.kvl"; `extra` lands after the parameters,
    // inside the preset element.
    juce::String presetDocument (Kelvor3AudioProcessor& p, const char* value, const juce::String& extra = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KVL_StateInfo><KVL_Preset "
               + presetAttributes (p, "PresetPathName:=\"/x/Hostile.kvl\"", value) + extra + "/></KVL_StateInfo>";
    }

    // Attribute names a0, a1, … are all distinct.
    juce::String manyAttributes (int count)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < count; ++i)
            out << " a" << i << "=\"1\"";
        return out.toString();
    }
}

TEST (ProcessorState, HostileDocumentsAreRefusedBeforeParsingAndChangeNothing)
{
    auto p = testsupport::makeProcessor();
    // Our own state, with one byte that is not UTF-8 in its preset path.
    const auto ourStateWithByte = [&] (char byte)
    {
        // Swaps the first letter of "Hostile" for the given byte, leaving the rest of a valid
        // state.
        auto text = presetDocument (*p, "1").toStdString();
        return text.replace (text.find ("Hostile"), 1, 1, byte);
    };
    p->prepareToPlay (48000.0, 64);
    fillPresetFields (*p->presetManager);
    const auto before = stateOf (*p);
    const auto fields = PresetFields::of (*p->presetManager);

    struct Case { const char* name; juce::String text; };
    const Case cases[] = {
        // 30,000 levels: overflows the parser's stack.
        { "nested 30,000 deep", repeated ("<a>", 30000) + repeated ("</a>", 30000) },
        { "nested past the limit", repeated ("<a>", StateDocumentCheck::maxDepth + 1) + repeated ("</a>", StateDocumentCheck::maxDepth + 1) },
        // Interned attribute names: minutes with 300,000.
        { "300,000 attributes", "<a><b" + manyAttributes (300000) + "/></a>" },
        { "our state with too many attributes", presetDocument (*p, "1", repeated (" pad=\"0\"", StateDocumentCheck::maxAttributes)) },
        // A document the parser would take whole, refused by its size before it is read.
        { "our state grown past the size limit", presetDocument (*p, "1", " pad=\"" + repeated ("x", (int) StateDocumentCheck::maxStateBytes) + "\"") },
        { "too many elements", "<a>" + repeated ("<b/>", StateDocumentCheck::maxElements) + "</a>" },
        // The parser reads the text before a processing instruction again and again, for ever.
        { "instruction inside text", "<a><b>x</b> <?pi?>y</a>" },
        { "document type with entities", "<!DOCTYPE a [<!ENTITY e \"<b><b><b>\">]><a>&e;</a>" },
        { "unknown entity", "<a>&<b><b><b>;</a>" },
    };

    // Broken UTF-8 sequences where the text ends (in text, a value, a name) and inside; in a
    // closing tag the parser jumps by the broken sequences' announced lengths, past the end.
    const std::string brokenTexts[] { "<a><b>[[\xff\xff\xff\xff\xff", "<a b='x\xf0", "<a\xe3", "<a>\xff\xfe</a>",
                                      "<a b='\xc3'/>", "<a><b>x</\xff\xff\xff\xff\xff\xff\xff\xff>y</a",
                                      ourStateWithByte ('\xe9') };

    // Every case must leave the written state, the preset fields and the echo's clear request
    // exactly as they were.
    auto expectUnchanged = [&] (const juce::MemoryBlock& bytes)
    {
        p->setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (stateOf (*p), before);
        EXPECT_TRUE (PresetFields::of (*p->presetManager) == fields);
        EXPECT_FALSE (p->echo.clearRequested.load());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectUnchanged (envelope (c.text));
    }
    for (const auto& text : brokenTexts)
    {
        SCOPED_TRACE (text);
        // These envelopes carry the raw bytes with the byte count as length and no trailing zero.
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        expectUnchanged (out.getMemoryBlock());
    }
}

TEST (ProcessorState, DocumentsInsideTheLimitsAreReadAsBefore)
{
    // Comments, instructions, single quotes, references and CDATA are read as the parser reads them.
    auto p = testsupport::makeProcessor();
    // Uses a declaration, comments, an instruction, CDATA, character references, spaces around "="
    // and single quotes; the expected path shows the references in the value resolved.
    const auto handEdited = "<?xml version=\"1.0\"?>\n<!-- saved by hand --> <KVL_StateInfo>\n <?note?> <![CDATA[x]]> text &amp; &#233; &#xE9;\n"
                            " <KVL_Preset " + presetAttributes (*p, "PresetPathName: = '/x/H&#xe9;&APOS;s'", "1") + " />\n</KVL_StateInfo>";

    struct Case { const char* name; juce::String text; juce::String expectedPath; };
    const Case cases[] = {
        { "hand-edited", handEdited, juce::CharPointer_UTF8 ("/x/H\xc3\xa9's") },
        { "as deep as allowed", presetDocument (*p, "1").replace ("/></KVL_StateInfo>", ">" + repeated ("<a>", StateDocumentCheck::maxDepth - 2)
                                    + repeated ("</a>", StateDocumentCheck::maxDepth - 2) + "</KVL_Preset></KVL_StateInfo>"), "/x/Hostile.kvl" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setAll (*p, 0.0f);
        p->presetManager->presetPath = "/before.kvl";
        const auto bytes = envelope (c.text);
        p->setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (p->presetManager->presetPath, c.expectedPath);
        for (auto* parameter : parametersOf (*p))
            EXPECT_EQ (parameter->getValue(), heldValue (*parameter, 1.0f)) << parameter->getParameterID();
    }
}

TEST (ProcessorState, AParameterTakesTheFirstValueOfItsName)
{
    auto p = testsupport::makeProcessor();
    const auto id = parametersOf (*p).front()->getParameterID();
    // The parameter stands at its own position with 0, and again later with 1.
    const auto text = presetDocument (*p, "0", " " + id + "=\"1\"");
    setAll (*p, 0.5f);
    const auto bytes = envelope (text);
    p->setStateInformation (bytes.getData(), (int) bytes.getSize());
    // The first occurrence wins, so the value is 0, not 1.
    EXPECT_EQ (parametersOf (*p).front()->getValue(), 0.0f);
}

TEST (ProcessorState, OverlongStoredTextsAreDroppedSoTheNextStateLoads)
{
    // A path, a sub-preset path, a text slot and an oldest-form name of a megabyte each: no file
    // system has such a path, and carried on they would make every state after it that large.
    auto p = testsupport::makeProcessor();
    // One mebibyte of text, far past the stored-text limit.
    const auto huge = repeated ("p", 1 << 20);
    // Exactly at the limit, which must still be kept.
    const auto longest = repeated ("q", StateDocumentCheck::maxStoredTextLength);
    struct Case { const char* name; juce::String attributes; juce::String expectedPath, expectedName; };
    // The overlong path, SubPreset:3 and TxEnt:7 are all dropped to empty. A path of exactly the
    // limit is kept, and its name is the same text because it has no folder or extension.
    const Case cases[] = {
        { "overlong path", presetAttributes (*p, "PresetPathName:=\"/" + huge + ".kvl\"", "1").replace ("SubPreset:3=\"\"", "SubPreset:3=\"" + huge + "\"")
                                                                                          .replace ("TxEnt:7=\"\"", "TxEnt:7=\"" + huge + "\""), "", "" },
        { "longest path kept", presetAttributes (*p, "PresetPathName:=\"" + longest + "\"", "1"), longest, longest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setAll (*p, 0.0f);
        const auto bytes = envelope ("<KVL_StateInfo><KVL_Preset " + c.attributes + "/></KVL_StateInfo>");
        p->setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_EQ (p->presetManager->presetPath, c.expectedPath);
        EXPECT_EQ (p->presetManager->presetName, c.expectedName);
        // Indexes 2 and 6 are SubPreset:3 and TxEnt:7, which hold the overlong text in the first
        // case.
        EXPECT_EQ (p->presetManager->subPresetPaths[2], "");
        EXPECT_EQ (p->presetManager->textEntries[6], "");
        for (auto* parameter : parametersOf (*p))
            ASSERT_EQ (parameter->getValue(), heldValue (*parameter, 1.0f)) << parameter->getParameterID();

        // What is saved next is small and loads into a fresh instance.
        const auto saved = stateOf (*p);
        // The next state stays under 64 KiB once the overlong texts are dropped.
        EXPECT_LT (saved.getSize(), (size_t) 64 << 10);
        auto fresh = testsupport::makeProcessor();
        apply (*fresh, saved);
        // A fresh instance restores it and writes the same bytes back.
        EXPECT_EQ (stateOf (*fresh), saved);
    }

    // The oldest form's name comes from an attribute name: an overlong one is dropped too.
    const auto oldest = envelope ("<KVL_StateInfo><KVL_Preset " + huge + "=\"\" GUI_W:=\"0\" GUI_H:=\"0\"/></KVL_StateInfo>");
    p->setStateInformation (oldest.getData(), (int) oldest.getSize());
    EXPECT_EQ (p->presetManager->presetName, "");
}
