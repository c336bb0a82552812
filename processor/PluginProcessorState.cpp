// The processor's state: every parameter's normalised value plus the preset manager's path,
// sub-preset paths, text slots and editor size, as one XML element in JUCE's binary envelope.
// A whole-preset file is exactly these bytes.
#include <cmath>
#include <limits>
#include <unordered_map>

#include "processor/PluginProcessor.h"
#include "processor/StateDocumentCheck.h"

namespace
{
    const char* const rootTag = "KVL_StateInfo";
    const char* const presetTag = "KVL_Preset";
    const char* const presetPathKey = "PresetPathName:";
    const char* const subPresetKey = "SubPreset:";
    const char* const textEntryKey = "TxEnt:";
    const char* const widthKey = "GUI_W:";
    const char* const heightKey = "GUI_H:";

    constexpr int slotCount = 20;

    // Attributes before the first parameter, by form: current, without text slots, oldest.
    constexpr int currentFormHeader = 43;
    constexpr int noTextSlotsBase = 20;
    constexpr int currentFormBase = 40;
    constexpr int sizeAttributes = 3; // base + 3 is the first parameter position

    // The reader takes a document of a few whole states (four of ours fit).
    static_assert (4 * (currentFormHeader + PluginParameters::numParameters) <= StateDocumentCheck::maxAttributes,
                   "the state reader's attribute limit no longer leaves room for the parameters");

    // A stored editor size: negative, non-numeric or too large counts as none.
    int storedSize (const juce::XmlElement& element, const char* key)
    {
        const double value = element.getDoubleAttribute (key, 0.0);
        if (! std::isfinite (value) || value < 0.0 || value >= (double) std::numeric_limits<int>::max())
            return 0;
        return (int) value;
    }

    // A stored path or text: one longer than any file system's path is dropped, so the state
    // written next stays loadable.
    juce::String storedText (juce::String text)
    {
        return text.length() <= StateDocumentCheck::maxStoredTextLength ? text : juce::String();
    }

    juce::String storedText (const juce::XmlElement& element, const juce::String& key)
    {
        return storedText (element.getStringAttribute (key));
    }

    // The framework's byte form of an XML state, read by its own rules, with the document
    // checked before it reaches the parser.
    std::unique_ptr<juce::XmlElement> parseStateBytes (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
        if (data == nullptr || sizeInBytes < 9 || (size_t) sizeInBytes > StateDocumentCheck::maxStateBytes
            || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length <= 0)
            return {};

        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
        if (! StateDocumentCheck::isWithinLimits (text))
            return {};
        return juce::parseXML (text);
    }
}

void Kelvor3AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement preset (presetTag);
    {
        auto& pm = *presetManager;
        const std::lock_guard<std::mutex> lock (pm.fieldLock);

        preset.setAttribute (presetPathKey, pm.presetPath);
        for (int i = 0; i < slotCount; ++i)
            preset.setAttribute (subPresetKey + juce::String (i + 1), pm.subPresetPaths[i]);
        for (int i = 0; i < slotCount; ++i)
            preset.setAttribute (textEntryKey + juce::String (i + 1), pm.textEntries[i]);

        pm.savedGuiWidth = pm.guiWidth;
        preset.setAttribute (widthKey, (double) pm.guiWidth);
        pm.savedGuiHeight = pm.guiHeight;
        preset.setAttribute (heightKey, (double) pm.guiHeight);
    }

    for (auto* parameter : parametersInOrder)
        preset.setAttribute (parameter->getParameterID(), (double) parameter->getValue());

    juce::XmlElement root (rootTag);
    root.addChildElement (new juce::XmlElement (std::move (preset)));

    destData.reset();
    copyXmlToBinary (root, destData);
}

