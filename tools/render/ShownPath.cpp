/*
 * Builds display text from a path's native bytes, walking them left to right. Each well-formed
 * UTF-8 sequence is copied as text, and each other byte becomes \x with two hex digits, so a
 * malformed name still shows every byte.
 */
#include "render/ShownPath.h"

juce::String shown (const std::filesystem::path& path)
{
    // The length of the well-formed UTF-8 sequence at `at`, or 0.
    const auto& bytes = path.native();
    const auto sequenceLength = [&bytes] (size_t at) -> size_t
    {
        // A read past the end gives 0, which no follow-byte range accepts, so a cut-off sequence
        // counts as malformed.
        const auto byte = [&] (size_t k) { return at + k < bytes.size() ? (unsigned) (unsigned char) bytes[at + k] : 0u; };
        const auto follows = [&] (size_t k, unsigned low = 0x80, unsigned high = 0xbf) { return byte (k) >= low && byte (k) <= high; };
        const auto lead = byte (0);
        if (lead < 0x80)
            return 1;
        if (lead >= 0xc2 && lead <= 0xdf)
            return follows (1) ? 2 : 0;
        // The narrowed second-byte ranges reject overlong forms after E0 and F0, surrogates after
        // ED, and code points above U+10FFFF after F4.
        if (lead >= 0xe0 && lead <= 0xef)
            return follows (1, lead == 0xe0 ? 0xa0 : 0x80, lead == 0xed ? 0x9f : 0xbf) && follows (2) ? 3 : 0;
        if (lead >= 0xf0 && lead <= 0xf4)
            return follows (1, lead == 0xf0 ? 0x90 : 0x80, lead == 0xf4 ? 0x8f : 0xbf) && follows (2) && follows (3) ? 4 : 0;
        return 0;
    };

    juce::String text;
    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto length = sequenceLength (i); length > 0)
        {
            text << juce::String::fromUTF8 (bytes.data() + i, (int) length);
            i += length;
        }
        else
        {
            // A lone 0xff byte shows as \xff, and the walk moves on by one byte.
            text << "\\x" << juce::String::toHexString ((int) (unsigned char) bytes[i]).paddedLeft ('0', 2);
            ++i;
        }
    }
    return text;
}
