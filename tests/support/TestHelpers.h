#pragma once

#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

class Kelvor3AudioProcessor;

namespace testsupport
{
    // Points HOME and XDG_DATA_HOME at a fresh temporary folder; call before any processor exists.
    void usePrivateHome();
    void removePrivateHome();

    // The private home of this test run, and the preset root inside it.
    juce::File privateHome();
    juce::File presetRoot();

    // A fresh processor on the heap (it is too large for the stack).
    std::unique_ptr<Kelvor3AudioProcessor> makeProcessor();

    // Sets a parameter to a value in its own range, through the host's path.
    void setParameter (Kelvor3AudioProcessor& processor, const juce::String& id, float realValue);

    // The events of `notes` (at absolute sample positions) that fall in the block of `size` samples
    // from `position`, at positions within that block.
    inline juce::MidiBuffer eventsOfBlock (const juce::MidiBuffer& notes, int position, int size)
    {
        juce::MidiBuffer block;
        for (const auto event : notes)
            if (event.samplePosition >= position && event.samplePosition < position + size)
                block.addEvent (event.getMessage(), event.samplePosition - position);
        return block;
    }

    // A processor kept for the whole test program, for tests that need no fresh one.
    Kelvor3AudioProcessor& sharedProcessor();
    void releaseSharedProcessor();
}
