// The built Standalone on a display (Xvfb in the test runs) with a JACK server of its own: it
// shows its window, keeps running for a few seconds and quits cleanly when asked, as on Ctrl-C.
#include <cstdlib>

#include <gtest/gtest.h>

#include "validate/JackSession.h"

namespace
{
    bool windowListed (const juce::String& title)
    {
        int exitCode = -1;
        const auto tree = validate::run ({ "xwininfo", "-root", "-tree" }, exitCode);
        return exitCode == 0 && tree.contains ("\"" + title + "\"");
    }
}

TEST (Standalone, ShowsItsWindowAndQuitsCleanly)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";
    for (auto* program : { "jackd", "jack_lsp", "xwininfo" })
        ASSERT_TRUE (validate::haveProgram (program)) << program << " is missing (scripts/install-deps.sh installs it)";

    validate::JackSession jack;
    ASSERT_TRUE (jack.waitForPorts ({ "system:playback_1" }))
        << "jackd did not start: " << validate::scratch().getChildFile ("jackd.log").loadFileAsString();

    const auto log = validate::scratch().getChildFile ("standalone.log");
    log.deleteFile();
    auto& app = jack.start ({ KELVOR3_STANDALONE_PATH }, log.getFileName());
    ASSERT_TRUE (app.started());

    bool shown = false;
    for (int waited = 0; ! shown && waited < 20000 && app.isRunning(); waited += 200)
    {
        juce::Thread::sleep (200);
        shown = windowListed ("Kelvor3");
    }
    EXPECT_TRUE (shown) << log.loadFileAsString();

    juce::Thread::sleep (3000);
    EXPECT_TRUE (app.isRunning()) << log.loadFileAsString();
    EXPECT_TRUE (app.interruptAndWait (15000)) << log.loadFileAsString();
}
