#pragma once

#include <new>

#include <sys/mman.h>

#include "processor/PluginProcessor.h"

// A processor in memory mapped for it alone and unmapped with it: its pages come fresh from the
// system, as in a host that has just loaded it (the heap would hand back the pages of an earlier
// instance, all resident already). Header-only and free of the test framework, so the benchmark
// program uses it as it is.
namespace testsupport
{
    struct FreshProcessor
    {
        FreshProcessor()
        {
            memory = mmap (nullptr, sizeof (Kelvor3AudioProcessor), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            processor = new (memory) Kelvor3AudioProcessor();
        }

        ~FreshProcessor()
        {
            processor->~Kelvor3AudioProcessor();
            munmap (memory, sizeof (Kelvor3AudioProcessor));
        }

        Kelvor3AudioProcessor* operator->() const { return processor; }
        Kelvor3AudioProcessor& operator*() const { return *processor; }

        void* memory = nullptr;
        Kelvor3AudioProcessor* processor = nullptr;
        JUCE_DECLARE_NON_COPYABLE (FreshProcessor)
    };
}
