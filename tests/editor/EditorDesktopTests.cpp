#include <cstdlib>

#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"

// On a real display (Xvfb in the test runs): the editor in its own window, shown, painted by the
// framework and deleted.
TEST (EditorDesktop, ShownPaintedAndDeletedInAWindow)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";

    auto p = testsupport::makeProcessor();
    auto editor = editortest::openEditor (*p);
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (p->presetManager->guiResizePending, -1);

    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_TRUE (editor->isShowing());

    EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return p->presetManager->guiResizePending == 0; }, 5000))
        << "the window was never painted";
    EXPECT_EQ (p->presetManager->guiWidth, editor->getWidth());
    EXPECT_EQ (p->presetManager->guiHeight, editor->getHeight());

    editor.reset();
    editortest::runMessageLoop (50);
    EXPECT_EQ (p->getActiveEditor(), nullptr);
}
