// The melt bank's steps in lanes; built for the baseline x86-64 (SSE2), the scalar target's.
#if defined(__x86_64__)
 #include "engine/MeltBankKernelBody.h"

int MeltBankKernel::runSse2 (Lanes& lanes, double* phases, float* wanders, int count) noexcept { return runLanes (lanes, phases, wanders, count); }
#endif
