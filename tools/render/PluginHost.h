#pragma once

#include <memory>
#include <string>

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a plug-in through JUCE's hosting and moves the plug-in's own state bytes in and out of
// it, hiding how each format's host wraps them.
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    // Loads a VST3 bundle, an LV2 bundle or an LV2 URI, a path as the bytes given. Returns an
    // error message, or empty.
    juce::String load (const std::string& pluginPathOrUri, double sampleRate, int blockSize);

    juce::AudioPluginInstance* instance() const { return plugin.get(); }
    bool isLv2() const { return lv2; }

    // Hands the plug-in exactly these bytes through its setStateInformation.
    juce::String applyState (const juce::MemoryBlock& pluginState);

    // Returns the bytes the plug-in's getStateInformation produced.
    juce::String readState (juce::MemoryBlock& pluginState);

    void unload() { plugin.reset(); }

    // The folder of the host's own files in the temporary folder (JUCE's LV2 format's bundles,
    // links to the named plug-in), removed with everything in it when the host goes. TMPDIR
    // where it names a folder we may write in, else /tmp, as mktemp takes it.
    juce::File privateFolder() const { return folder; }

private:
    // The path as JUCE can hold it: itself where it is UTF-8, else a link to it in our folder.
    juce::File asJucePath (const std::string& path);

    // Makes the LV2 format find the plug-ins of this one bundle, and no other beside it: its search
    // path is a folder holding only a link to the bundle.
    bool searchOnlyBundle (juce::LV2PluginFormat& format, const juce::File& bundle);

    juce::AudioPluginFormatManager formats;
    juce::File folder;
    juce::String setupError;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String lv2Uri;
    bool lv2 = false;
};
