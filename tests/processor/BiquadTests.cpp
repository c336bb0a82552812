#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "processor/Biquad.h"
#include "processor/EffectTestSupport.h"

// The effects' biquad stands in for juce::IIRFilter and must give its bits: on noise, on a tail
// that decays into the flush to zero, on values around the flush threshold, on ones that are
// not finite, and across a change of coefficients (a glide) and a reset.
TEST (Biquad, GivesTheFrameworkFiltersBits)
{
    using C = juce::IIRCoefficients;
    struct Row { const char* name; C first, second; };
    const Row rows[] = {
        { "echo band-pass", C::makeBandPass (48000.0, 95.0, 0.2), C::makeBandPass (48000.0, 17000.0, 0.2) },
        { "band-pass near Nyquist", C::makeBandPass (44100.0, 0.49 * 44100.0, 0.2), C::makeBandPass (44100.0, 1000.0, 0.2) },
        { "low shelf", C::makeLowShelf (48000.0, 60.0, 0.5, 7.94f), C::makeLowShelf (48000.0, 320.0, 2.5, 0.126f) },
        { "peak", C::makePeakFilter (96000.0, 120.0, 2.5, 0.126f), C::makePeakFilter (96000.0, 3000.0, 0.5, 7.94f) },
        { "high shelf", C::makeHighShelf (22050.0, 0.49 * 22050.0, 0.5, 7.94f), C::makeHighShelf (22050.0, 800.0, 1.5, 0.5f) },
        // Passes the input through, so that the values around the threshold reach the flush as they are.
        { "pass-through", C::makeBandPass (48000.0, 1000.0, 0.2), C (1.0, 0.0, 0.0, 1.0, 0.0, 0.0) },
    };

    constexpr float inf = std::numeric_limits<float>::infinity();
    auto input = effecttest::noise (2000, 1.0f, 5);
    input.resize (7000, 0.0f); // the tail decays, the flush catches it
    for (const float v : { 1.0e-8f, -1.0e-8f, std::nextafter (1.0e-8f, 1.0f), std::nextafter (-1.0e-8f, -1.0f), 1.0e-40f, -0.0f,
                           1.0e5f, -1.0e5f, 0.3f, inf, 0.3f, -inf, 0.3f, std::numeric_limits<float>::quiet_NaN(), 0.3f, 0.0f })
        input.insert (input.end(), 3, v);
    const size_t glideAt = 1000, resetAt = 6000;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::IIRFilter framework;
        Biquad biquad;
        framework.setCoefficients (row.first);
        biquad.setCoefficients (row.first);

        for (size_t n = 0; n < input.size(); ++n)
        {
            if (n == glideAt)
            {
                framework.setCoefficients (row.second);
                biquad.setCoefficients (row.second);
            }
            if (n == resetAt)
            {
                framework.reset();
                biquad.reset();
            }

            const float expected = framework.processSingleSampleRaw (input[n]);
            const float actual = biquad.processSample (input[n]);
            ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << "sample " << n << ": " << expected << " " << actual;
        }
    }
}
