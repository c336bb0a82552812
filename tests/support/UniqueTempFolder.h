#pragma once

#include <cstdlib>
#include <string>

#include <juce_core/juce_core.h>

namespace testsupport
{
    // A new folder in the temporary directory, picked and created in one step (mkdtemp), so
    // programs running side by side never share one. An empty File when it cannot be made.
    inline juce::File makeUniqueTempFolder (const juce::String& prefix)
    {
        auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                        + "/" + prefix + "-XXXXXX").toStdString();
        return mkdtemp (pattern.data()) != nullptr ? juce::File (juce::String (pattern)) : juce::File();
    }
}
