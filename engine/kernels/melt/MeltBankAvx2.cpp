// The melt bank's steps in lanes; built with -mavx2 (and called only where the processor has it).
#if defined(__x86_64__)
 #include "engine/kernels/melt/MeltBankKernelBody.h"

int MeltBankKernel::runAvx2 (Lanes& lanes, double* phases, float* wanders, int count, bool withinUnit) noexcept
{
    return withinUnit ? stepLanes<true> (lanes, phases, wanders, count) : stepLanes<false> (lanes, phases, wanders, count);
}

int MeltBankKernel::runKeepingAvx2 (Lanes& lanes, double* phases, float* wanders, int count, bool withinUnit) noexcept
{
    return withinUnit ? stepLanes<true, true> (lanes, phases, wanders, count) : stepLanes<false, true> (lanes, phases, wanders, count);
}
#endif
