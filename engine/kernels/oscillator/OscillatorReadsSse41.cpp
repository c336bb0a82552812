// The oscillator reads in 4 lanes; built with -msse4.1 (and called only where the processor has it).
#if defined(__x86_64__)
 #define KELVOR3_LANES 4
 #include "engine/kernels/oscillator/OscillatorReadsKernelBody.h"

void OscillatorReadsKernel::readSse41 (const Reads* runs, int count) noexcept { readRuns (runs, count); }
#endif
