// setStateInformation on any bytes: nothing may crash, and whatever state it leaves must write,
// read back and play finite audio.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    p.setStateInformation (data, (int) size);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());

    fuzzsupport::renderAndCheck (p);
    return 0;
}
