// The built VST3 and LV2 bundles, loaded through JUCE's hosting and exercised the way hosts and
// plug-in validators exercise a plug-in.

// JUCE's X11 declarations, to wait for its connection to the X server to go quiet.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "parameters/ParameterRows.h"
#include "parameters/ValueTextStyle.h"
#include "support/SampleCompare.h"
#include "validate/EditorOnScreen.h"
#include "validate/ScreenReader.h"
#include "validate/ValidateSupport.h"

using validate::Format;

namespace
{
    constexpr int numOwnParameters = ParameterRows::count;

    // A4 under the default patch: 440 Hz saws over the sub oscillator an octave down.
    constexpr int noteA4 = 69;
    constexpr double defaultFundamental = 220.0;

    std::vector<std::pair<int, juce::MidiMessage>> noteFor (int onAt, int offAt)
    {
        return { { onAt, juce::MidiMessage::noteOn (1, noteA4, (juce::uint8) 100) },
                 { offAt, juce::MidiMessage::noteOff (1, noteA4) } };
    }

    // Plays A4 for 0.4 s and then 0.3 s of release; checks every sample and the pitch.
    void checkNote (juce::AudioPluginInstance& plugin, double rate, const std::vector<int>& blocks, const juce::String& what)
    {
        const int held = (int) (0.4 * rate);
        const auto out = validate::render (plugin, held + (int) (0.3 * rate), blocks, noteFor (0, held));

        int channel = -1;
        const int bad = validate::firstBadSample (out, channel);
        EXPECT_EQ (bad, -1) << what << ": channel " << channel << " sample " << bad << " = "
                            << (bad >= 0 ? out.getSample (channel, bad) : 0.0f);

        const int measureFrom = held / 2;
        EXPECT_GT (validate::peak (out, measureFrom, held - measureFrom), 1e-3) << what << ": silent";
        const double f0 = validate::fundamental (out.getReadPointer (0, measureFrom), held - measureFrom, rate);
        EXPECT_NEAR (f0, defaultFundamental, defaultFundamental * 0.01) << what;
    }

    class Validation : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override { validate::keepOneInstance (GetParam()); }
        const char* name() const { return validate::formatName (GetParam()); }
    };
}

TEST_P (Validation, IsAStereoInstrumentWithMidiIn)
{
    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();

    juce::PluginDescription description;
    plugin.fillInPluginDescription (description);
    EXPECT_TRUE (description.isInstrument) << name();
    EXPECT_EQ (description.name, "Kelvor3") << name();

    // One version everywhere: the project's, which the about overlay shows too. The VST3 host
    // reads it from the factory; the LV2 bundle states it as its release and as lv2:minorVersion
    // and lv2:microVersion (the major version is the URI's).
    const auto version = juce::StringArray::fromTokens (KELVOR3_VERSION, ".", "");
    ASSERT_EQ (version.size(), 3);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description.version, KELVOR3_VERSION);
    }
    else
    {
        const auto ttl = juce::File (KELVOR3_LV2_PATH).getChildFile ("dsp.ttl").loadFileAsString();
        EXPECT_TRUE (ttl.contains ("\tlv2:minorVersion " + version[1] + " ;\n")) << ttl.fromFirstOccurrenceOf ("doap:name", true, false);
        EXPECT_TRUE (ttl.contains ("\tlv2:microVersion " + version[2] + " ;\n"));
        EXPECT_TRUE (ttl.contains ("doap:revision \"" KELVOR3_VERSION "\" ;"));
    }

    EXPECT_TRUE (plugin.acceptsMidi()) << name();
    EXPECT_FALSE (plugin.producesMidi()) << name();

    EXPECT_EQ (plugin.getBusCount (true), 0) << name();
    ASSERT_EQ (plugin.getBusCount (false), 1) << name();
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << name();
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2) << name();
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 0) << name();
}

