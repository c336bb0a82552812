#include "render/StateFile.h"

#include <vector>

#include "processor/StateDocumentCheck.h"
#include "render/InputFile.h"
#include "render/PluginHost.h"
#include "render/RenderOptions.h"

namespace
{
    juce::String notTaken (const std::filesystem::path& file)
    {
        return "the plug-in does not take the state file: " + shown (file);
    }

    // A copy of a state with every value it keeps as a number from 0 to 1 moved to the far end
    // (below one half to 1, else to 0). JUCE plug-ins such as Kelvor3 keep their state as an XML
    // document in JUCE's binary form, a parameter as an attribute holding its normalised value;
    // attributes whose names hold a colon (Kelvor3's paths, text slots and editor size) are left
    // as they are. Empty when the state is no such document or holds no such value.
    juce::MemoryBlock withEveryValueMoved (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr)
            return {};

        int moved = 0;
        std::vector<juce::XmlElement*> elements { xml.get() };
        while (! elements.empty())
        {
            auto* element = elements.back();
            elements.pop_back();
            for (auto* child : element->getChildIterator())
                elements.push_back (child);

            for (int i = 0; i < element->getNumAttributes(); ++i)
            {
                const auto name = element->getAttributeName (i);
                const auto text = element->getAttributeValue (i).toStdString();
                char* end = nullptr;
                const double value = std::strtod (text.c_str(), &end);
                if (name.containsChar (':') || text.empty() || end != text.c_str() + text.size() || ! (value >= 0.0 && value <= 1.0))
                    continue;
                element->setAttribute (name, value < 0.5 ? 1.0 : 0.0);
                ++moved;
            }
        }

        juce::MemoryBlock result;
        if (moved > 0)
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
}

// A state file is read whole within the plug-in's own state limit, from a regular file or as a
// stream from a pipe: a larger one would be refused by the plug-in after costing its memory and
// time.
juce::String readStateFile (const std::filesystem::path& path, juce::MemoryBlock& state)
{
    if (const auto error = InputFile { "--state", "state file", "state", StateDocumentCheck::maxStateBytes }.read (path, state);
        error.isNotEmpty())
        return error;
    if (state.isEmpty())
        return notTaken (path);
    return {};
}

// Hands the state file's bytes to the plug-in and makes sure it took them: a plug-in drops a
// document it cannot read without a word, and the render would then play another patch.
//
// Taken means that loading the document changed what the plug-in holds, from at least one of
// two starts that differ in every parameter: the plug-in as it was loaded, and the same with
// every value moved. A document the plug-in drops changes neither; one that sets any
// parameter changes at least one of them, also when it is the very patch already there, in
// whatever bytes it was written. The plug-in is left with the document loaded over the first
// start. Where no second start can be made (a state of a form this tool does not know, or one
// the plug-in will not take back), a document that changes nothing counts as taken: there is
// then no telling.
juce::String applyStateFile (PluginHost& host, const juce::MemoryBlock& document, const std::filesystem::path& file)
{
    juce::MemoryBlock start, loaded;
    auto error = host.readState (start);
    if (error.isEmpty())
        error = host.applyState (document);
    if (error.isEmpty())
        error = host.readState (loaded);
    if (error.isNotEmpty() || loaded != start)
        return error;

    const auto moved = withEveryValueMoved (start);
    if (moved.isEmpty())
        return {};

    juce::MemoryBlock otherStart, loadedOverOther;
    error = host.applyState (moved);
    if (error.isEmpty())
        error = host.readState (otherStart);
    if (error.isEmpty())
        error = host.applyState (document);
    if (error.isEmpty())
        error = host.readState (loadedOverOther);
    if (error.isEmpty())
        error = host.applyState (start);
    if (error.isEmpty())
        error = host.applyState (document);
    if (error.isNotEmpty())
        return error;

    if (otherStart != start && loadedOverOther == otherStart)
        return notTaken (file);
    return {};
}
