#pragma once

#include <filesystem>

#include <juce_core/juce_core.h>

// A path as a message shows it: its bytes where they are UTF-8, others as \xNN.
juce::String shown (const std::filesystem::path& path);
