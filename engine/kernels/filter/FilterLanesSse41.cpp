// The filter pass in 4 lanes; built with -msse4.1 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 4
 #include "engine/kernels/filter/FilterLanesKernelBody.h"

void FilterLanesKernel::runSse41 (Group& group, int end) noexcept { runGroup (group, end); }

void FilterLanesKernel::ladderTangentsSse41 (LadderLanes* stages, int count, const TangentUpdate& update) noexcept
{
    ladderTangents (stages, count, update);
}

void FilterLanesKernel::diodeTangentsSse41 (DiodeLanes* stages, int count, const TangentUpdate& update) noexcept
{
    diodeTangents (stages, count, update);
}

long FilterLanesKernel::saturateSse41 (const float* in, float* out, int count) noexcept
{
    return saturateValues (in, out, count);
}

long FilterLanesKernel::svfCoefficientsSse41 (SvfCoefficients& entries, int count) noexcept
{
    return svfCoefficients (entries, count);
}
#endif
