// The shapes' sine in 4 lanes; built with -msse4.1 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 4
 #include "engine/kernels/sine/SineLanesKernelBody.h"

int SineLanesKernel::sinesSse41 (const double* positions, double ahead, float scale, float* out, int count) noexcept
{
    return sines (positions, ahead, scale, out, count);
}

int SineLanesKernel::meltWavesSse41 (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                                float* out, int count) noexcept
{
    return meltWaves (phases, wanders, defect, extraOffset, scale, out, count);
}
#endif
