// The oscillator reads in 8 lanes; built with -mavx2 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 8
 #include "engine/kernels/oscillator/OscillatorReadsKernelBody.h"

void OscillatorReadsKernel::readAvx2 (const Reads* runs, int count) noexcept { readRuns (runs, count); }
#endif
