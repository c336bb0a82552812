#include "widgets/BasicComboBox.h"

#include <cmath>

#include "widgets/LookConstants.h"
#include "widgets/WidgetPaint.h"

BasicComboBox::BasicComboBox()
    : juce::ComboBox (juce::String())
{
}

BasicComboBox::~BasicComboBox() = default;

void BasicComboBox::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    WidgetPaint::drawFramedFace (g, bounds, LookConstants::comboBoxColour, WidgetPaint::borderThickness (getHeight(), 9.0f));

    g.setColour (LookConstants::labelTextColour);
    g.setFont (LookConstants::knobFont().withHeight ((float) getHeight() * 0.8f));
    g.drawText (getText(), bounds, juce::Justification::centred, true);
}

void BasicComboBox::resized()
{
}

void BasicComboBox::setScrollWheelEnabled (bool enabled)
{
    wheelEnabled = enabled;
    juce::ComboBox::setScrollWheelEnabled (enabled);
}

void BasicComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The framework's own stepping scales the wheel by 5 and steps past 1: a Linux notch (50/256)
    // moves nothing, and what is left over makes the way back uneven.
    if (isPopupActive() || ! wheelEnabled || e.eventComponent != this || wheel.deltaY == 0.0f)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const int direction = wheel.deltaY > 0.0f ? -1 : 1;  // up selects the item above

    if (! wheel.isSmooth)
    {
        smoothTravel = 0.0f;
        step (direction);
        return;
    }

    // A turn the other way starts afresh, so the way back takes as much travel as the way out.
    if ((smoothTravel > 0.0f) != (wheel.deltaY > 0.0f))
        smoothTravel = 0.0f;
    smoothTravel += wheel.deltaY;

    while (std::abs (smoothTravel) >= notchDelta)
    {
        smoothTravel -= std::copysign (notchDelta, smoothTravel);
        if (! step (direction))
        {
            smoothTravel = 0.0f;  // at an end, travel past it does not pile up
            break;
        }
    }
}

bool BasicComboBox::step (int direction)
{
    for (int i = getSelectedItemIndex() + direction; juce::isPositiveAndBelow (i, getNumItems()); i += direction)
    {
        if (isItemEnabled (getItemId (i)))
        {
            setSelectedItemIndex (i);
            return true;
        }
    }
    return false;
}
