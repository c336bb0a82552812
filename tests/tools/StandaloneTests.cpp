// The Standalone program started where there is no display to open its window on.
#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/TestHelpers.h"

TEST (Standalone, WithoutADisplayItSaysSoAndExitsWithTwo)
{
    const auto err = testsupport::privateHome().getChildFile ("standalone-stderr.txt");
    // No DISPLAY at all, and one that names no server.
    for (auto environment : { "env -u DISPLAY", "env DISPLAY=:8765" })
    {
        SCOPED_TRACE (environment);
        const juce::String command = juce::String (environment) + " " + juce::String (KELVOR3_STANDALONE_PATH).quoted ('\'')
                                     + " 2>" + err.getFullPathName().quoted ('\'') + " >/dev/null </dev/null";
        const int status = std::system (command.toRawUTF8());
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 2);
        EXPECT_EQ (err.loadFileAsString(), "no display: set DISPLAY or run under a desktop\n");
    }
}
