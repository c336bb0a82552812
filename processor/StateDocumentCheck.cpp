/*
 * Refuses XML text before parsing by walking it once with one character cursor that mirrors how
 * the parser reads it. isWithinLimits checks the UTF-8 first. document() then steps over leading
 * space and the declaration to the root element. element() reads a name and its attributes, and
 * children() reads the content, calling element() one level deeper, text() for character data, and
 * quoted() and reference() for values. The cursor and the element and attribute counters are
 * shared by all of these for the whole document, so the limits apply to totals, not to one
 * element.
 */
#include "processor/StateDocumentCheck.h"

#include <cstring>

namespace
{
    using Pointer = juce::String::CharPointerType;

    // The parser's identifier characters: ASCII letters, digits, "_-:." and letters or digits
    // beyond ASCII.
    bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        if (c < 128)
            return juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.';
        // Codes 128 to 159 are never identifier characters.
        return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
    }

    // Returns p itself when the first character is not an identifier character; callers test for
    // that to catch an empty name.
    Pointer endOfToken (Pointer p) noexcept
    {
        while (isIdentifierChar (*p))
            p.getAndAdvance();
        return p;
    }

    class Scanner
    {
    public:
        explicit Scanner (Pointer text) : p (text) {}

        bool document()
        {
            // Empty text, or text that ends inside leading space or an open comment, is refused.
            if (p.isEmpty() || ! skipSpace())
                return false;
            if (*p != '<' || startsWith ("<!DOCTYPE"))
                return false;
            // What follows the document element is never read.
            return element (1);
        }

    private:
        // Recursion is bounded: element() refuses a level beyond maxDepth before going deeper.
        bool element (int depth)
        {
            // The root is at depth 1, so maxDepth 8 allows seven levels below it; each element,
            // CDATA section and text run counts toward maxElements.
            if (depth > StateDocumentCheck::maxDepth || ++elements > StateDocumentCheck::maxElements)
                return false;

            ++p; // '<'
            auto end = endOfToken (p);
            // A name may also follow white space after the '<'.
            if (end == p)
            {
                if (! skipSpace())
                    return false;
                end = endOfToken (p);
                if (end == p)
                    return false;
            }
            p = end;

            for (;;)
            {
                if (! skipSpace())
                    return false;

                const auto c = *p;
                if (c == '/' && p[1] == '>')
                {
                    p += 2;
                    return true;
                }
                if (c == '>')
                {
                    ++p;
                    return children (depth);
                }
                // Any other character here refuses the document.
                if (! isIdentifierChar (c))
                    return false;

                p = endOfToken (p);
                if (! skipSpace() || *p != '=')
                    return false;
                ++p;
                if (! skipSpace())
                    return false;

                const auto quote = *p;
                if (quote != '"' && quote != '\'')
                    return false;
                ++p;
                // Counted before the value is read, across the whole document.
                if (++attributes > StateDocumentCheck::maxAttributes || ! quoted (quote))
                    return false;
            }
        }

        bool children (int depth)
        {
            for (;;)
            {
                // Kept so that a text run is read again from its leading space.
                const auto beforeSpace = p;
                if (! skipSpace())
                    return false;

                if (*p == '<')
                {
                    // A closing tag is skipped up to its '>' without comparing its name, and it
                    // ends this element's content.
                    if (p[1] == '/')
                        return skipPast (">");

                    if (p[1] == '!' && startsWith ("<![CDATA["))
                    {
                        // The nine characters of the CDATA opener.
                        p += 9;
                        if (! skipPast ("]]>") || ++elements > StateDocumentCheck::maxElements)
                            return false;
                        continue;
                    }

                    if (! element (depth + 1))
                        return false;
                    continue;
                }

                // Text that stops at once (at a processing instruction) would be read again
                // and again: the parser never gets past it.
                p = beforeSpace;
                if (++elements > StateDocumentCheck::maxElements || ! text() || p == beforeSpace)
                    return false;
            }
        }

        // Character data up to the next element: comments are skipped, references checked.
        bool text()
        {
            for (;;)
            {
                const auto c = *p;
                if (c == '<')
                {
                    // Any '<' other than a comment ends the run, leaving children() to read the
                    // tag.
                    if (! isCommentStart())
                        return true;
                    p += 4;
                    if (! skipPast ("-->"))
                        return false;
                    continue;
                }
                // Content that runs to the end of the text means the root was never closed.
                if (c == 0)
                    return false;
                if (c == '&')
                {
                    if (! reference())
                        return false;
                    continue;
                }
                p.getAndAdvance();
            }
        }

        bool quoted (juce::juce_wchar quote)
        {
            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return false;
                if (c == quote)
                {
                    ++p;
                    return true;
                }
                if (c == '&')
                {
                    if (! reference())
                        return false;
                    continue;
                }
                p.getAndAdvance();
            }
        }

        // A named reference of the five the parser knows (in any case, as it reads them), or a
        // well-formed numeric one.
        bool reference()
        {
            ++p; // '&'
            // Compared without case, so "&AMP;" is accepted too.
            for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const int length = (int) std::strlen (name);
                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            // Any other name is refused, so no custom entity gets through.
            if (*p != '#')
                return false;
            ++p;

            const bool hex = *p == 'x' || *p == 'X';
            if (hex)
                ++p;

            int digits = 0;
            // The end of the text is not a digit, so an unterminated reference fails here.
            // Example: "&#x2A;" reads two hex digits and passes; a thirteenth decimal digit or a
            // ninth hex digit fails.
            for (; *p != ';'; ++p, ++digits)
            {
                const bool isDigit = hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0
                                         : (*p >= '0' && *p <= '9');
                if (! isDigit || digits >= (hex ? 8 : 12))
                    return false;
            }
            ++p; // ';'
            // "&#;" and "&#x;" have no digits and are refused.
            return digits > 0;
        }

        // White space, comments and processing instructions, as the parser skips them between
        // tokens; false at the end of the text or in an unterminated comment.
        bool skipSpace()
        {
            for (;;)
            {
                p.incrementToEndOfWhitespace();
                if (p.isEmpty())
                    return false;

                if (*p == '<')
                {
                    if (isCommentStart())
                    {
                        p += 4;
                        if (! skipPast ("-->"))
                            return false;
                        continue;
                    }
                    // Processing instructions, including the XML declaration, are skipped whole.
                    if (p[1] == '?')
                    {
                        p += 2;
                        if (! skipPast ("?>"))
                            return false;
                        continue;
                    }
                }
                return true;
            }
        }

        bool isCommentStart() const
        {
            // When p[1] is the terminator, the first test fails and nothing past it is read.
            return p[1] == '!' && p[2] == '-' && p[3] == '-';
        }

        bool startsWith (const char* prefix) const
        {
            return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
        }

        bool skipPast (const char* marker)
        {
            // The first occurrence of the marker ends the construct; without one the construct is
            // unterminated and the document is refused.
            const int at = p.indexOf (juce::CharPointer_ASCII (marker));
            if (at < 0)
                return false;
            p += at + (int) std::strlen (marker);
            return true;
        }

        // The one cursor that every method advances.
        Pointer p;
        int elements = 0;
        int attributes = 0;
    };
}

bool StateDocumentCheck::isWithinLimits (const juce::String& xmlText)
{
    // The parser steps over a character by the length its first byte announces: in a broken
    // sequence that runs past the end of the text. Our writer only ever writes ASCII.
    const auto* bytes = xmlText.toRawUTF8();
    // The check stops at the first zero byte, as strlen does.
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return false;

    return Scanner (xmlText.getCharPointer()).document();
}
