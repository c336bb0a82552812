/*
 * Tests SubPresetTrio, the LOAD, SAVE and randomise buttons, on a bare panel with a fresh
 * processor per test. SetUp adds an inert trio to the panel; setUpAndBind sets it up for a section
 * and then binds its randomise button to the section's switch, in that order, as a panel does;
 * release undoes both before the processor goes. Randomisations are not observed directly but
 * counted from how far the shared SeedXor generator advanced, divided by the section's randomised
 * slots. The tests cover clicks, outside switch changes from the message and host threads, state
 * restores that must not randomise, and loading and saving through scripted dialogs.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "editor/SubPresetTrio.h"
#include "engine/synth/SeedXor.h"
#include "presets/SubPresets.h"
#include "processor/PluginProcessor.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "EditorTestSupport.h"
#include "SubPresetSections.h"

namespace
{
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    using editortest::click;
    using editortest::runMessageLoop;

    // Steps the shared generator took since SeedXor::resetForTests(); the randomiser takes one
    // per randomised parameter, and nothing else in these tests draws from it.
    int generatorSteps()
    {
        // Replays the generator from its start values until it matches the live state, so the step
        // count is how many draws were taken; it is 0 when nothing drew since the reset.
        uint32_t seed = SeedXor::startSeedX, mix = SeedXor::startXorU;
        // Capped so a state never reached ends the search with -1 instead of looping forever.
        for (int steps = 0; steps < 10000; ++steps)
        {
            if (seed == SeedXor::SeedX.load() && mix == SeedXor::XorU.load())
                return steps;
            mix ^= seed;
            if (mix == 0)
                mix = SeedXor::startXorU;
            seed += mix;
            if (seed == 0)
                seed = SeedXor::startSeedX;
        }
        return -1;
    }

    // Counts slots rather than distinct IDs, so a parameter listed in two slots counts twice,
    // which matches one generator step per randomised slot.
    int randomisedSlots (int section)
    {
        int count = 0;
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            if (slot.flags == SubPresetST::endMark)
                break;
            if ((slot.flags & SubPresetST::notRandomised) == 0)
                ++count;
        }
        return count;
    }

    // Normalised 0..1 values in the processor's parameter order, the order setAllValues and the
    // index-based comparisons below rely on.
    std::vector<float> allValues (Kelvor3AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Expects `values` to come from allValues on the same processor, one entry per parameter.
    void setAllValues (Kelvor3AudioProcessor& p, const std::vector<float>& values)
    {
        const auto& list = p.getParameters();
        for (int i = 0; i < list.size(); ++i)
            list[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // Every parameter away from its default, differently for each `shift`.
    void spreadAllValues (Kelvor3AudioProcessor& p, float shift)
    {
        const auto& list = p.getParameters();
        // fmod keeps each value in [0, 1); with shift 0.3, parameter 0 gets 0.43, parameter 1 gets
        // 0.8 and parameter 2 gets 1.17 wrapped to 0.17.
        for (int i = 0; i < list.size(); ++i)
            list[i]->setValueNotifyingHost (std::fmod (0.13f + 0.37f * (float) i + shift, 1.0f));
    }

    void setValue (Kelvor3AudioProcessor& p, const juce::String& id, float value)
    {
        p.valueTreeState.getParameter (id)->setValueNotifyingHost (value);
    }

    float valueOf (Kelvor3AudioProcessor& p, const juce::String& id)
    {
        return p.valueTreeState.getParameter (id)->getValue();
    }

    // The sections a panel trio serves here, with the switch each one's randomise button is bound to.
    struct Section
    {
        int number;
        const char* randomiseID;
        // Pointer to the PluginParameters member that owns this section's attachment, so release
        // can reset the right one.
        std::unique_ptr<ButtonAttachment> PluginParameters::* slot;
    };

    const Section oscillators { 0, "oscRnd", &PluginParameters::oscRndAttachment };
    const Section filter { 1, "filterRnd", &PluginParameters::filterRndAttachment };
}

// A trio on a bare panel, bound the way a panel binds it.
class TrioTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testsupport::sharedProcessor(); // keeps the process-wide tables alive between tests
    }

    void SetUp() override
    {
        processor = testsupport::makeProcessor();
        trio = std::make_unique<SubPresetTrio> (processor.get());
        panel.setSize (323, 235);
        // Added before setUp so the first test can check that an unset trio is parented yet hidden
        // and has no callbacks.
        trio->addTo (panel);
    }

    void TearDown() override
    {
        // The trio and the switch's attachment go before the processor they are bound to.
        release();
        // Lets any callbacks already posted to the message thread run while the processor still
        // exists.
        runMessageLoop();
        processor.reset();
        // Removes files the save tests wrote, so each test starts with no stored sub-presets.
        testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
    }

    void setUpAndBind (const Section& s)
    {
        section = &s;
        trio->setUp (s.number, PluginParameters::oscRndName, look);
        trio->setVisible (true);
        // The scope is held while the attachment is built, so its first sync of the button from a
        // stored value is not taken as an outside change; BindingToAStoredOnSwitchDoesNotRandomise
        // relies on this.
        const SubPresetTrio::BindingScope binding;
        processor->pluginParameters.*(s.slot) = std::make_unique<ButtonAttachment> (*processor->pluginParameters.valueTreeState,
                                                                                    s.randomiseID, trio->randomise);
    }

    void release()
    {
        // Makes release safe to call twice: a test that released early leaves TearDown nothing to
        // do.
        if (trio == nullptr)
            return;
        trio->clearCallbacks();
        // `section` stays null when the test never bound a switch, and then there is no attachment
        // to drop.
        if (section != nullptr)
            (processor->pluginParameters.*(section->slot)).reset();
        trio->resetLooks();
        trio.reset();
    }

    // Randomisations of the section since SeedXor::resetForTests().
    int randomisations() const
    {
        // With perRun randomised slots, 2 * perRun steps means two randomisations; a remainder
        // means one ran only partly or something else drew.
        const int steps = generatorSteps();
        const int perRun = randomisedSlots (section->number);
        EXPECT_EQ (steps % perRun, 0) << "a partial randomisation";
        return steps / perRun;
    }

    std::unique_ptr<Kelvor3AudioProcessor> processor;
    juce::Component panel;
    juce::LookAndFeel_V4 look;
    std::unique_ptr<SubPresetTrio> trio;
    const Section* section = nullptr;
};

TEST_F (TrioTest, StaysHiddenAndInertUntilSetUp)
{
    for (auto* button : { &trio->load, &trio->save, &trio->randomise })
    {
        EXPECT_EQ (button->getParentComponent(), &panel);
        EXPECT_FALSE (button->isVisible());
        EXPECT_FALSE (static_cast<bool> (button->onClick));
    }
    EXPECT_FALSE (trio->isSetUp());

    // A tab sets its page's trio up later, after the page's switch was bound.
    setValue (*processor, "oscRnd", 1.0f);
    {
        const SubPresetTrio::BindingScope binding;
        processor->pluginParameters.oscRndAttachment = std::make_unique<ButtonAttachment> (*processor->pluginParameters.valueTreeState,
                                                                                           "oscRnd", trio->randomise);
    }
    section = &oscillators;
    // Reset after binding so only what setUp and later changes do is counted.
    SeedXor::resetForTests();
    trio->setUp (0, PluginParameters::oscRndName, look);
    EXPECT_TRUE (trio->isSetUp());
    // Setting up while the bound switch is already on does not itself randomise.
    EXPECT_EQ (randomisations(), 0);

    EXPECT_EQ (trio->load.getButtonText(), "LOAD");
    EXPECT_EQ (trio->save.getButtonText(), "SAVE");
    EXPECT_EQ (trio->randomise.getButtonText(), "!?!");
    for (auto* button : { &trio->load, &trio->save, &trio->randomise })
    {
        EXPECT_FALSE (button->getClickingTogglesState());
        EXPECT_EQ (&button->getLookAndFeel(), &look);
        EXPECT_FALSE (button->isVisible()); // showing is the tab's decision
    }

    // Set up, it acts on the next outside change.
    setValue (*processor, "oscRnd", 0.0f);
    EXPECT_EQ (randomisations(), 1);
}

TEST_F (TrioTest, AClickRandomisesExactlyTheSectionAndLeavesItsSwitchOff)
{
    for (const auto* s : { &oscillators, &filter })
    {
        SCOPED_TRACE (s->randomiseID);
        release();
        trio = std::make_unique<SubPresetTrio> (processor.get());
        trio->addTo (panel);
        setUpAndBind (*s);

        spreadAllValues (*processor, 0.3f);
        setValue (*processor, s->randomiseID, 0.0f);
        const auto before = allValues (*processor);

        // What the randomiser alone does from the same generator state.
        SeedXor::resetForTests();
        // Runs the randomiser alone from the reset generator to get the values a click must
        // produce, then puts the old values back.
        processor->presetManager->RandomiseSubPreset (s->number);
        const auto expected = allValues (*processor);
        setAllValues (*processor, before);
        // Guards against a pass where randomising changed nothing.
        ASSERT_NE (expected, before);

        SeedXor::resetForTests();
        click (trio->randomise);

        EXPECT_EQ (allValues (*processor), expected);
        EXPECT_EQ (valueOf (*processor, s->randomiseID), 0.0f);
        EXPECT_FALSE (trio->randomise.getToggleState());
        // One run only: the click's switch going on and back off must not each randomise.
        EXPECT_EQ (randomisations(), 1);
    }
}

TEST_F (TrioTest, AnOutsideChangeInEitherDirectionActsLikeAClick)
{
    setUpAndBind (oscillators);
    SeedXor::resetForTests();

    setValue (*processor, "oscRnd", 1.0f);
    EXPECT_TRUE (trio->randomise.getToggleState());
    EXPECT_EQ (randomisations(), 1);
    setValue (*processor, "oscRnd", 0.0f);
    EXPECT_FALSE (trio->randomise.getToggleState());
    EXPECT_EQ (randomisations(), 2);

    // From the host's own thread the button follows once the message loop runs.
    for (float value : { 1.0f, 0.0f })
    {
        // Joined before the message loop runs, so the button and the randomisation catch up only
        // in runMessageLoop.
        std::thread host ([this, value] { setValue (*processor, "oscRnd", value); });
        host.join();
        runMessageLoop();
    }
    EXPECT_FALSE (trio->randomise.getToggleState());
    // Two changes on the message thread plus two from the host thread.
    EXPECT_EQ (randomisations(), 4);

    // A click while an outside change left the button on writes on again and randomises.
    setValue (*processor, "oscRnd", 1.0f);
    click (trio->randomise);
    EXPECT_EQ (valueOf (*processor, "oscRnd"), 1.0f);
    EXPECT_EQ (randomisations(), 6);
}

TEST_F (TrioTest, BindingToAStoredOnSwitchDoesNotRandomise)
{
    spreadAllValues (*processor, 0.6f);
    setValue (*processor, "oscRnd", 1.0f);
    const auto before = allValues (*processor);

    SeedXor::resetForTests();
    setUpAndBind (oscillators);

    EXPECT_TRUE (trio->randomise.getToggleState());
    EXPECT_EQ (allValues (*processor), before);
    EXPECT_EQ (randomisations(), 0);

    setValue (*processor, "oscRnd", 0.0f);
    EXPECT_EQ (randomisations(), 1);
}

TEST_F (TrioTest, RestoredSwitchValuesDoNotRandomise)
{
    setUpAndBind (oscillators);

    // Two states that differ in every parameter, the randomise switch on in one and off in the other.
    juce::MemoryBlock states[2];
    std::vector<float> stored[2];
    for (int i = 0; i < 2; ++i)
    {
        // Callbacks are cleared while building the states, so these switch writes do not
        // randomise; setUp below restores them.
        trio->clearCallbacks();
        spreadAllValues (*processor, 0.2f + 0.45f * (float) i);
        setValue (*processor, "oscRnd", i == 0 ? 1.0f : 0.0f);
        stored[i] = allValues (*processor);
        processor->getStateInformation (states[i]);
        trio->setUp (0, PluginParameters::oscRndName, look);
    }

    // The file holds state 0, whose randomise switch is on.
    const auto presetFile = testsupport::presetRoot().getChildFile ("Presets/RandomiseOn.kvl");
    presetFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (presetFile.replaceWithData (states[0].getData(), states[0].getSize()));

    enum class Way { messageThread, presetLoad, hostThread };
    for (auto way : { Way::messageThread, Way::presetLoad, Way::hostThread })
    {
        SCOPED_TRACE ((int) way);
        for (int i : { 0, 1 })
        {
            SCOPED_TRACE (i);
            SeedXor::resetForTests();
            // Only state 0 is in the preset file, so for i == 1 the preset way falls back to a
            // restore on the message thread.
            if (way == Way::presetLoad && i == 0)
                ASSERT_TRUE (processor->presetManager->applyPresetFile (presetFile, true));
            else if (way == Way::hostThread)
                std::thread ([&] { processor->setStateInformation (states[i].getData(), (int) states[i].getSize()); }).join();
            else
                processor->setStateInformation (states[i].getData(), (int) states[i].getSize());
            // Restores from the host thread reach the button only here, and it is here that they
            // must still not randomise.
            runMessageLoop();

            EXPECT_EQ (allValues (*processor), stored[i]);
            EXPECT_EQ (trio->randomise.getToggleState(), i == 0);
            EXPECT_EQ (randomisations(), 0);
            // Once the loop has run, no restore is still marked as in progress.
            EXPECT_FALSE (processor->stateRestoreMark.isRaised());
        }
    }

    // Once the restore is over, outside changes act again.
    SeedXor::resetForTests();
    // After the restores, a host-thread change counts again.
    std::thread ([this] { setValue (*processor, "oscRnd", 1.0f); }).join();
    runMessageLoop();
    EXPECT_EQ (randomisations(), 1);
}

TEST_F (TrioTest, ARestoreMarkPostedAfterItsProcessorWentIsHarmless)
{
    setUpAndBind (oscillators);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A restore from another thread raises the mark and leaves work posted; the processor is
    // destroyed before the loop delivers it, and the test passes if that delivery does nothing
    // harmful.
    std::thread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }).join();
    EXPECT_TRUE (processor->stateRestoreMark.isRaised());
    release();
    processor.reset();
    runMessageLoop();
}

TEST_F (TrioTest, LoadAndSaveGoThroughTheManagersMenus)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    processor->presetManager->setDialogs (dialogs);
    setUpAndBind (oscillators);

    spreadAllValues (*processor, 0.1f);
    const auto saved = allValues (*processor);
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Mine");
    click (trio->save);
    // Still one request afterwards, since the second click comes while the first menu is
    // unanswered.
    click (trio->save); // ignored while the first menu is open
    ASSERT_EQ (dialogs->requests.size(), 1u);
    dialogs->answerAll();

    const auto file = testsupport::presetRoot().getChildFile ("SubPresets/Mine.Osp");
    // Four bytes of mark plus four per slot up to the end mark.
    EXPECT_EQ (file.getSize(), editortest::fileSizeOf (0));

    spreadAllValues (*processor, 0.5f);
    const auto changed = allValues (*processor);
    dialogs->queueMenu (ScriptedDialogs::choose ("Mine"));
    click (trio->load);
    dialogs->answerAll();

    // The section's values come back; everything else keeps its change.
    const auto after = allValues (*processor);
    const auto& list = processor->getParameters();
    for (int i = 0; i < list.size(); ++i)
    {
        // Assumes every parameter carries an ID.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i])->getParameterID();
        bool inSection = false;
        // Same test as editortest::inSection, but also excludes an empty ID so parameters without
        // one never count as in the section.
        for (const auto& slot : SubPresets[0].slots)
            inSection = inSection || (slot.flags != SubPresetST::endMark && slot.paramID == id && id.isNotEmpty());
        EXPECT_EQ (after[(size_t) i], inSection ? saved[(size_t) i] : changed[(size_t) i]) << id;
    }
}

TEST_F (TrioTest, ALoadedFifoDoesNotBlock)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    processor->presetManager->setDialogs (dialogs);
    setUpAndBind (oscillators);

    const auto fifo = testsupport::presetRoot().getChildFile ("SubPresets/Stuck.Osp");
    fifo.getParentDirectory().createDirectory();
    // Named with the section's extension so the load menu lists it as a sub-preset called "Stuck".
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto before = allValues (*processor);

    // Should the reader block on the FIFO, a writer that opens and closes it after a while
    // releases it, and the test fails instead of hanging.
    std::atomic<bool> answered { false }, neededRelease { false };
    // Opening the FIFO for writing releases a reader blocked opening it for reading; the watchdog
    // does so only after 5 s without an answer, polling every 10 ms.
    std::thread watchdog ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! answered && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! answered)
        {
            neededRelease = true;
            const int fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
            if (fd >= 0)
                close (fd);
        }
    });

    dialogs->queueMenu (ScriptedDialogs::choose ("Stuck"));
    click (trio->load);
    dialogs->answerAll();
    // Set only after the load's menu was answered, so a reader that blocked leaves this unset
    // until the watchdog releases it.
    answered = true;
    watchdog.join();

    EXPECT_FALSE (neededRelease) << "reading the FIFO blocked the message thread";
    // Nothing is read from the empty FIFO, so every value stays as it was.
    EXPECT_EQ (allValues (*processor), before);
}
