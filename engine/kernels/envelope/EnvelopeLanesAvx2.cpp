// The envelopes in 8 lanes; built with -mavx2 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 8
 #include "engine/kernels/envelope/EnvelopeLanesKernelBody.h"

int EnvelopeLanesKernel::runAvx2 (Lanes& lanes, Run& run, int numSamples, bool clearFirstRestarted) noexcept
{
    return runLanes (lanes, run, numSamples, clearFirstRestarted);
}
#endif