TEST_P (Validation, PlaysInTuneAtEveryRateAndBlockSize)
{
    const std::vector<std::vector<int>> blockSizes { { 1 }, { 7 }, { 64 }, { 512 }, { 4096 },
                                                     { 1, 300, 7, 4096, 64, 13, 2048, 512, 1000 } };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& blocks : blockSizes)
        {
            auto host = validate::load (GetParam(), rate, 4096);
            ASSERT_NE (host, nullptr);
            auto& plugin = *host->instance();
            plugin.prepareToPlay (rate, 4096);
            checkNote (plugin, rate, blocks, juce::String (name()) + " at " + juce::String (rate) + " Hz, blocks of "
                                                 + juce::String (blocks.front()) + (blocks.size() > 1 ? " and more" : ""));
            plugin.releaseResources();
        }
}

TEST_P (Validation, PreparesAgainAtAnotherRateAfterRelease)
{
    auto host = validate::load (GetParam(), 44100.0, 512);
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();

    plugin.prepareToPlay (44100.0, 512);
    checkNote (plugin, 44100.0, { 512 }, juce::String (name()) + " first at 44100 Hz");
    plugin.releaseResources();

    plugin.prepareToPlay (96000.0, 256);
    checkNote (plugin, 96000.0, { 256 }, juce::String (name()) + " prepared again at 96000 Hz");
    plugin.releaseResources();

    plugin.prepareToPlay (48000.0, 1024);
    checkNote (plugin, 48000.0, { 100, 1024 }, juce::String (name()) + " prepared a third time at 48000 Hz");
    plugin.releaseResources();
}

TEST_P (Validation, ParametersHaveNamesDefaultsAndTextRoundTrips)
{
    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();
    const auto parameters = validate::ownParameters (plugin);
    ASSERT_EQ ((int) parameters.size(), numOwnParameters) << name() << ": first " << parameters.front()->getName (64)
                                                          << ", last " << parameters.back()->getName (64);

    int hiddenControllers = 0;
    for (auto* parameter : plugin.getParameters())
        hiddenControllers += parameter->getName (64).startsWith ("MIDI CC ") ? 1 : 0;
    EXPECT_EQ (hiddenControllers, GetParam() == Format::vst3 ? 2080 : 0) << name();

    if (GetParam() == Format::vst3)
    {
        // The VST3 host lists them in layout order; JUCE's LV2 host in an order of its own.
        for (int i = 0; i < numOwnParameters; ++i)
            EXPECT_EQ (parameters[(size_t) i]->getName (128), ParameterRows::rows[i].hostName) << "layout position " << i;
    }

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::StringArray names;

    for (auto* parameter : parameters)
    {
        const auto parameterName = parameter->getName (128);
        EXPECT_TRUE (parameterName.isNotEmpty()) << name() << " #" << parameter->getParameterIndex();
        names.add (parameterName);

        // A fresh instance without a default patch stands at every default.
        const float defaultValue = parameter->getDefaultValue();
        EXPECT_GE (defaultValue, 0.0f) << name() << " " << parameterName;
        EXPECT_LE (defaultValue, 1.0f) << name() << " " << parameterName;
        EXPECT_NEAR (parameter->getValue(), defaultValue, 1e-6f) << name() << " " << parameterName;

        for (const float value : { 0.0f, 1.0f, defaultValue, unit (random), unit (random) })
        {
            // Value to text keeps six significant digits (and a stepped value snaps), so text read
            // back is a value whose text is the same, and which reads back as itself to that precision.
            const auto text = parameter->getText (value, 1024);
            EXPECT_TRUE (text.isNotEmpty()) << name() << " " << parameterName;
            const float readBack = parameter->getValueForText (text);
            const auto textAgain = parameter->getText (readBack, 1024);
            EXPECT_EQ (textAgain, text) << name() << " " << parameterName << " at " << value;
            EXPECT_NEAR (parameter->getValueForText (textAgain), readBack, 1e-4f)
                << name() << " " << parameterName << " as \"" << text << "\"";
        }
    }

    if (GetParam() == Format::vst3)
    {
        // A host's typed text without a number leaves a float where it is (JUCE's LV2 host has
        // no text functions of the plug-in to call).
        for (int i = 0; i < numOwnParameters; ++i)
            if (ParameterRows::rows[i].kind == ParameterRows::Kind::floating)
            {
                auto* parameter = parameters[(size_t) i];
                const float onAStep = parameter->getValueForText (parameter->getText (0.43f, 1024));
                parameter->setValue (onAStep);
                EXPECT_NEAR (parameter->getValueForText ("abc"), onAStep, 1e-6f) << parameter->getName (128);
                parameter->setValue (parameter->getDefaultValue());
            }
    }
    names.removeDuplicates (false);
    // The three filter slopes share one host name and two glide parameters another; every other
    // name is unique.
    EXPECT_EQ (names.size(), numOwnParameters - 3) << name();
}

