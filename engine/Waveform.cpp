#include "engine/Waveform.h"

// WaveTableOSC runs for every sample of every source, so it is defined inline in the header.
