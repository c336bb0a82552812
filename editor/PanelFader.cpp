/*
 * Builds a fader from a range and unit text, then gives it a captioned wrapper.
 */
#include "editor/PanelFader.h"

PanelFader::PanelFader (const juce::String& caption, juce::Range<float> range, const juce::String& unit)
    : slider (range.getStart(), range.getEnd(), unit, false),
      wrapper (caption, slider)
{
}