TEST (FormatsAgree, BothFormatsListTheSameParametersWithTheSameDefaults)
{
    validate::keepOneInstance (Format::vst3);
    validate::keepOneInstance (Format::lv2);
    auto vst3 = validate::load (Format::vst3);
    auto lv2 = validate::load (Format::lv2);
    ASSERT_TRUE (vst3 != nullptr && lv2 != nullptr);

    // LV2 has no skew, so JUCE's LV2 host normalises linearly: compare the defaults as text. LV2
    // has no text functions either: it shows a fraction that VST3 writes in percent as stored.
    juce::StringArray inPercent;
    for (const auto& row : ParameterRows::rows)
        if (row.inPercent)
            inPercent.add (row.hostName);

    auto describe = [&inPercent] (juce::AudioPluginInstance& plugin, bool showsPercent)
    {
        juce::StringArray rows;
        for (auto* parameter : validate::ownParameters (plugin))
        {
            const auto name = parameter->getName (128);
            auto text = parameter->getCurrentValueAsText();
            if (! showsPercent && inPercent.contains (name))
                text = ValueTextStyle::percent().write (text.getDoubleValue());
            rows.add (name + " = " + text);
        }
        rows.sort (false);
        return rows;
    };
    const auto inVst3 = describe (*vst3->instance(), true);
    const auto inLv2 = describe (*lv2->instance(), false);
    ASSERT_EQ (inVst3.size(), inLv2.size());
    for (int i = 0; i < inVst3.size(); ++i)
        EXPECT_EQ (inVst3[i], inLv2[i]);
}

namespace
{
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& hostName)
    {
        for (auto* parameter : validate::ownParameters (plugin))
            if (parameter->getName (128) == hostName)
                return parameter;
        ADD_FAILURE() << "no parameter " << hostName;
        return nullptr;
    }

    // Sixteen notes, several at one sample, some at a block's first or last sample; released by
    // every kind of note-off (0x80 at velocities 0, 64 and 127, a note-on at velocity 0); system
    // messages, which only LV2 passes on, while they sound and fade. Controllers are left out:
    // JUCE's VST3 host moves them to the start of their block.
    std::vector<std::pair<int, juce::MidiMessage>> formatParityMidi()
    {
        std::vector<std::pair<int, juce::MidiMessage>> events;
        const int starts[] { 256, 256, 256, 293, 293, 700, 1587, 1587 };
        for (int k = 0; k < 16; ++k)
        {
            const int note = 36 + 3 * k;
            events.push_back ({ starts[k % 8] + 800 * (k / 8), juce::MidiMessage::noteOn (1, note, (juce::uint8) (20 + 7 * k)) });
            const int off = 14000 + 64 * (k % 4);
            switch (k % 4)
            {
                case 0: events.push_back ({ off, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0) }); break;
                case 1: events.push_back ({ off, juce::MidiMessage::noteOff (1, note, (juce::uint8) 64) }); break;
                case 2: events.push_back ({ off, juce::MidiMessage::noteOff (1, note, (juce::uint8) 127) }); break;
                default: events.push_back ({ off, juce::MidiMessage::noteOn (1, note, (juce::uint8) 0) }); break;
            }
        }
        const juce::uint8 sysEx[] { 0x7e, 0x7f, 0x06, 0x01 };
        const auto clock = juce::MidiMessage::midiClock(), activeSensing = juce::MidiMessage (0xfe),
                   identityRequest = juce::MidiMessage::createSysExMessage (sysEx, (int) sizeof (sysEx)),
                   endOfTrack = juce::MidiMessage::endOfTrack();
        for (const auto& [at, message] : { std::pair { 5000, clock }, { 5001, clock }, { 6123, activeSensing },
                                           { 7777, identityRequest }, { 14100, endOfTrack }, { 14101, clock },
                                           { 15000, activeSensing } })
            events.push_back ({ at, message });
        return events;
    }
}

