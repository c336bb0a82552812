// The melt bank's steps in lanes; built with -msse4.1 (and called only where the processor has it).
#if defined(__x86_64__)
 #include "engine/MeltBankKernelBody.h"

int MeltBankKernel::runSse41 (Lanes& lanes, double* phases, float* wanders, int count, bool withinUnit, bool everySample) noexcept
{
    return runSteps (lanes, phases, wanders, count, withinUnit, everySample);
}
#endif