void Kelvor3AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const StateRestoreMark::Scope restoring (stateRestoreMark);

    const auto xml = parseStateBytes (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto& pm = *presetManager;
    bool resizeEditor = false;
    int restoredWidth = 0, restoredHeight = 0;

    for (auto* element : xml->getChildIterator())
    {
        const int count = element->getNumAttributes();
        int base = 0;
        {
            const std::lock_guard<std::mutex> lock (pm.fieldLock);
            pm.stateElement = element;

            if (element->hasAttribute (presetPathKey))
            {
                if (pm.applyingUserPreset == 0)
                    pm.presetPath = storedText (*element, presetPathKey);
                pm.presetName = juce::File::createFileWithoutCheckingPath (pm.presetPath).getFileNameWithoutExtension();

                for (int i = 0; i < slotCount; ++i)
                    pm.subPresetPaths[i] = storedText (*element, subPresetKey + juce::String (i + 1));

                base = noTextSlotsBase;
                if (element->hasAttribute (textEntryKey + juce::String (1)))
                {
                    for (int i = 0; i < slotCount; ++i)
                        pm.textEntries[i] = storedText (*element, textEntryKey + juce::String (i + 1));
                    base = currentFormBase;
                }
            }
            else
            {
                pm.presetName = count > 0 ? storedText (element->getAttributeName (0).replaceCharacter ('_', ' ')) : juce::String();
            }

            pm.guiWidth = pm.savedGuiWidth = storedSize (*element, widthKey);
            pm.guiHeight = pm.savedGuiHeight = storedSize (*element, heightKey);

            if (pm.guiResizePending != 0)
            {
                pm.guiResizePending = 0;
                resizeEditor = pm.savedGuiWidth != 0 && pm.savedGuiHeight != 0;
                const auto size = PresetManager::clampEditorSize ({ pm.savedGuiWidth, pm.savedGuiHeight });
                restoredWidth = size.x;
                restoredHeight = size.y;
            }
        }

        applyParameterAttributes (*element, base + sizeAttributes);
    }

    {
        const std::lock_guard<std::mutex> lock (pm.fieldLock);
        pm.stateElement = nullptr;
    }

    if (resizeEditor)
        resizeActiveEditor (restoredWidth, restoredHeight);

    echo.requestClear();
}

void Kelvor3AudioProcessor::applyParameterAttributes (const juce::XmlElement& element, int firstPosition)
{
    // One walk of the attribute list (looking an attribute up by position or by name walks the
    // list each time). A value named "base64:..." comes back decoded and renamed: no parameter
    // has such a name, so those are passed over.
    juce::NamedValueSet attributes;
    attributes.setFromXmlAttributes (element);

    // Which attributes are parameters is decided by position; each takes the value of the first
    // attribute with its name.
    std::unordered_map<juce::RangedAudioParameter*, const juce::var*> firstValues;
    for (const auto& attribute : attributes)
        if (! attribute.value.isBinaryData())
            if (const auto found = parametersById.find (attribute.name.toString()); found != parametersById.end())
                firstValues.emplace (found->second, &attribute.value);

    for (int j = firstPosition; j < attributes.size(); ++j)
    {
        const auto& attribute = *(attributes.begin() + j);
        if (attribute.value.isBinaryData())
            continue;

        const auto found = parametersById.find (attribute.name.toString());
        if (found == parametersById.end())
            continue;

        const double stored = firstValues[found->second]->toString().getDoubleValue();
        if (! std::isfinite (stored))
            continue;

        const float value = juce::jlimit (0.0f, 1.0f, (float) stored);
        found->second->setValue (value);
        found->second->sendValueChangedMessageToListeners (value);
    }
}

void Kelvor3AudioProcessor::resizeActiveEditor (int width, int height)
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;
    {
        const juce::ScopedLock lock (getCallbackLock());
        editor = getActiveEditor();
    }

    if (editor == nullptr)
        return;

    auto resize = [editor, width, height]
    {
        if (editor != nullptr)
            editor->setSize (width, height);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        resize();
    else
        juce::MessageManager::callAsync (resize);
}
