#pragma once

#include <memory>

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

    // A processor kept for the whole test program, for tests that need no fresh one.
    Kelvor3AudioProcessor& sharedProcessor();
    void releaseSharedProcessor();
}
