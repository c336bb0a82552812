// Main of the validator: hosts the built bundles through JUCE's own VST3 and LV2 hosting, the
// way a host or a plug-in validator would. It never links the plug-in's code.
//  - HOME and XDG_DATA_HOME point at a fresh temporary folder before any plug-in is loaded.
//  - On a bare Xvfb JUCE dies looking up window-manager atoms that do not exist yet: intern them
//    first and keep that connection open.
#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "validate/ValidateSupport.h"
// Last: it brings Xlib's macros.
#include "support/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("kelvor3-validate-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    testsupport::WindowManagerAtoms atoms;

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        validate::releaseKeptInstances();
    }
    atoms.close();
    home.deleteRecursively();
    return result;
}
