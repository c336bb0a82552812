#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "processor/MessageThreadHold.h"

namespace
{
    // Runs the message loop (this test program's main thread is the message thread) until done.
    void dispatchUntil (const std::atomic<bool>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

// Taken on another thread, the hold waits for the message in progress to finish and keeps the
// next one waiting until it is let go: what a plug-in torn down off the message thread needs.
TEST (MessageThreadHold, WaitsForTheMessageInFlightAndHoldsTheNext)
{
    std::atomic<bool> inMessage { false }, messageDone { false }, heldAfterMessage { false };
    std::atomic<bool> holding { false }, nextRanWhileHeld { false }, nextRan { false }, workerDone { false };

    juce::MessageManager::callAsync ([&]
    {
        inMessage = true;
        juce::Thread::sleep (150);
        messageDone = true;
    });

    std::thread worker ([&]
    {
        while (! inMessage)
            juce::Thread::sleep (1);
        {
            MessageThreadHold hold (2000);   // longer than the message in flight
            heldAfterMessage = hold.isHeld() && messageDone.load();
            holding = true;
            juce::MessageManager::callAsync ([&]
            {
                nextRanWhileHeld = holding.load();
                nextRan = true;
            });
            juce::Thread::sleep (100);
            holding = false;
        }
        workerDone = true;
    });

    dispatchUntil (workerDone);
    dispatchUntil (nextRan);
    worker.join();

    EXPECT_TRUE (heldAfterMessage);
    EXPECT_TRUE (nextRan);
    EXPECT_FALSE (nextRanWhileHeld);
}

// A message thread that does not dispatch (here: it waits for the caller) is not held, and the
// hold gives up after its timeout instead of deadlocking; on the message thread it is a no-op.
TEST (MessageThreadHold, GivesUpOnAMessageThreadThatDoesNotDispatch)
{
    bool held = true;
    double waitedMs = 0.0;
    std::thread worker ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        MessageThreadHold hold (100);
        held = hold.isHeld();
        waitedMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    });
    worker.join();
    EXPECT_FALSE (held);
    EXPECT_LT (waitedMs, 5000.0);

    // The late message passes straight through.
    std::atomic<bool> drained { false };
    juce::MessageManager::callAsync ([&] { drained = true; });
    dispatchUntil (drained);
    EXPECT_TRUE (drained);

    MessageThreadHold onMessageThread;
    EXPECT_FALSE (onMessageThread.isHeld());
}
