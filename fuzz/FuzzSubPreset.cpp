// The sub-preset reader on any file: the first byte picks the section, the rest is the file.
#include "FuzzSupport.h"
#include "presets/SubPresets.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    auto& p = fuzzsupport::processor();
    const int section = data[0] % numSubPresetSections;
    const auto file = fuzzsupport::scratchFile (data + 1, size - 1, ".sub");
    PresetFileFuzzAccess::readSubPreset (*p.presetManager, section, file);

    fuzzsupport::renderAndCheck (p);
    return 0;
}
