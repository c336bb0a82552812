#pragma once

// The process-wide band-limited wavetables: built by the first processor instance,
// shared by every later one and freed by the last.
void XR_BuildWaveTables();
void XR_ReleaseWaveTables();
