#include "widgets/LabeledHover.h"

#include <cmath>

#include "widgets/LookConstants.h"

LabeledHover::LabeledHover (CaptionLayout::Wrapper kindToUse, const juce::String& nameToShow, juce::Slider& slider)
    : widget (&slider), label (0, 1.0f), name (nameToShow), mouseListener (*this), kind (kindToUse)
{
    addAndMakeVisible (slider);

    label.setColour (juce::Label::backgroundWhenEditingColourId, LookConstants::panelHeaderColour);
    label.setColour (juce::Label::outlineWhenEditingColourId, LookConstants::panelHeaderColour);
    // Double-click opens the editor; losing the focus discards what was typed.
    label.setEditable (false, true, true);
    CaptionLayout::setUpCaption (kind, label, name);
    addAndMakeVisible (label);

    addMouseListener (&mouseListener, true);

    slider.onValueChange = [this]
    {
        // An open edit keeps its text: the hover logic changes nothing while it is open.
        if ((overWidget || overLabel) && ! label.isBeingEdited())
        {
            showValue();
            restartNameDelay();
        }
    };

    label.onTextChange = [this]
    {
        if (widget == nullptr)
            return;
        const auto value = widget->getValueFromText (label.getText());
        if (std::isnan (value) || value == widget->getValue())
        {
            // Nothing to set (the text held no number, or the value it has): the caption
            // shows what it showed before the edit rather than the rejected text.
            if (overWidget || overLabel)
                showValue();
            else
                showName();
            return;
        }
        // Asynchronous, so the attachment hears of it after the editor has closed.
        widget->setValue (value, juce::sendNotificationAsync);
    };
}

LabeledHover::~LabeledHover()
{
    if (widget != nullptr)
        widget->onValueChange = nullptr;
    label.onTextChange = nullptr;
    stopTimer();
    removeMouseListener (&mouseListener);
    if (widget != nullptr)
        widget->removeMouseListener (&mouseListener);
    label.removeMouseListener (&mouseListener);
}

void LabeledHover::resized()
{
    CaptionLayout::place (kind, *this, widget.getComponent(), label);
}

void LabeledHover::timerCallback()
{
    if (overWidget || overLabel || label.isBeingEdited())
        return;
    stopTimer();
    showName();
}

void LabeledHover::updateLabel (const juce::MouseEvent& e)
{
    // Rectangle::contains counts the left and top edges in, the right and bottom ones out.
    const auto position = e.getEventRelativeTo (this).getPosition();
    overWidget = widget != nullptr && widget->getBounds().contains (position);
    overLabel = label.getBounds().contains (position);

    if (label.isBeingEdited())
        return;

    if (overWidget || overLabel)
        showValue();
    else
        restartNameDelay();
}

void LabeledHover::showValue()
{
    if (widget != nullptr)
        label.setText (widget->getTextFromValue (widget->getValue()), juce::dontSendNotification);
}

void LabeledHover::showName()
{
    label.setText (name, juce::dontSendNotification);
}

void LabeledHover::restartNameDelay()
{
    startTimer (nameDelayMs);
}

LabeledHover::LKMouseListener::LKMouseListener (LabeledHover& owner) : wrapper (&owner) {}

LabeledHover::LKMouseListener::~LKMouseListener() = default;

void LabeledHover::LKMouseListener::mouseMove (const juce::MouseEvent& e)
{
    wrapper->updateLabel (e);
}

void LabeledHover::LKMouseListener::mouseEnter (const juce::MouseEvent& e)
{
    wrapper->updateLabel (e);
}

void LabeledHover::LKMouseListener::mouseExit (const juce::MouseEvent&)
{
    wrapper->overWidget = false;
    wrapper->overLabel = false;
    wrapper->timerCallback();
}
