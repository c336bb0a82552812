#pragma once

#include <cmath>
#include <vector>

namespace testsupport
{
    // Power of one frequency in a signal (Goertzel), normalised by the length.
    inline double powerAt (const float* samples, int count, double frequency, double sampleRate)
    {
        const double w = 2.0 * M_PI * frequency / sampleRate;
        const double coefficient = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const double s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / ((double) count * count);
    }

    // The lowest spectral peak between low and high Hz that reaches a tenth of the strongest
    // one: the fundamental of a harmonic tone. Scans in steps of `resolution` Hz, then refines.
    inline double fundamental (const float* samples, int count, double sampleRate,
                               double low = 50.0, double high = 2000.0, double resolution = 1.0)
    {
        std::vector<double> power;
        for (double f = low; f <= high; f += resolution)
            power.push_back (powerAt (samples, count, f, sampleRate));

        double strongest = 0.0;
        for (double p : power)
            strongest = std::max (strongest, p);

        for (size_t i = 1; i + 1 < power.size(); ++i)
        {
            if (power[i] < 0.1 * strongest || power[i] < power[i - 1] || power[i] < power[i + 1])
                continue;

            // Refine around the coarse peak.
            double best = low + (double) i * resolution, bestPower = power[i];
            for (double f = best - resolution; f <= best + resolution; f += resolution / 50.0)
            {
                const double p = powerAt (samples, count, f, sampleRate);
                if (p > bestPower)
                {
                    bestPower = p;
                    best = f;
                }
            }
            return best;
        }
        return 0.0;
    }
}
