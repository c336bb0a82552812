// Test main shared by every test program.
//  - HOME and XDG_DATA_HOME point at a fresh temporary folder before any processor exists,
//    so no test reads or writes the real home.
//  - On a bare Xvfb without a window manager JUCE dies looking up window-manager atoms that
//    do not exist yet: intern them first and keep that connection open.
//  - X errors are reported and let pass, as a host's handler does.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TestHelpers.h"
// Last: it brings Xlib's macros.
#include "support/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    testsupport::usePrivateHome();
    testsupport::WindowManagerAtoms atoms;

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        testsupport::releaseSharedProcessor();
    }
    atoms.close();
    testsupport::removePrivateHome();
    return result;
}
