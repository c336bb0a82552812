#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"
#include "widgets/FittedLabel.h"
#include "widgets/LookConstants.h"

using editortest::openEditor;

namespace
{
    using Rect = juce::Rectangle<int>;

    // Children in the order they are added, each with its bounds at three sizes; the about
    // overlay always covers the whole editor.
    struct Layout
    {
        int width, height;
        std::vector<Rect> children; // nine panels, the about button, the about overlay
    };

    const Layout layouts[] = {
        { 1010, 644, { { 20, 18, 323, 235 }, { 352, 18, 247, 235 }, { 608, 18, 277, 235 }, { 430, 261, 455, 294 },
                       { 20, 261, 402, 188 }, { 551, 558, 332, 80 }, { 20, 458, 402, 98 }, { 892, 18, 110, 564 },
                       { 206, 562, 326, 65 }, { 21, 573, 171, 50 }, { 0, 0, 1010, 644 } } },
        { 505, 322, { { 10, 9, 161, 117 }, { 176, 9, 123, 117 }, { 304, 9, 138, 117 }, { 215, 130, 227, 147 },
                      { 10, 130, 201, 94 }, { 275, 279, 166, 40 }, { 10, 229, 201, 49 }, { 446, 9, 55, 282 },
                      { 103, 281, 163, 32 }, { 10, 286, 85, 25 }, { 0, 0, 505, 322 } } },
        { 2020, 1288, { { 40, 36, 646, 470 }, { 704, 36, 495, 470 }, { 1216, 36, 554, 470 }, { 860, 522, 910, 588 },
                        { 40, 522, 804, 376 }, { 1102, 1116, 664, 160 }, { 40, 916, 804, 196 }, { 1784, 36, 220, 1128 },
                        { 412, 1124, 652, 130 }, { 42, 1146, 342, 100 }, { 0, 0, 2020, 1288 } } },
    };
}

TEST (EditorLayout, ChildrenSitWhereTheProportionalRulePutsThem)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (juce::String (layout.width) + " x " + juce::String (layout.height));
        editor->setSize (layout.width, layout.height);
        EXPECT_EQ (editortest::childBoundsWithoutResizer (*editor), layout.children);
    }
}

TEST (EditorLayout, PanelsInOrderThenTheAboutButtonThenTheHiddenOverlayInFront)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);

    std::vector<juce::Component*> children;
    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : editor->getChildren())
    {
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = c;
        else
            children.push_back (child);
    }
    ASSERT_EQ (children.size(), 11u);

    const std::vector<bool> isRightType = {
        dynamic_cast<OscPanel*> (children[0]) != nullptr,        dynamic_cast<FilterPanel*> (children[1]) != nullptr,
        dynamic_cast<EnvPanel*> (children[2]) != nullptr,        dynamic_cast<SequencerPanel*> (children[3]) != nullptr,
        dynamic_cast<ModulationPanel*> (children[4]) != nullptr, dynamic_cast<MeltPanel*> (children[5]) != nullptr,
        dynamic_cast<FxPanel*> (children[6]) != nullptr,         dynamic_cast<MasterPanel*> (children[7]) != nullptr,
        dynamic_cast<PatchPanel*> (children[8]) != nullptr,      dynamic_cast<BasicButton*> (children[9]) != nullptr,
        dynamic_cast<AboutPanel*> (children[10]) != nullptr,
    };
    EXPECT_EQ (isRightType, std::vector<bool> (11, true));

    for (size_t i = 0; i < 10; ++i)
        EXPECT_TRUE (children[i]->isVisible()) << "child " << i;
    EXPECT_FALSE (children[10]->isVisible());

    // The framework's resize corner stays on top of everything, the overlay included.
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());
    EXPECT_TRUE (corner->isAlwaysOnTop());
    EXPECT_EQ (editor->getChildren().getLast(), corner);
}

// Every caption's name shows whole at the smallest, the design and the largest size: its text is
// no wider than the caption once squeezed as far as the framework goes before it shortens a text
// with an ellipsis, and no letter reaches past the caption or past any component that holds it
// (each one clips what it holds).
TEST (EditorLayout, EveryCaptionIsWholeAtEverySize)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);

    for (const auto& [width, height] : { std::pair<int, int> { 505, 322 }, { 1010, 644 }, { 2020, 1288 } })
    {
        editor->setSize (width, height);
        editortest::paintToImage (*editor); // the melt panel places its switch when it paints
        int checked = 0;
        for (auto* caption : editortest::findChildren<FittedLabel> (*editor, true))
        {
            const auto text = caption->getText();
            if (text.isEmpty() || caption->getBounds().isEmpty())
                continue;
            SCOPED_TRACE ((juce::String (width) + "x" + juce::String (height) + " '" + text + "' at "
                           + editor->getLocalArea (caption, caption->getLocalBounds()).toString()).toStdString());
            ++checked;

            const auto font = LookConstants::knobFont().withHeight ((float) caption->getHeight() * caption->heightScale);
            EXPECT_LE (font.getStringWidthFloat (text) * juce::Font::getDefaultMinimumHorizontalScaleFactor(),
                       (float) caption->getWidth());

            // Painted without the caption's own clip, so letters past its edges show.
            const int margin = caption->getHeight();
            juce::Image image (juce::Image::ARGB, caption->getWidth() + 2 * margin, caption->getHeight() + 2 * margin, true);
            {
                juce::Graphics g (image);
                g.setOrigin ({ margin, margin });
                caption->paint (g);
            }
            juce::Rectangle<int> ink;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 64) // a sliver of under a quarter pixel is no cut
                        ink = ink.getUnion ({ x - margin, y - margin, 1, 1 });
            ASSERT_FALSE (ink.isEmpty());

            for (juce::Component* holder = caption; holder != editor.get(); holder = holder->getParentComponent())
            {
                EXPECT_TRUE (holder->getLocalBounds().contains (ink))
                    << "letters " << ink.toString() << " cut by " << typeid (*holder).name() << " " << holder->getLocalBounds().toString();
                ink += holder->getPosition();
            }
        }
        EXPECT_GT (checked, 100);
    }
}
