#pragma once

#include <juce_core/juce_core.h>

// A linear scan of a state's XML text before it reaches the framework's parser, which recurses
// once per nesting level (a deeply nested document overflows the stack) and interns every
// attribute name in a sorted pool (a huge attribute count takes minutes).
//
// The scan follows the parser's own reading of the text, so the depth and the counts it finds
// are the ones the parser would build. It accepts what the framework's XML writer produces
// (declaration, elements, quoted attributes, the named and numeric character references,
// comments and CDATA) and refuses everything else: text that is not UTF-8, a document type declaration (its entities
// could expand into more elements), other entities, and any text the parser would stop at.
struct StateDocumentCheck
{
    // A state is two elements deep with 327 attributes; these leave room for every state we
    // ever wrote, and for a few more presets in one document.
    static constexpr int maxDepth = 8;
    static constexpr int maxElements = 64;
    static constexpr int maxAttributes = 1500;

    // True when the text is a document the state reader may parse.
    static bool isWithinLimits (const juce::String& xmlText);
};
