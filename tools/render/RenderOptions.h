#pragma once

#include <juce_core/juce_core.h>

// What the command line asks for. Parsing never exits: it reports the first problem as text.
struct RenderOptions
{
    juce::String plugin;          // VST3 bundle, LV2 bundle or LV2 URI; empty = the Kelvor3 VST3 built next to us
    juce::File midiFile;          // empty = the built-in demo phrase
    juce::File stateFile;         // applied through setStateInformation before playing
    juce::File saveStateFile;     // getStateInformation written here after playing
    juce::File outputFile { juce::File::getCurrentWorkingDirectory().getChildFile ("kelvor3-render.wav") };
    bool outputToStdout = false;  // "-o -": the WAV goes to standard output, the summary to stderr
    double sampleRate = 48000.0;
    int blockSize = 256;
    int bitDepth = 32;            // 32 = float, 24 = integer PCM
    double tailSeconds = 2.0;
    double automationPerSecond = 0.0; // random parameter changes per second of audio
    juce::uint32 seed = 1;            // for the random automation
    double maxSeconds = 3600.0;       // a longer render is refused
    bool showHelp = false;

    // Fills the options from argv; returns an error message, or an empty string when all is well.
    juce::String parse (const juce::StringArray& args);

    static juce::String usage();
};
