// The envelopes in 4 lanes; built with -msse4.1 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 4
 #include "engine/kernels/envelope/EnvelopeLanesKernelBody.h"

int EnvelopeLanesKernel::runSse41 (Lanes& lanes, Run& run, int numSamples, bool clearFirstRestarted) noexcept
{
    return runLanes (lanes, run, numSamples, clearFirstRestarted);
}
#endif
