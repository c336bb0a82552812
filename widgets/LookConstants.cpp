/*
 * Makes each of the five shared fonts lazily. Each accessor keeps a function-local static, built
 * from an embedded font file on the first call and returned by reference after that. Because of
 * this, no typeface exists before main runs.
 */
#include "widgets/LookConstants.h"

#include "BinaryData.h"

namespace
{
    // A fresh typeface from an embedded font file, in a font of the default height.
    juce::Font makeEmbeddedFont (const char* data, int size)
    {
        // The embedded size arrives as int and is widened for the typeface call. A font made from
        // the typeface alone has the framework's default height.
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }
}

const juce::Font& LookConstants::headerFont()
{
    // A function-local static is initialised on the first call only, and C++11 makes that first
    // initialisation thread-safe.
    static const juce::Font font = makeEmbeddedFont (KelvorData::DejaVuSansBold_ttf, KelvorData::DejaVuSansBold_ttfSize);
    return font;
}

const juce::Font& LookConstants::knobFont()
{
    static const juce::Font font = makeEmbeddedFont (KelvorData::CabinSemiBold_otf, KelvorData::CabinSemiBold_otfSize);
    return font;
}

const juce::Font& LookConstants::labelFont()
{
    // This reads the same file as knobFont but is its own static, so it builds a second, separate
    // typeface.
    static const juce::Font font = makeEmbeddedFont (KelvorData::CabinSemiBold_otf, KelvorData::CabinSemiBold_otfSize);
    return font;
}

const juce::Font& LookConstants::buttonFont()
{
    static const juce::Font font = makeEmbeddedFont (KelvorData::DejaVuSansBold_ttf, KelvorData::DejaVuSansBold_ttfSize);
    return font;
}

const juce::Font& LookConstants::popupFont()
{
    static const juce::Font font = makeEmbeddedFont (KelvorData::DejaVuSans_ttf, KelvorData::DejaVuSans_ttfSize);
    return font;
}
