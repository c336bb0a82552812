#include "render/PluginHost.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "render/ShownPath.h"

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
    // The temporary folder as mktemp takes it: TMPDIR where it names a folder we may write in,
    // else /tmp. Nothing is made outside our own folder: JUCE would create a missing TMPDIR.
    const char* const tmpdir = std::getenv ("TMPDIR");
    // (A name that is not UTF-8 could not be handed to JUCE as it is.)
    const bool usable = tmpdir != nullptr && *tmpdir == '/' && juce::CharPointer_UTF8::isValidString (tmpdir, INT_MAX)
                        && ::access (tmpdir, W_OK | X_OK) == 0 && std::filesystem::is_directory (tmpdir);
    const std::string base = usable ? tmpdir : "/tmp";
    auto pattern = base + "/kelvor3-render-XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        setupError = "cannot make a temporary folder in " + juce::String (base) + " (" + juce::String (std::strerror (errno)) + ")";
        return;
    }
    folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));

    formats.addFormat (new juce::VST3PluginFormat());

    // JUCE's LV2 format writes the LV2 standard's own bundles (lv2core and the like) into a
    // folder of its own in the temporary folder as it is made: pointing TMPDIR at our folder
    // meanwhile keeps that folder inside ours, so that removing ours removes it too.
    const auto previous = tmpdir != nullptr ? std::optional<std::string> (tmpdir) : std::nullopt;
    setenv ("TMPDIR", pattern.c_str(), 1);
    formats.addFormat (new juce::LV2PluginFormat());
    if (previous.has_value())
        setenv ("TMPDIR", previous->c_str(), 1);
    else
        unsetenv ("TMPDIR");
}

juce::File PluginHost::asJucePath (const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute (path, error);
    const std::string bytes = error ? path : absolute.native();
    if (juce::CharPointer_UTF8::isValidString (bytes.c_str(), INT_MAX))
        return juce::File (juce::String::fromUTF8 (bytes.c_str()));

    // A link in our folder, named as the plug-in (JUCE finds a VST3 bundle's library by the
    // bundle's name), stands for a path JUCE cannot hold.
    const auto name = std::filesystem::path (bytes).filename();
    const auto linkName = juce::CharPointer_UTF8::isValidString (name.c_str(), INT_MAX) ? name.native() : "plugin" + name.extension().native();
    const auto link = folder.getChildFile ("plugin").getChildFile (juce::String::fromUTF8 (linkName.c_str()));
    if (! link.getParentDirectory().createDirectory() || ::symlink (bytes.c_str(), link.getFullPathName().toRawUTF8()) != 0)
        return {};
    return link;
}

juce::String PluginHost::load (const std::string& pluginPathOrUri, double sampleRate, int blockSize)
{
    if (setupError.isNotEmpty())
        return setupError;

    juce::AudioPluginFormat* format = nullptr;
    const auto named = shown (pluginPathOrUri);
    juce::String identifier = juce::String::fromUTF8 (pluginPathOrUri.c_str());
    struct stat info {};
    const juce::File asFile = ::stat (pluginPathOrUri.c_str(), &info) == 0 ? asJucePath (pluginPathOrUri) : juce::File();

    for (auto* candidate : formats.getFormats())
    {
        if (auto* lv2Format = dynamic_cast<juce::LV2PluginFormat*> (candidate))
        {
            if (asFile.isDirectory() && asFile.getChildFile ("manifest.ttl").existsAsFile())
            {
                // lilv takes every folder of a search path for a bundle: search a private folder
                // that holds only a link to this one.
                if (! searchOnlyBundle (*lv2Format, asFile))
                    return "cannot read the LV2 bundle " + named;
                identifier = uriFromBundle (asFile);
                if (identifier.isEmpty())
                    return "no LV2 plug-in is declared in " + named;
                format = candidate;
            }
            else if (! asFile.exists() && lv2Format->fileMightContainThisPluginType (identifier))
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
        return "not a VST3 bundle, LV2 bundle or LV2 URI: " + named;

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return "no plug-in found at " + named;

    juce::String error;
    plugin = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

    if (plugin == nullptr)
        return "could not load " + named + (error.isNotEmpty() ? ": " + error : juce::String());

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
