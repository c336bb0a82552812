#include "render/PluginHost.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
    // JUCE's VST3 host keeps the component's bytes base64-encoded in this XML element.
    const char* const vst3StateTag = "VST3PluginState";
    const char* const vst3ComponentTag = "IComponent";

    // JUCE's VST3 client appends its own data to the component state, closed by this marker.
    const char* const jucePrivateDataMarker = "JUCEPrivateData";

    juce::MemoryBlock stripJucePrivateData (const juce::MemoryBlock& component)
    {
        const auto markerLength = std::strlen (jucePrivateDataMarker);
        const auto size = component.getSize();

        if (size < markerLength + 2 * sizeof (juce::uint64))
            return component;

        auto* bytes = static_cast<const char*> (component.getData());
        if (std::memcmp (bytes + size - markerLength, jucePrivateDataMarker, markerLength) != 0)
            return component;

        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, bytes + size - markerLength - sizeof (juce::uint64), sizeof (juce::uint64));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

        const auto trailer = privateSize + markerLength + 2 * sizeof (juce::uint64);
        if (trailer > size)
            return component;

        return juce::MemoryBlock (bytes, (size_t) (size - trailer));
    }

    // The URI of the plug-in that an LV2 bundle's manifest declares.
    juce::String uriFromBundle (const juce::File& bundle)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        const auto marker = manifest.indexOf ("a lv2:Plugin");
        if (marker < 0)
            return {};

        const auto open = manifest.substring (0, marker).lastIndexOfChar ('<');
        const auto close = manifest.indexOfChar (open, '>');
        if (open < 0 || close < 0)
            return {};

        return manifest.substring (open + 1, close);
    }

    // A preset document in the form lilv reads, holding the JUCE client's state string.
    juce::String lv2StateDocument (const juce::String& uri, const juce::MemoryBlock& pluginState)
    {
        return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "<urn:kelvor3-render:state>\n"
               "    a pset:Preset ;\n"
               "    lv2:appliesTo <" + uri + "> ;\n"
               "    state:state [\n"
               "        <" + uri + ":StateString> \"" + pluginState.toBase64Encoding() + "\"\n"
               "    ] .\n";
    }
}

PluginHost::PluginHost()
{
    auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/kelvor3-render-XXXXXX").toStdString();
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));

    formats.addFormat (new juce::VST3PluginFormat());

    // JUCE's LV2 format writes the LV2 standard's own bundles (lv2core and the like) into a
    // folder of its own in the temporary folder as it is made: pointing TMPDIR at our folder
    // meanwhile keeps that folder inside ours, so that removing ours removes it too.
    const char* const tmpdir = std::getenv ("TMPDIR");
    const auto previous = tmpdir != nullptr ? std::optional<std::string> (tmpdir) : std::nullopt;
    if (folder != juce::File())
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    formats.addFormat (new juce::LV2PluginFormat());
    if (previous.has_value())
        setenv ("TMPDIR", previous->c_str(), 1);
    else
        unsetenv ("TMPDIR");
}

juce::String PluginHost::load (const juce::String& pluginPathOrUri, double sampleRate, int blockSize)
{
    juce::AudioPluginFormat* format = nullptr;
    juce::String identifier = pluginPathOrUri;
    const juce::File asFile = juce::File::getCurrentWorkingDirectory().getChildFile (pluginPathOrUri);

    for (auto* candidate : formats.getFormats())
    {
        if (auto* lv2Format = dynamic_cast<juce::LV2PluginFormat*> (candidate))
        {
            if (asFile.isDirectory() && asFile.getChildFile ("manifest.ttl").existsAsFile())
            {
                // lilv takes every folder of a search path for a bundle: search a private folder
                // that holds only a link to this one.
                if (! searchOnlyBundle (*lv2Format, asFile))
                    return "cannot read the LV2 bundle " + asFile.getFullPathName();
                identifier = uriFromBundle (asFile);
                if (identifier.isEmpty())
                    return "no LV2 plug-in is declared in " + asFile.getFullPathName();
                format = candidate;
            }
            else if (! asFile.exists() && lv2Format->fileMightContainThisPluginType (pluginPathOrUri))
            {
                // Like other LV2 hosts, also look where LV2_PATH points.
                if (const char* lv2Path = std::getenv ("LV2_PATH"))
                    lv2Format->searchPathsForPlugins (juce::FileSearchPath (juce::String (lv2Path).replaceCharacter (':', ';')), false, false);
                format = candidate;
            }
        }
        else if (asFile.exists() && candidate->fileMightContainThisPluginType (asFile.getFullPathName()))
        {
            identifier = asFile.getFullPathName();
            format = candidate;
        }
    }

    if (format == nullptr)
        return "not a VST3 bundle, LV2 bundle or LV2 URI: " + pluginPathOrUri;

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return "no plug-in found at " + pluginPathOrUri;

    juce::String error;
    plugin = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

    if (plugin == nullptr)
        return "could not load " + pluginPathOrUri + (error.isNotEmpty() ? ": " + error : juce::String());

    lv2 = dynamic_cast<juce::LV2PluginFormat*> (format) != nullptr;
    lv2Uri = lv2 ? identifier : juce::String();
    return {};
}

PluginHost::~PluginHost()
{
    plugin.reset();
    if (folder != juce::File())
        folder.deleteRecursively (false);
}

bool PluginHost::searchOnlyBundle (juce::LV2PluginFormat& format, const juce::File& bundle)
{
    const auto bundleFolder = folder.getChildFile ("bundle");
    if (folder == juce::File() || ! bundleFolder.createDirectory()
        || ! bundle.createSymbolicLink (bundleFolder.getChildFile (bundle.getFileName()), true))
        return false;

    format.searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
    return true;
}

juce::String PluginHost::applyState (const juce::MemoryBlock& pluginState)
{
    if (lv2)
    {
        const auto document = lv2StateDocument (lv2Uri, pluginState);
        plugin->setStateInformation (document.toRawUTF8(), (int) document.getNumBytesAsUTF8());
        return {};
    }

    juce::XmlElement hostState (vst3StateTag);
    hostState.createNewChildElement (vst3ComponentTag)->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    return {};
}

juce::String PluginHost::readState (juce::MemoryBlock& pluginState)
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    if (lv2)
    {
        // The state string is the only quoted base64 value after the StateString key.
        const auto text = hostState.toString();
        const auto key = text.indexOf (":StateString>");
        if (key < 0)
            return "the plug-in's LV2 state holds no JUCE state string";

        const auto open = text.indexOfChar (key, '"');
        const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
        if (open < 0 || close < 0 || ! pluginState.fromBase64Encoding (text.substring (open + 1, close)))
            return "the plug-in's LV2 state string is not readable";
        return {};
    }

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName (vst3ComponentTag) : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
        return "the plug-in returned no component state";

    pluginState = stripJucePrivateData (bytes);
    return {};
}
