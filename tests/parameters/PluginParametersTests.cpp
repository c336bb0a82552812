/*
 * Checks that PluginParameters keeps a mirror of every parameter's value, converted from what the
 * host's state holds. It also checks that its attachment slots fill and empty by detach group, and
 * that destroying it leaves no listener or attachment behind. Each test drives values through
 * expected::ParameterHost, whose state the parameters object is built on, and compares the results
 * against the rows of expected::parameters(). Those rows give each id with its kind, range,
 * default and group. forEachParameter is the one path used to reach every mirror field and slot,
 * so the tests stay in step with the table without naming each parameter.
 */
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ExpectedParameters.h"

namespace
{
    // Enum fields are read through their int value, so every field, whatever its type, becomes a
    // double that can be compared with the table's converted numbers.
    template <typename T>
    double asNumber (const MirrorValue<T>& field)
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<int> (field.get());
        else
            return static_cast<double> (field.get());
    }

    std::map<std::string, double> mirrorOf (PluginParameters& parameters)
    {
        // Keyed by id, so the map holds one entry per distinct id; the tests check these ids
        // against the table instead of trusting a count.
        std::map<std::string, double> values;
        parameters.forEachParameter ([&] (const PluginParameters::Names& names, auto& field, auto&)
                                     { values[names.id.toStdString()] = asNumber (field); });
        return values;
    }

    // Engine values can come through libm: allow the last bits to differ.
    void expectMirrorValue (double actual, double expectedValue)
    {
        // The tolerance is relative with a tiny absolute floor: an expected 20000 allows a
        // difference of 0.02, while an expected 0 must be matched to within 1e-12.
        EXPECT_NEAR (actual, expectedValue, std::abs (expectedValue) * 1.0e-6 + 1.0e-12);
    }

    // Controls for the attachment slots. A fixture holds them ahead of the parameters, so that
    // they outlive every attachment even when a failed assertion ends a test early.
    struct Controls
    {
        // Held as base-class pointers so sliders, combo boxes and buttons share one list. Each
        // control lives on the heap, so references handed out by make stay valid when the vector
        // grows.
        std::vector<std::unique_ptr<juce::Component>> owned;

        // Fills every slot, with the slot's element type picking the control. A slider attachment
        // gets a slider, a combo-box attachment gets a combo box, and any other kind gets a toggle
        // button.
        void attachAll (PluginParameters& parameters)
        {
            auto& state = *parameters.valueTreeState;
            parameters.forEachParameter ([&] (const PluginParameters::Names& names, auto&, auto& slot)
            {
                using Attachment = typename std::decay_t<decltype (slot)>::element_type;
                if constexpr (std::is_same_v<Attachment, juce::AudioProcessorValueTreeState::SliderAttachment>)
                    slot = std::make_unique<Attachment> (state, names.id, make<juce::Slider>());
                else if constexpr (std::is_same_v<Attachment, juce::AudioProcessorValueTreeState::ComboBoxAttachment>)
                    slot = std::make_unique<Attachment> (state, names.id, make<juce::ComboBox>());
                else
                    slot = std::make_unique<Attachment> (state, names.id, make<juce::ToggleButton>());
            });
        }

        template <typename Control>
        Control& make()
        {
            owned.push_back (std::make_unique<Control>());
            return static_cast<Control&> (*owned.back());
        }
    };

    // Members are built in this order and destroyed in reverse. The parameters, with their
    // attachments, go first, then the controls, then the host whose state both refer to.
    struct PluginParametersTest : public ::testing::Test
    {
        expected::ParameterHost host;
        Controls controls;
        PluginParameters parameters { host.state };
    };

    TEST_F (PluginParametersTest, MirrorStartsAtEveryDefaultConverted)
    {
        // osc1Level's default of 50 on its 0 to 100 range becomes 0.5 in the mirror, matching the
        // later scale test where 100 becomes 1.0.
        EXPECT_FLOAT_EQ (parameters.osc1Level, 0.5f);
        EXPECT_EQ (parameters.noiseLevel.get(), 0.0f);
        EXPECT_EQ (parameters.filterLp.get(), 20000.0f);
        EXPECT_EQ (parameters.mainVolume.get(), 1.0f);
        EXPECT_EQ (parameters.eqBassGain.get(), 1.0f);
        EXPECT_EQ (parameters.eqMidGain.get(), 1.0f);
        EXPECT_EQ (parameters.eqHighGain.get(), 1.0f);
        EXPECT_EQ (parameters.lfo1Target.get(), LfoEnums::filterCutoff);
        EXPECT_EQ (parameters.lfo2Target.get(), LfoEnums::osc2Pitch);
        EXPECT_EQ (parameters.lfo3Target.get(), LfoEnums::panning);
        EXPECT_EQ (parameters.modEnv1Target.get(), ModEnvEnums::pulseWidth);
        EXPECT_EQ (parameters.modEnv2Target.get(), ModEnvEnums::osc2Pitch);
        EXPECT_EQ (parameters.hfoTarget.get(), HfoEnums::mainFm);
        EXPECT_EQ (parameters.filterLpStyle.get(), FilterEnums::svf);
        EXPECT_EQ (parameters.osc1Waveform.get(), 1);
        EXPECT_TRUE (parameters.osc1Power);
        EXPECT_TRUE (parameters.lfo1PanelSwitch);
        EXPECT_FALSE (parameters.lfo2PanelSwitch);
        EXPECT_EQ (parameters.valueTreeState, &host.state);

        // After the hand-picked fields, every table row is checked. The mirror's ids must be
        // exactly the table's ids, and each value must be the row's default passed through
        // expected::converted.
        const auto mirror = mirrorOf (parameters);
        std::vector<std::string> mirrored, expectedIds;
        for (const auto& [id, value] : mirror)
            mirrored.push_back (id);
        for (const auto& row : expected::parameters())
            expectedIds.push_back (row.id);
        ASSERT_TRUE (testsupport::sameIds (mirrored, expectedIds, expected::tableSides()));
        for (const auto& row : expected::parameters())
        {
            SCOPED_TRACE (row.id);
            ASSERT_EQ (mirror.count (row.id), 1u);
            expectMirrorValue (mirror.at (row.id), expected::converted (row, row.defaultValue));
        }
    }

    TEST_F (PluginParametersTest, EveryChangeThroughTheStateLandsConvertedInTheMirror)
    {
        for (const auto& row : expected::parameters())
        {
            SCOPED_TRACE (row.id);
            // Booleans are already 0 or 1; other kinds are placed on 0..1 by their range, so a
            // default of 50 on 0..100 gives 0.5.
            const float normalisedDefault = row.kind == "bool" ? row.defaultValue
                                                               : (row.defaultValue - row.minimum) / (row.maximum - row.minimum);
            // The new value lies on the far side of the middle from the default. A normalised 0.5
            // is not above 0.5, so it moves to 0.73, and a bool default of 1 moves to 0.
            const float normalised = row.kind == "bool" ? 1.0f - normalisedDefault
                                                        : (normalisedDefault > 0.5f ? 0.27f : 0.73f);
            host.setNormalised (row.id, normalised);

            // The expected value is built from what the state actually holds after setNormalised,
            // so any snapping the parameter applies to 0.27 or 0.73 is the same on both sides of
            // the comparison.
            const float passed = host.state.getRawParameterValue (juce::String (row.id))->load();
            const double expectedValue = expected::converted (row, passed);
            expectMirrorValue (mirrorOf (parameters).at (row.id), expectedValue);

            // the value must really have moved, or the test would prove nothing
            EXPECT_NE (expectedValue, expected::converted (row, row.defaultValue));
        }
    }

    TEST_F (PluginParametersTest, DecibelLevelsBecomeGainsWithAFloor)
    {
        // Full scale down is the floor, so the gain must be exactly zero rather than a tiny
        // positive number.
        host.setNormalised ("mainVolume", 0.0f); // -100 dB
        EXPECT_EQ (parameters.mainVolume.get(), 0.0f);

        // The listener is driven directly with decibel values and an empty id, without going
        // through the state; it is built with a floor of -100.
        FloatDecibelListener listener (&parameters.eqMidGain, -100.0f);
        struct Case { float decibels; float gain; float tolerance; };
        // Anything at or below the floor, -100 or -120, gives exactly 0. Just above it, -99.9 dB
        // gives 10^(-99.9/20), about 1.0116e-5. 0 dB gives exactly 1, and 12 dB gives 10^(12/20),
        // about 3.98107.
        const Case cases[] = { { -100.0f, 0.0f, 0.0f }, { -120.0f, 0.0f, 0.0f }, { -99.9f, 1.0116e-5f, 1.0e-8f },
                               { 0.0f, 1.0f, 0.0f }, { 12.0f, 3.98107f, 1.0e-4f }, { -18.0f, 0.125893f, 1.0e-5f },
                               { 18.0f, 7.94328f, 1.0e-4f } };
        for (const auto& c : cases)
        {
            listener.parameterChanged ({}, c.decibels);
            EXPECT_NEAR (parameters.eqMidGain.get(), c.gain, c.tolerance) << c.decibels << " dB";
        }
    }

    TEST_F (PluginParametersTest, ListenerConversionsRoundTruncateAndScale)
    {
        // A boolean turns on at 0.5: 0.5 is on, 0.4999 is off.
        BoolListener boolean (&parameters.noteHold);
        boolean.parameterChanged ({}, 0.5f);
        EXPECT_TRUE (parameters.noteHold);
        boolean.parameterChanged ({}, 0.4999f);
        EXPECT_FALSE (parameters.noteHold);

        EnumListener<LfoEnums::LfoTarget> enumerated (&parameters.lfo1Target);
        // The enum listener rounds to the nearest value: 2.6 gives 3 and 2.4 gives 2.
        enumerated.parameterChanged ({}, 2.6f);
        EXPECT_EQ (parameters.lfo1Target.get(), 3);
        enumerated.parameterChanged ({}, 2.4f);
        EXPECT_EQ (parameters.lfo1Target.get(), 2);

        IntegerListener integer (&parameters.seqRate, 0, 1);
        // The integer listener truncates instead: 2.9 gives 2.
        integer.parameterChanged ({}, 2.9f);
        EXPECT_EQ (parameters.seqRate.get(), 2);

        host.setNormalised ("osc1Level", 1.0f);
        // The level mirror is the percentage times 0.01, compared exactly, so 100 must come out as
        // the very float that 100.0f * 0.01f yields.
        EXPECT_EQ (parameters.osc1Level.get(), 100.0f * 0.01f);
        EXPECT_FLOAT_EQ (parameters.osc1Level, 1.0f);
        host.setNormalised ("noiseLevel", 1.0f);
        // Scales differ per parameter: full-scale noise level reads 0.2, and keytrack at half its
        // range reads 1.0.
        EXPECT_FLOAT_EQ (parameters.noiseLevel, 0.2f);
        host.setNormalised ("filterKeytrack", 0.5f);
        EXPECT_FLOAT_EQ (parameters.filterKeytrack, 1.0f);
        host.setNormalised ("filterLpStyle", 1.0f);
        EXPECT_EQ (parameters.filterLpStyle.get(), FilterEnums::acid);
    }

    //==========================================================================
    // Attachment slots and the detach groups.

    std::set<std::string> filledSlots (PluginParameters& parameters)
    {
        // Collects the id of each slot that currently holds an attachment, through the same
        // forEachParameter walk as the mirror.
        std::set<std::string> filled;
        parameters.forEachParameter ([&] (const PluginParameters::Names& names, auto&, auto& slot)
        {
            if (slot != nullptr)
                filled.insert (names.id.toStdString());
        });
        return filled;
    }

    std::set<std::string> allIDs()
    {
        std::set<std::string> ids;
        for (const auto& row : expected::parameters())
            ids.insert (row.id);
        return ids;
    }

    // The detach operations by the group name the expected rows give; the members come from the rows.
    const std::map<std::string, void (PluginParameters::*)()>& detachOperations()
    {
        // A function-local static, built once on first use. std::map walks it in name order, so
        // the test below detaches the groups alphabetically, not in the order listed.
        static const std::map<std::string, void (PluginParameters::*)()> all {
            { "OscControls", &PluginParameters::detachOscControls },
            { "FilterControls", &PluginParameters::detachFilterControls },
            { "EnvControls", &PluginParameters::detachEnvControls },
            { "SeqControls", &PluginParameters::detachSeqControls },
            { "ModButtons", &PluginParameters::detachModButtons },
            { "Lfo1Controls", &PluginParameters::detachLfo1Controls },
            { "Lfo2Controls", &PluginParameters::detachLfo2Controls },
            { "Lfo3Controls", &PluginParameters::detachLfo3Controls },
            { "HfoControls", &PluginParameters::detachHfoControls },
            { "ModEnv1Controls", &PluginParameters::detachModEnv1Controls },
            { "ModEnv2Controls", &PluginParameters::detachModEnv2Controls },
            { "ModEnv3Controls", &PluginParameters::detachModEnv3Controls },
            { "ControllerControls", &PluginParameters::detachControllerControls },
            { "MainMeltControls", &PluginParameters::detachMainMeltControls },
            { "MeltControls", &PluginParameters::detachMeltControls },
            { "FxButtons", &PluginParameters::detachFxButtons },
            { "EqControls", &PluginParameters::detachEqControls },
            { "ChorusControls", &PluginParameters::detachChorusControls },
            { "EchoControls", &PluginParameters::detachEchoControls },
            { "Master1Controls", &PluginParameters::detachMaster1Controls },
        };
        return all;
    }

    // Starts with every slot empty, attaches all, then detaches one group at a time. After each
    // detach, exactly that group's members must be empty and every other slot still attached. At
    // the end nothing may stay attached, so the groups together must cover every parameter.
    TEST_F (PluginParametersTest, SlotsStartEmptyAndEachDetachReleasesExactlyItsGroup)
    {
        EXPECT_TRUE (filledSlots (parameters).empty());

        controls.attachAll (parameters);
        ASSERT_TRUE (testsupport::sameIds (filledSlots (parameters), allIDs(), expected::tableSides()));

        std::map<std::string, std::set<std::string>> members;
        for (const auto& row : expected::parameters())
        {
            // Every row's group must have a detach operation in the map, or that row's slot could
            // never be released by this test.
            ASSERT_EQ (detachOperations().count (row.group), 1u)
                << "parameter '" << row.id << "' is in the group " << row.group
                << ", which this test does not know: add the group's detach operation to detachOperations() above";
            members[row.group].insert (row.id);
        }

        // expectedFilled only shrinks as groups are detached, so each check also proves that
        // earlier groups stayed empty.
        std::set<std::string> expectedFilled = allIDs();
        for (const auto& [group, detach] : detachOperations())
        {
            SCOPED_TRACE (group);
            // A group with no rows would let its detach check pass without proving anything.
            EXPECT_FALSE (members[group].empty()) << "a group without members";
            (parameters.*detach)();
            for (const auto& id : members[group])
                expectedFilled.erase (id);
            const testsupport::IdSides sides { "parameter",
                                               "is still attached after detach" + group + ": its group in "
                                               "parameters/ParameterTable.def must be the expected row's",
                                               "was released by detach" + group + ": its group in "
                                               "parameters/ParameterTable.def must be the expected row's" };
            EXPECT_TRUE (testsupport::sameIds (filledSlots (parameters), expectedFilled, sides));

            // a second call, and a call on empty slots, change nothing
            (parameters.*detach)();
            EXPECT_TRUE (testsupport::sameIds (filledSlots (parameters), expectedFilled, sides));
        }

        EXPECT_TRUE (expectedFilled.empty());
    }

    TEST_F (PluginParametersTest, ADetachedControlNoLongerFollowsItsParameter)
    {
        // The slider is owned by the fixture's controls, which outlive the attachment made below.
        auto& slider = controls.make<juce::Slider>();
        parameters.osc1LevelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            host.state, PluginParameters::osc1LevelID, slider);
        // A new attachment shows the parameter's current value at once: the default of 50.
        EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);

        host.setNormalised ("osc1Level", 1.0f);
        EXPECT_DOUBLE_EQ (slider.getValue(), 100.0);

        parameters.detachOscControls();
        EXPECT_EQ (parameters.osc1LevelAttachment, nullptr);
        host.setNormalised ("osc1Level", 0.0f);
        // After detach the slider stays at 100 while the parameter drops to 0. The mirror still
        // moves, since its listener is separate from the attachment.
        EXPECT_DOUBLE_EQ (slider.getValue(), 100.0);
        EXPECT_EQ (parameters.osc1Level.get(), 0.0f); // the mirror still follows
    }

    // Destroying the parameter object with attachments in its slots releases them and leaves no
    // listener behind: later changes touch neither the controls nor the object's old memory.
    TEST (PluginParametersLifetime, DestructionReleasesAttachmentsAndUnregistersListeners)
    {
        expected::ParameterHost host;
        Controls controls;
        auto& slider = controls.make<juce::Slider>();
        auto& box = controls.make<juce::ComboBox>();
        // Items with ids 1 to 3 give the combo-box attachment something to select; the default
        // filter style shows as id 1.
        box.addItemList ({ "SVF", "MILK", "ACID" }, 1);
        auto& button = controls.make<juce::ToggleButton>();

        // Built in a byte buffer with placement new, so after the explicit destructor call the
        // buffer can be filled with a known pattern and checked. Any write into the old object's
        // memory would change those bytes.
        alignas (PluginParameters) unsigned char storage[sizeof (PluginParameters)];
        auto* parameters = new (storage) PluginParameters (host.state);
        // Every slot is filled first, and the three assignments below replace their slots'
        // attachments with ones bound to controls the test keeps references to.
        controls.attachAll (*parameters);
        parameters->osc1LevelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            host.state, PluginParameters::osc1LevelID, slider);
        parameters->filterLpStyleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            host.state, PluginParameters::filterLpStyleID, box);
        parameters->noteHoldAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            host.state, PluginParameters::noteHoldID, button);

        // Explicit destructor call to match the placement new; the buffer itself is stack memory
        // and is never deleted.
        parameters->~PluginParameters();
        std::memset (storage, 0xA5, sizeof (storage));

        // Every parameter is moved away from its default: booleans are flipped, and everything
        // else goes to 0.61 normalised.
        for (const auto& row : expected::parameters())
            host.setNormalised (row.id, row.kind == "bool" ? 1.0f - row.defaultValue : 0.61f);

        for (auto byte : storage)
            ASSERT_EQ (byte, 0xA5);

        // None of the controls followed: the slider still shows the default 50, the box the first
        // item, and the button stays off.
        EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);
        EXPECT_EQ (box.getSelectedId(), 1);
        EXPECT_FALSE (button.getToggleState());

        // the controls are free of the parameters too
        slider.setValue (10.0);
        button.setToggleState (true, juce::sendNotificationSync);
        // osc1Level must still be 61, that is 0.61 of its 0 to 100 range, and not the slider's 10.
        EXPECT_NEAR (host.parameter ("osc1Level").convertFrom0to1 (host.parameter ("osc1Level").getValue()), 61.0f, 0.05f);
        EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool&> (host.parameter ("noteHold")).get());
    }
}
