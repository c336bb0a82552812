#pragma once

// The fixture every panel test starts from: a fresh processor per test, and its parameters set
// and read the way a host does.

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

namespace editortest
{
    class ProcessorTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            testsupport::sharedProcessor(); // keeps the process-wide tables alive between tests
        }

        void SetUp() override
        {
            processor = testsupport::makeProcessor();
        }

        void set (const juce::String& id, float normalised)
        {
            processor->valueTreeState.getParameter (id)->setValueNotifyingHost (normalised);
        }

        void setFromHostThread (const juce::String& id, float normalised)
        {
            std::thread ([this, id, normalised] { set (id, normalised); }).join();
            runMessageLoop();
        }

        float valueOf (const juce::String& id)
        {
            return processor->valueTreeState.getParameter (id)->getValue();
        }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
    };
}
