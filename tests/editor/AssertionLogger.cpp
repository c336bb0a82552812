// In the sanitizer build JUCE logs its assertions (JUCE_LOG_ASSERTIONS) instead of compiling
// them out; this logger turns every one into a test failure.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <juce_core/juce_core.h>

namespace
{
    class FailingOnAssertions : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (message.contains ("JUCE Assertion failure"))
                ADD_FAILURE() << message;
        }
    };

    class AssertionLoggerEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { juce::Logger::setCurrentLogger (&logger); }
        void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    private:
        FailingOnAssertions logger;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new AssertionLoggerEnvironment);
}

TEST (AssertionLogger, ALoggedJuceAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (juce::Logger::writeToLog ("JUCE Assertion failure in juce_Component.cpp:1"),
                             "JUCE Assertion failure");
}
