/*
 * Turns the argument list into RenderOptions. parse walks the list, accepts help anywhere, and
 * hands each known option with its following argument to setOption. setOption checks numbers
 * through readNumber and stores paths from the raw bytes rather than the converted text. The first
 * problem ends parsing with a message, and fields set before it keep their new values.
 */
#include "render/RenderOptions.h"

#include <cmath>

namespace
{
    // A limit as the user would type it: whole numbers without a decimal part.
    juce::String numberText (double value)
    {
        // Whole limits print without a decimal part, so 4294967295.0 reads "4294967295". The 1e15
        // bound keeps the int64 cast within range.
        if (value == std::floor (value) && std::abs (value) < 1.0e15)
            return juce::String ((juce::int64) value);
        return juce::String (value);
    }

    // Digits with at most one decimal point (and at least one digit); none for a whole number.
    bool isDecimal (const juce::String& text, bool wholeNumber)
    {
        // Counts '.' by the length difference: "1.5" minus "15" is 1.
        const int points = text.length() - text.removeCharacters (".").length();
        // No sign or exponent is accepted, so "-1" and "1e3" are refused, and "." alone fails for
        // lack of a digit. For fractional options "5." and ".5" pass.
        return text.containsOnly (wholeNumber ? "0123456789" : "0123456789.") && text.containsAnyOf ("0123456789")
               && points <= (wholeNumber ? 0 : 1);
    }

    // A decimal number within [low, high], or an error naming the option.
    juce::String readNumber (const juce::String& option, const juce::String& text, double low, double high,
                             bool wholeNumber, double& result)
    {
        // The trimmed text is checked, while the error quotes the text as the user typed it.
        const auto trimmed = text.trim();
        if (! isDecimal (trimmed, wholeNumber))
            return option + " needs a number, got \"" + text + "\"";

        result = trimmed.getDoubleValue();
        // Bounds are inclusive. For example, --block 8192 passes, while 8193 gives "--block must
        // lie between 1 and 8192, got 8193".
        if (result < low || result > high)
            return option + " must lie between " + numberText (low) + " and " + numberText (high) + ", got " + trimmed;
        return {};
    }

}

juce::String RenderOptions::parse (const std::vector<std::string>& argList)
{
    juce::StringArray args;
    for (const auto& a : argList)
        args.add (juce::String::fromUTF8 (a.data(), (int) a.size()));

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Help does not stop parsing, so a later bad option still returns an error.
        if (arg == "-h" || arg == "--help")
        {
            showHelp = true;
            continue;
        }

        // Any other argument, a bare word included, is an error. A value is taken even when it
        // starts with '-', which is how "-o -" works.
        const bool takesValue = arg == "--plugin" || arg == "--midi" || arg == "--rate" || arg == "--block"
                                || arg == "--state" || arg == "--save-state" || arg == "-o" || arg == "--bits"
                                || arg == "--tail" || arg == "--automate" || arg == "--seed" || arg == "--max-seconds";
        if (! takesValue)
            return "unknown option \"" + arg + "\" (see --help)";

        if (i + 1 >= args.size())
            return arg + " needs a value";

        // args was built one-for-one from argList, so index i + 1 names the same argument in both.
        // The ++i below skips the consumed value.
        if (const auto error = setOption (arg, args[i + 1], argList[(size_t) i + 1]); error.isNotEmpty())
            return error;
        ++i;
    }

    return {};
}

juce::String RenderOptions::setOption (const juce::String& arg, const juce::String& value, const std::string& bytes)
{
    double number = 0.0;
    juce::String error;

    if (arg == "--plugin")            plugin = bytes;
    else if (arg == "--midi")         midiFile = Path (bytes);
    else if (arg == "--state")        stateFile = Path (bytes);
    else if (arg == "--save-state")   saveStateFile = Path (bytes);
    else if (arg == "-o")
    {
        // Only exactly "-" means standard output; outputFile is then emptied.
        outputToStdout = bytes == "-";
        outputFile = outputToStdout ? Path() : Path (bytes);
    }
    else if (arg == "--rate")
    {
        // Sample rates must be whole numbers.
        error = readNumber (arg, value, 8000.0, 384000.0, true, number);
        sampleRate = number;
    }
    else if (arg == "--block")
    {
        error = readNumber (arg, value, 1.0, 8192.0, true, number);
        blockSize = (int) number;
    }
    else if (arg == "--bits")
    {
        const auto bits = value.trim();
        // Only the texts "24" and "32", after trimming, pass.
        if (bits != "24" && bits != "32")
            error = "--bits must be 24 or 32, got \"" + value + "\"";
        bitDepth = bits.getIntValue();
    }
    else if (arg == "--tail")
    {
        error = readNumber (arg, value, 0.0, 60.0, false, number);
        tailSeconds = number;
    }
    else if (arg == "--automate")
    {
        error = readNumber (arg, value, 0.0, 100000.0, false, number);
        automationPerSecond = number;
    }
    else if (arg == "--max-seconds")
    {
        error = readNumber (arg, value, 1.0, 1.0e7, false, number);
        maxSeconds = number;
    }
    else if (arg == "--seed")
    {
        // Whole numbers up to 2^32 − 1, so the cast to uint32 is exact.
        error = readNumber (arg, value, 0.0, 4294967295.0, true, number);
        seed = (juce::uint32) number;
    }
    return error;
}

juce::String RenderOptions::usage()
{
    // The defaults listed here are text only; the initializers in RenderOptions set the real ones,
    // so change both together.
    return "usage: kelvor3-render [options]\n"
           "  --plugin PATH|URI   VST3 bundle, LV2 bundle or LV2 URI (default: the Kelvor3 VST3 built next to this program)\n"
           "  --midi FILE         Standard MIDI File to play (default: a built-in demo phrase)\n"
           "  --rate N            sample rate in Hz, 8000..384000 (default 48000)\n"
           "  --block N           block size in samples, 1..8192 (default 256)\n"
           "  --state FILE        state or preset file applied before playing\n"
           "  --save-state FILE   write the plug-in's state here after playing\n"
           "  -o FILE             output WAV file, - for standard output (default kelvor3-render.wav)\n"
           "  --bits 32|24        32-bit float or 24-bit integer samples (default 32)\n"
           "  --tail SECONDS      time rendered after the last MIDI event, 0..60 (default 2)\n"
           "  --automate N        N random parameter changes per second, at block starts (default 0)\n"
           "  --seed N            seed of the random automation (default 1)\n"
           "  --max-seconds N     longest render allowed, in seconds (default 3600)\n";
}
