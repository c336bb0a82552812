// The filter pass in 8 lanes; built with -mavx2 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 8
 #include "engine/kernels/filter/FilterLanesKernelBody.h"

void FilterLanesKernel::runAvx2 (Group& group, int end) noexcept { runGroup (group, end); }

void FilterLanesKernel::ladderTangentsAvx2 (LadderLanes* stages, int count, const TangentUpdate& update) noexcept
{
    ladderTangents (stages, count, update);
}

void FilterLanesKernel::diodeTangentsAvx2 (DiodeLanes* stages, int count, const TangentUpdate& update) noexcept
{
    diodeTangents (stages, count, update);
}

long FilterLanesKernel::saturateAvx2 (const float* in, float* out, int count) noexcept
{
    return saturateValues (in, out, count);
}

long FilterLanesKernel::svfCoefficientsAvx2 (SvfCoefficients& entries, int count) noexcept
{
    return svfCoefficients (entries, count);
}
#endif
