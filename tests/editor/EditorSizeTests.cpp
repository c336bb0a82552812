#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

namespace
{
    std::unique_ptr<Kelvor3AudioProcessorEditor> openEditor (Kelvor3AudioProcessor& p)
    {
        return std::unique_ptr<Kelvor3AudioProcessorEditor> (dynamic_cast<Kelvor3AudioProcessorEditor*> (p.createEditor()));
    }

    void paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }
}

TEST (EditorSize, OpensAtTheDesignSizeOrTheSavedSize)
{
    struct Case { int savedW, savedH, expectW, expectH; };
    const Case cases[] = {
        { 0, 0, 1010, 644 },
        { 0, 644, 1010, 644 },
        { 1200, 0, 1010, 644 },
        { 1515, 966, 1515, 966 },
        // A stored size is held inside the limits, each dimension on its own; inside them it
        // is kept exactly.
        { 32767, 20000, 2020, 1288 },
        { 3000, 100, 2020, 322 },
        { 1, 1, 505, 322 },
        { 1212, 773, 1212, 773 },
    };

    auto& p = testsupport::sharedProcessor();
    for (const auto& c : cases)
    {
        p.presetManager->savedGuiWidth = c.savedW;
        p.presetManager->savedGuiHeight = c.savedH;
        auto editor = openEditor (p);
        EXPECT_EQ (editor->getWidth(), c.expectW);
        EXPECT_EQ (editor->getHeight(), c.expectH);
        EXPECT_EQ (p.presetManager->guiResizePending, -1);
        EXPECT_EQ (p.presetManager->guiWidth, c.expectW);
    }
}

TEST (EditorSize, PaintRecordsTheSizeAndClosingKeepsIt)
{
    auto p = testsupport::makeProcessor();
    auto editor = openEditor (*p);
    editor->setSize (808, 515);
    paint (*editor);

    EXPECT_EQ (p->presetManager->guiResizePending, 0);
    EXPECT_EQ (p->presetManager->guiWidth, 808);
    EXPECT_EQ (p->presetManager->guiHeight, 515);

    editor.reset();
    EXPECT_EQ (p->presetManager->savedGuiWidth, 808);
    EXPECT_EQ (p->presetManager->savedGuiHeight, 515);

    editor = openEditor (*p);
    EXPECT_EQ (editor->getWidth(), 808);
    EXPECT_EQ (editor->getHeight(), 515);
}

TEST (EditorSize, ResizingStaysInsideTheLimitsAtTheFixedRatio)
{
    auto p = testsupport::makeProcessor();
    auto editor = openEditor (*p);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    EXPECT_EQ (constrainer->getMinimumWidth(), 505);
    EXPECT_EQ (constrainer->getMinimumHeight(), 322);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2020);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1288);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1010.0 / 644.0);

    for (auto target : { juce::Rectangle<int> (0, 0, 100, 100), juce::Rectangle<int> (0, 0, 5000, 5000) })
    {
        editor->setBoundsConstrained (target);
        EXPECT_GE (editor->getWidth(), 505);
        EXPECT_LE (editor->getWidth(), 2020);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1010.0 / 644.0, 0.01);
    }
    EXPECT_TRUE (editor->isResizable());
}
