// Benchmarks run with a private preset folder so they never touch the real home.
//
// kelvor3_bench --write-heavy-state=FILE (or --write-default-state=FILE) writes the heavy
// benchmark patch (or the default patch in poly play) as a state file, the body of a whole
// preset, and exits; the side-by-side comparison plays them through the plug-in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "tests/support/Patches.h"
#include "tests/support/UniqueTempFolder.h"

namespace
{
    int writeState (const char* path, bool heavy)
    {
        auto processor = std::make_unique<Kelvor3AudioProcessor>();
        if (heavy)
            patches::applyHeavy (*processor);
        else
            patches::applyPolyDefault (*processor);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (state.getData(), state.getSize())
                   ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Its own folder, so a test running beside the benchmark never shares it.
    const auto home = testsupport::makeUniqueTempFolder ("kelvor3-bench-home");
    if (home == juce::File())
    {
        std::perror ("kelvor3 bench: cannot create a private home");
        return 1;
    }
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;

    for (const bool heavy : { true, false })
    {
        const char* option = heavy ? "--write-heavy-state=" : "--write-default-state=";
        if (argc == 2 && std::strncmp (argv[1], option, std::strlen (option)) == 0)
        {
            const int result = writeState (argv[1] + std::strlen (option), heavy);
            home.deleteRecursively();
            return result;
        }
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
