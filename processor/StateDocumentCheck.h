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
    // A state is two elements deep with a 43-attribute header and one attribute per parameter;
    // these leave room for every state we ever wrote, and for a few more presets in one document.
    static constexpr int maxDepth = 8;
    static constexpr int maxElements = 64;
    static constexpr int maxAttributes = 1500;

    // The largest state read at all, refused by size before any parsing: a host's state, a
    // whole-preset file and a state file given to the render tool alike. A state we write is
    // about 15 KB.
    static constexpr size_t maxStateBytes = 16 << 20;

    // A stored path or text slot longer than this is dropped when a state is read: no path a
    // file system takes is as long, and so a state saved again always loads again.
    static constexpr int maxStoredTextLength = 4096;

    // True when the text is a document the state reader may parse.
    static bool isWithinLimits (const juce::String& xmlText);
};
