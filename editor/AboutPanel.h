#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// The about overlay: a translucent screen over the whole editor with a framed box in the middle
// (image, name and version, credits, the link to the maker's site and the notices). A release
// outside the box hides it; the editor shows it.
class AboutPanel : public juce::Component
{
public:
    static constexpr float designWidth = 1010.0f; // always the editor's size
    static constexpr float designHeight = 644.0f;

    AboutPanel();
    ~AboutPanel() override;

    void mouseUp (const juce::MouseEvent&) override;
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The box at the current size, in whole pixels; painting and hit testing share it.
    juce::Rectangle<int> getBoxBounds() const;

private:
    std::unique_ptr<juce::HyperlinkButton> linkButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
