// The shapes' sine in 8 lanes; built with -mavx2 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 8
 #include "engine/kernels/sine/SineLanesKernelBody.h"

int SineLanesKernel::sinesAvx2 (const double* positions, double ahead, float scale, float* out, int count) noexcept
{
    return sines (positions, ahead, scale, out, count);
}

int SineLanesKernel::meltWavesAvx2 (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                                float* out, int count) noexcept
{
    return meltWaves (phases, wanders, defect, extraOffset, scale, out, count);
}
#endif
