#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's shared look: the palette and the five fonts every widget, look and panel paints
// with. Colours are plain constants. Each font is made once, on first use, from the bytes of an
// embedded font file (a typeface made from memory during static initialisation crashes before
// main on Linux); it has the default height 14, and users copy it and set their own height.
class LookConstants
{
public:
    LookConstants() = delete;

    // Palette, ARGB. Names that share a value stay separate: each names a different use.
    static inline const juce::Colour backgroundColour       { 0xffeccf84 };
    static inline const juce::Colour panelColour            { 0xffafaca5 };
    static inline const juce::Colour panelHeaderColour      { 0xff312e2c };
    static inline const juce::Colour borderColour           { 0xff212121 };
    static inline const juce::Colour lineColour             { 0xff242424 };
    static inline const juce::Colour buttonOnColour         { 0xff1e96b8 };
    static inline const juce::Colour buttonOffColour        { 0xff48727e };
    static inline const juce::Colour blackButtonOnColour    { 0xffff9000 };
    static inline const juce::Colour blackButtonAltOnColour { 0xffe7521e };
    static inline const juce::Colour blackButtonOffColour   { 0xff313d41 };
    static inline const juce::Colour blackButtonTextColour  { 0xffcccac3 };
    static inline const juce::Colour powerButtonOnColour    { 0xffff9000 };
    static inline const juce::Colour powerButtonOffColour   { 0xff48727e };
    static inline const juce::Colour comboBoxColour         { 0xff859da8 };
    static inline const juce::Colour popupMenuColour        { 0xff31383a };
    static inline const juce::Colour popupHoverColour       { 0xff9cb5bd };
    static inline const juce::Colour popupTextColour        { 0xff98aeb4 };
    static inline const juce::Colour popupTextAltColour     { 0xffcae7ef };
    static inline const juce::Colour labelTextColour        { 0xff212121 };
    static inline const juce::Colour headerTextColour       { 0xffe4e2db };
    static inline const juce::Colour altTextColour          { 0xffbdbdbd };
    static inline const juce::Colour subtleOutline          { 0xffbda66a };
    static inline const juce::Colour overlayScreen          { 0xbb212121 };

    // Fonts. Each has its own typeface, also where two come from the same file.
    static const juce::Font& headerFont();  // bold: panel titles, section captions
    static const juce::Font& knobFont();    // semibold: value boxes, combo text, captions
    static const juce::Font& labelFont();   // semibold: text lines of the about overlay
    static const juce::Font& buttonFont();  // bold: button texts
    static const juce::Font& popupFont();   // regular: popup menu items, the about link
};
