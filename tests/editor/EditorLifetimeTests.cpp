#include <atomic>
#include <chrono>
#include <thread>

#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"

// Editors come and go while a host thread automates parameters and the message thread sets
// others: every attachment, listener and async update must survive it (run it under ASan).
TEST (EditorLifetime, OpenPaintCloseWhileParametersChangeOnTwoThreads)
{
    auto p = testsupport::makeProcessor();
    const auto& parameters = p->getParameters();
    ASSERT_GT (parameters.size(), 2);

    std::atomic<bool> stop { false };
    std::thread automation ([&] {
        juce::Random random (1);
        while (! stop.load())
        {
            // Even positions from this thread, odd ones from the message thread.
            auto* parameter = parameters[2 * random.nextInt (parameters.size() / 2)];
            parameter->setValueNotifyingHost (random.nextFloat());
            // Paced like dense host automation: a thread that never pauses floods the message
            // queue faster than a sanitizer build can drain it.
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    juce::Random random (2);
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        auto editor = editortest::openEditor (*p);
        ASSERT_NE (editor, nullptr);
        for (int i = 0; i < 20; ++i)
            parameters[1 + 2 * random.nextInt ((parameters.size() - 1) / 2)]->setValueNotifyingHost (random.nextFloat());
        editortest::paintToImage (*editor);
        editortest::runMessageLoop (2);
        editor.reset();
    }

    // The host thread stops before the processor goes.
    stop = true;
    automation.join();
    editortest::runMessageLoop (2);
}
