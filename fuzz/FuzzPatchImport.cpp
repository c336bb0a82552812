// The previous version's patch import (".pst") on any file.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzsupport::processor();
    const auto file = fuzzsupport::scratchFile (data, size, ".pst");
    PresetFileFuzzAccess::importPatch (*p.presetManager, file);

    fuzzsupport::renderAndCheck (p);
    return 0;
}
