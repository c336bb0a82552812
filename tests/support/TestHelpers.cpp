/*
 * Keeps the run's private home and one shared processor in function-local statics, so every helper
 * sees the same values. usePrivateHome must run first: until then privateHome and presetRoot
 * derive from an empty File. The shared processor is made on first use and lives until
 * releaseSharedProcessor resets it, which the test main calls before JUCE shuts down.
 */
#include "support/TestHelpers.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/Patches.h"
#include "support/UniqueTempFolder.h"

namespace testsupport
{
    namespace
    {
        juce::File& home()
        {
            static juce::File folder;
            return folder;
        }
    }

    void usePrivateHome()
    {
        // Test programs run side by side: two of them must never share a home that the first to
        // finish deletes.
        const auto folder = makeUniqueTempFolder ("kelvor3-test-home");
        // A failed mkdtemp comes back as an empty File; exiting here keeps every test away from
        // the real home.
        if (folder == juce::File())
        {
            std::perror ("kelvor3 tests: cannot create a private home");
            std::exit (1);
        }
        home() = folder;
        const auto data = folder.getChildFile (".local/share");
        // Made before XDG_DATA_HOME names it, so that variable points at a folder that exists.
        data.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    }

    void removePrivateHome()
    {
        // An empty File is not a directory, so this does nothing when no home was made.
        if (home().isDirectory())
            home().deleteRecursively();
    }

    juce::File privateHome() { return home(); }

    void setParameter (Kelvor3AudioProcessor& processor, const juce::String& id, float realValue)
    {
        if (! patches::setRealValue (processor, id, realValue))
            ADD_FAILURE() << "no parameter " << id;
    }

    juce::File presetRoot()
    {
        return home().getChildFile (".local/share/Kelvor3");
    }

    std::unique_ptr<Kelvor3AudioProcessor> makeProcessor()
    {
        return std::make_unique<Kelvor3AudioProcessor>();
    }

    namespace
    {
        std::unique_ptr<Kelvor3AudioProcessor>& sharedSlot()
        {
            static std::unique_ptr<Kelvor3AudioProcessor> processor;
            return processor;
        }
    }

    Kelvor3AudioProcessor& sharedProcessor()
    {
        if (sharedSlot() == nullptr)
            sharedSlot() = makeProcessor();
        return *sharedSlot();
    }

    void releaseSharedProcessor()
    {
        sharedSlot().reset();
    }
}
