#pragma once

#include <filesystem>

#include <juce_core/juce_core.h>

class PluginHost;

// Reads a state or whole-preset file within the plug-in's own state size limit. Returns an
// error message, or empty.
juce::String readStateFile (const std::filesystem::path& file, juce::MemoryBlock& state);

// Hands the state file's bytes to the plug-in and makes sure it took them. Returns an error
// message, or empty.
juce::String applyStateFile (PluginHost& host, const juce::MemoryBlock& document, const std::filesystem::path& file);