// The same MIDI through both formats gives the same samples, bit for bit, with a patch whose
// every voice draws at random (noise, melt) and in blocks of changing sizes.
TEST (FormatsAgree, TheSameMidiPlaysTheSameSamples)
{
    validate::keepOneInstance (Format::vst3);
    validate::keepOneInstance (Format::lv2);

    // The patch is made in a VST3 instance, whose normalised values are the plug-in's own, and
    // handed to both formats as the plug-in's state.
    juce::MemoryBlock state;
    {
        auto maker = validate::load (Format::vst3);
        ASSERT_NE (maker, nullptr);
        auto& plugin = *maker->instance();
        for (const auto& [hostName, text] : { std::pair<const char*, const char*> { "Noise Level", "30" },
                                              { "Melt Depth", "60" }, { "Melt Pitch Level", "90" } })
            if (auto* parameter = parameterNamed (plugin, hostName))
                parameter->setValue (parameter->getValueForText (text));
        if (auto* playMode = parameterNamed (plugin, "Play Mode"))
            playMode->setValue (1.0f); // poly
        plugin.prepareToPlay (48000.0, 512);
        validate::render (plugin, 512, { 512 });
        ASSERT_TRUE (maker->readState (state).isEmpty());
    }

    const auto events = formatParityMidi();
    auto play = [&] (Format format)
    {
        juce::AudioBuffer<float> out;
        auto host = validate::load (format);
        if (host == nullptr)
            return out;
        host->applyState (state);
        auto& plugin = *host->instance();

        // Played on a fresh thread: the plug-in draws from a random generator per thread, and
        // whatever played on this one before (the patch's instance, earlier tests) has moved it
        // by different amounts in the two bundles.
        plugin.prepareToPlay (48000.0, 512);
        std::thread ([&]
        {
            validate::render (plugin, 512, { 512 }); // LV2 takes the state in its next run
            out = validate::render (plugin, 24000, { 256, 37, 1, 500 }, events);
        }).join();
        plugin.releaseResources();
        return out;
    };

    const auto vst3 = play (Format::vst3);
    const auto lv2 = play (Format::lv2);
    ASSERT_EQ (vst3.getNumSamples(), 24000);
    ASSERT_GT (validate::peak (vst3, 2000, 10000), 0.01);
    ASSERT_GT (validate::peak (vst3, 14500, 1000), 0.001) << "the release tails must sound too";
    EXPECT_EQ (testsupport::firstDifferentSample (vst3, lv2), -1);
}

TEST_P (Validation, ParametersChangeFromTwoThreadsWhileAudioRuns)
{
    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();
    const auto parameters = validate::ownParameters (plugin);
    plugin.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    auto changer = [&] (unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (running.load())
            for (auto* parameter : parameters)
                parameter->setValue (unit (random));
    };
    std::thread first (changer, 1u), second (changer, 2u);

    juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    bool allFinite = true;
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    for (int i = 0; i < 400 || juce::Time::getMillisecondCounter() < end; ++i)
    {
        midi.clear();
        if (i % 10 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (i / 10) % 40, (juce::uint8) 100), i % 256);
        if (i % 10 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (i / 10) % 40), 0);
        block.clear();
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 256; ++s)
                allFinite = allFinite && std::isfinite (block.getSample (ch, s));
    }
    running = false;
    first.join();
    second.join();
    plugin.releaseResources();
    EXPECT_TRUE (allFinite) << name();
}

