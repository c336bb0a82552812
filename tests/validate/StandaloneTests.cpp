// The built Standalone on a display (Xvfb in the test runs) with a JACK server of its own: it
// shows its window with the painted editor, keeps running and quits cleanly when asked, as on
// Ctrl-C; five times over, the first run playing for a few seconds.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "validate/EditorOnScreen.h"
#include "validate/JackSession.h"
#include "validate/ScreenReader.h"

TEST (Standalone, ShowsItsEditorAndQuitsCleanly)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";
    for (auto* program : { "jackd", "jack_lsp" })
        ASSERT_TRUE (validate::haveProgram (program)) << program << " is missing (scripts/install-deps.sh installs it)";
    validate::ScreenReader screen;
    ASSERT_TRUE (screen.isOpen());

    validate::JackSession jack;
    ASSERT_TRUE (jack.waitForPorts ({ "system:playback_1" }))
        << "jackd did not start: " << validate::scratch().getChildFile ("jackd.log").loadFileAsString();

    const int runningTimes[] = { 3000, 300, 300, 300, 300 };
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto log = validate::scratch().getChildFile ("standalone-" + juce::String (round) + ".log");
        log.deleteFile();
        auto& app = jack.start ({ KELVOR3_STANDALONE_PATH }, log.getFileName());
        ASSERT_TRUE (app.started());

        // Its window frames the editor (JUCE draws the title bar and border inside the window).
        bool shown = false;
        juce::String failures = "no window";
        for (int waited = 0; ! shown && waited < 20000 && app.isRunning(); waited += 100)
        {
            juce::Thread::sleep (100);
            if (const auto window = screen.findTopLevel ("Kelvor3", app.processId()))
            {
                screen.raise (window->id);
                juce::Thread::sleep (50);
                failures = validate::editorInWindowFailures (screen.grab (*window), *window);
                shown = failures.isEmpty();
                if (shown && round == 0)
                    validate::keepGrab (screen.grab (*window), "standalone-window");
            }
        }
        EXPECT_TRUE (shown) << failures << "\n" << log.loadFileAsString();

        juce::Thread::sleep (runningTimes[round]);
        EXPECT_TRUE (app.isRunning()) << log.loadFileAsString();
        EXPECT_TRUE (app.interruptAndWait (15000)) << log.loadFileAsString();
    }
}
