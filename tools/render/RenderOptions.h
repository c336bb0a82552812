#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "render/ShownPath.h"

// What the command line asks for. Parsing never exits: it reports the first problem as text.
// Paths stay the bytes the shell passed: a name that is not UTF-8 names that very file.
struct RenderOptions
{
    using Path = std::filesystem::path;

    std::string plugin;                  // VST3 bundle, LV2 bundle or LV2 URI; empty = the Kelvor3 VST3 built next to us
    std::optional<Path> midiFile;        // none = the built-in demo phrase
    std::optional<Path> stateFile;       // applied through setStateInformation before playing
    std::optional<Path> saveStateFile;   // getStateInformation written here after playing
    Path outputFile { "kelvor3-render.wav" };
    bool outputToStdout = false;         // "-o -": the WAV goes to standard output, the summary to stderr
    double sampleRate = 48000.0;
    int blockSize = 256;
    int bitDepth = 32;                   // 32 = float, 24 = integer PCM
    double tailSeconds = 2.0;
    double automationPerSecond = 0.0;    // random parameter changes per second of audio
    juce::uint32 seed = 1;               // for the random automation
    double maxSeconds = 3600.0;          // a longer render is refused
    bool showHelp = false;

    // Fills the options from argv (without the program's name); returns an error message, or
    // an empty string when all is well.
    juce::String parse (const std::vector<std::string>& args);

    static juce::String usage();

private:
    // Sets the option `arg` from its value (as text, and as the bytes given); returns an error
    // message, or empty.
    juce::String setOption (const juce::String& arg, const juce::String& value, const std::string& bytes);
};