namespace
{
    juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    // Restores into a fresh instance (LV2 takes state through its ports in the next run) and
    // saves that one's state.
    juce::MemoryBlock restoreAndSave (Format format, const juce::MemoryBlock& state)
    {
        auto host = validate::load (format);
        if (host == nullptr)
            return {};
        auto& plugin = *host->instance();
        plugin.prepareToPlay (48000.0, 512);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        validate::render (plugin, 512, { 512 });
        return saveState (plugin);
    }
}

TEST_P (Validation, StateSavedRestoredAndSavedAgainKeepsItsBytes)
{
    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();
    plugin.prepareToPlay (48000.0, 512);
    validate::render (plugin, 512, { 512 });

    const auto atDefaults = saveState (plugin);
    EXPECT_EQ (restoreAndSave (GetParam(), atDefaults), atDefaults) << name() << " at the defaults";

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 3; ++round)
    {
        for (auto* parameter : validate::ownParameters (plugin))
            parameter->setValue (unit (random));
        validate::render (plugin, 512, { 512 });

        // A value may move by one float step on its first way through the normalised form;
        // from the second save on the bytes must hold.
        const auto first = saveState (plugin);
        const auto second = restoreAndSave (GetParam(), first);
        const auto third = restoreAndSave (GetParam(), second);
        ASSERT_GT (second.getSize(), 0u);
        EXPECT_EQ (third, second) << name() << " after random changes, round " << round;
    }
}

namespace
{
    // JUCE's own X embedding, which its hosts put around the plug-in's window, answers some window
    // events with an asynchronous call that does not check whether it still exists. Before a hosted
    // editor is deleted, run everything queued so far, a few rounds over. Around an LV2 editor it
    // does so for every move or resize (its UI is not resizable), which no draining catches in
    // time under load: there the test does not dispatch while the editor lives, so those events
    // reach the embedding only after it has gone and unregistered.
    void drainMessages()
    {
        for (int round = 0; round < 4; ++round)
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });
            for (int waited = 0; ! *done && waited < 2000; ++waited)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    // Drains until the X server has nothing more for this process's windows: every request
    // answered, every event handled and every call they queued run, twice in a row. An LV2
    // editor that had to be dispatched while it lived (to see its size) then has no embedding
    // call in flight when it is deleted.
    void settleWindows()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        for (int quietRounds = 0, round = 0; quietRounds < 2 && round < 100; ++round)
        {
            drainMessages();
            if (display == nullptr)
                return;
            juce::X11Symbols::getInstance()->xSync (display, False);
            quietRounds = juce::X11Symbols::getInstance()->xPending (display) == 0 ? quietRounds + 1 : 0;
        }
    }
}

namespace
{
    bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    // A host's automation on its own thread: random values on random parameters, each followed
    // by a block (LV2 takes changes during run()), from construction to destruction.
    class HostAutomation
    {
    public:
        HostAutomation (juce::AudioPluginInstance& pluginToDrive, unsigned seed)
            : plugin (pluginToDrive), parameters (validate::ownParameters (pluginToDrive))
        {
            plugin.prepareToPlay (48000.0, 256);
            thread = std::thread ([this, seed] { run (seed); });
        }

        ~HostAutomation()
        {
            running = false;
            thread.join();
            plugin.releaseResources();
        }

        int blocks() const { return blockCount.load(); }

    private:
        void run (unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            std::uniform_int_distribution<size_t> pick (0, parameters.size() - 1);
            juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                for (int i = 0; i < 8; ++i)
                    parameters[pick (random)]->setValue (unit (random));
                block.clear();
                plugin.processBlock (block, midi);
                ++blockCount;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        juce::AudioPluginInstance& plugin;
        const std::vector<juce::AudioProcessorParameter*> parameters;
        std::atomic<bool> running { true };
        std::atomic<int> blockCount { 0 };
        std::thread thread;
    };

