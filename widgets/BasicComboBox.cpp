#include "widgets/BasicComboBox.h"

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
