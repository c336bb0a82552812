/*
 * Gives every fuzz target one shared processor, a scratch file for its input and a check that
 * plays audio. processor() sets up the private folder before it starts the JUCE runtime and builds
 * the processor, prepared at 48 kHz with 64-sample blocks. scratchFile overwrites the same file in
 * that folder for each input, and renderAndCheck plays two blocks and aborts the process on any
 * bad sample.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzsupport
{
namespace
{
    juce::File privateFolder()
    {
        // The lambda runs once. The exit handler works out the path again from getpid instead of
        // capturing f, because std::atexit takes a plain function pointer and only a lambda
        // without captures converts to one.
        static const juce::File folder = [] {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("kelvor3-fuzz-" + juce::String (getpid()));
            f.createDirectory();
            // HOME and XDG_DATA_HOME are set before the processor exists, so paths resolved from
            // them point inside this folder.
            setenv ("HOME", f.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_DATA_HOME", f.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
            std::atexit ([] { juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("kelvor3-fuzz-" + juce::String (getpid())))
                                  .deleteRecursively(); });
            return f;
        }();
        return folder;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
}

Kelvor3AudioProcessor& processor()
{
    // The runtime and the processor are never deleted, so no destructor runs when the process
    // exits.
    static Kelvor3AudioProcessor* instance = [] {
        privateFolder();
        new juce::ScopedJuceInitialiser_GUI(); // lives for the whole run
        auto* p = new Kelvor3AudioProcessor();
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }();
    return *instance;
}

juce::File scratchFile (const uint8_t* data, size_t size, const char* extension)
{
    auto file = privateFolder().getChildFile (juce::String ("input") + extension);
    file.replaceWithData (data, size);
    return file;
}

void renderAndCheck (Kelvor3AudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The note-off lands halfway through the first block. Clearing the buffer after that block
    // means the second block gets no events and renders only the release.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize / 2);

    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = buffer.getSample (ch, i);
                // Anything above 1000 in magnitude counts as unbounded, as do NaN and infinity.
                if (! std::isfinite (s) || std::abs (s) > 1000.0f)
                {
                    std::fprintf (stderr, "bad sample %g at channel %d, sample %d of block %d\n", (double) s, ch, i, block);
                    std::abort();
                }
            }
    }
}
}