    // The plug-in's own window: the innermost window below the host's editor window.
    std::optional<validate::ScreenWindow> pluginWindow (validate::ScreenReader& screen, juce::Component& hostedEditor)
    {
        auto* peer = hostedEditor.getPeer();
        if (peer == nullptr)
            return {};
        std::optional<validate::ScreenWindow> innermost;
        for (auto& window : screen.descendants ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()))
            if (! innermost || window.depth > innermost->depth)
                innermost = window;
        return innermost;
    }

    int storedEditorSize (const juce::MemoryBlock& state, const char* key)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        auto* preset = xml != nullptr ? xml->getChildElement (0) : nullptr;
        return preset != nullptr ? preset->getIntAttribute (key, -1) : -1;
    }
}

// Every round opens the editor with all its panels while the host automates parameters from
// its audio thread, shows it and deletes it.
TEST_P (Validation, EditorOpensAndClosesRepeatedly)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();
    ASSERT_TRUE (plugin.hasEditor()) << name();

    HostAutomation automation (plugin, 5u);
    for (int i = 0; i < 20; ++i)
    {
        // Deleted directly: taking a hosted editor off the desktop first upsets X.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << name() << " opening " << i;
        EXPECT_GT (editor->getWidth(), 100) << name();
        EXPECT_GT (editor->getHeight(), 100) << name();
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        if (GetParam() == Format::vst3)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            drainMessages();
        }
        else
        {
            // Without dispatching (see drainMessages) the editor still lives while blocks run.
            juce::Thread::sleep (15);
        }
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (plugin.getActiveEditor(), nullptr) << name();
    }
    EXPECT_GT (automation.blocks(), 20) << name() << ": the host thread hardly ran";
}

// A host that scales its windows by 2 (VST3 content scale, LV2 ui:scaleFactor) shows the editor
// at twice its logical size, painted over the whole window; the size it remembers stays logical.
TEST_P (Validation, EditorFollowsAHostScaleOfTwo)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    validate::ScreenReader screen;
    ASSERT_TRUE (screen.isOpen());

    auto host = validate::load (GetParam());
    ASSERT_NE (host, nullptr);
    auto& plugin = *host->instance();
    plugin.prepareToPlay (48000.0, 512);
    validate::render (plugin, 512, { 512 });

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << name();
        editor->setScaleFactor (2.0f);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);

        // JUCE 7.0.5's LV2 host on Linux leaves the window it embeds the plug-in's window in at
        // 1 x 1 pixels, so nothing of the plug-in's painting shows through it (it does in jalv,
        // see the outside-host tests): there only the sizes are checked.
        const bool showsPainting = GetParam() == Format::vst3;

        // Waits until the plug-in's window has its scaled size and shows the painted editor.
        std::optional<validate::ScreenWindow> window;
        juce::String failures = "never shown at 2020 x 1288";
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (failures.isNotEmpty() && juce::Time::getMillisecondCounter() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            window = pluginWindow (screen, *editor);
            if (! window || window->width != 2020 || window->height != 1288)
                continue;
            failures.clear();
            if (showsPainting)
            {
                screen.raise ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                failures = validate::editorProbeFailures (screen.grab (*window), window->x, window->y, 2.0f);
            }
        }
        ASSERT_TRUE (window.has_value()) << name();
        EXPECT_EQ (editor->getWidth(), 2020) << name();
        EXPECT_EQ (editor->getHeight(), 1288) << name();
        EXPECT_EQ (window->width, 2020) << name();
        EXPECT_EQ (window->height, 1288) << name();
        EXPECT_TRUE (failures.isEmpty()) << name() << ":\n" << failures;
        if (showsPainting)
            validate::keepGrab (screen.grab (*window), juce::String ("hosted-") + name() + "-scale-2");

        // Nothing moves any more: what the window system queued is handled before the editor goes.
        settleWindows();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (plugin.getActiveEditor(), nullptr) << name();

    juce::MemoryBlock state;
    ASSERT_TRUE (host->readState (state).isEmpty()) << name();
    EXPECT_EQ (storedEditorSize (state, "GUI_W:"), 1010) << name();
    EXPECT_EQ (storedEditorSize (state, "GUI_H:"), 644) << name();
    plugin.releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, Validation, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (validate::formatName (info.param)); });
