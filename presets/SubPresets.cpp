/*
 * Builds the SubPresets table once, at static initialisation, from one text row per section. Each
 * row's slot list has "@" replaced by the row's prefix and is split on spaces into parameter IDs.
 * A trailing "*" becomes the notRandomised flag, and an endMark slot closes each list.
 * parametersInNoSection splits a second list the same way, naming parameters that belong to no
 * section.
 */
#include "presets/SubPresets.h"

#include <utility>

namespace
{
    // One row per section: display name, extension, a prefix that stands for "@" in the slot
    // list (for the LFO and envelope families), and the parameter IDs in file order; a
    // trailing "*" marks a parameter the randomiser leaves alone.
    struct SectionRow
    {
        const char* name;
        const char* extension;
        const char* prefix;
        const char* slots;
    };

    // Shared by rows that differ only in prefix: "@Rate" becomes "lfo2Rate" under "lfo2" and
    // "lfo3Rate" under "lfo3".
    const char* const lfoSlots = "@Target @Shape @Sync @Rate @Freq @Phase @TrackLevel @Level* @Retrig @Subtle* @Track";
    const char* const modEnvSlots = "@Target @Attack @Decay @Sustain @Release @Curve @Velocity @Level* @Inv @Subtle*";

    // The row at index i becomes SubPresets[i]; the file layout of a section is the order of its
    // IDs here.
    const SectionRow sectionRows[numSubPresetSections] = {
        { "OSC Sub Preset", ".Osp", "",
          "osc1Waveform osc2Waveform subWaveform noiseType oscOctave osc2Semi oscCombo subOctave osc1Level* osc2Level* "
          "subLevel* noiseLevel* osc1Width oscLogic osc2Fine noiseFreq noiseKeytrack* oscSync oscRetrig* osc1Power* "
          "osc2Power* subPower* noisePower*" },
        { "FILTER Sub Preset", ".Fsp", "",
          "filterLpStyle filterSvSlope filterMilkSlope filterAcidSlope filterEnvFollow filterLp filterRes filterHp "
          "filterSep filterKeytrack filterEnvLevel filterDrive filterDistortion filterDistMode filterHpFollow filterMelt "
          "filterAttack filterDecay filterSustain filterRelease filterEnvTime filterEnvCurve filterVelocity filterEnvInv" },
        { "MODSEQ Sub Preset", ".Msq", "modSeq",
          "@Step1 @Step2 @Step3 @Step4 @Step5 @Step6 @Step7 @Step8 @Step9 @Step10 @Step11 @Step12 @Step13 @Step14 "
          "@Step15 @Step16 @Length* @Amp @Filter" },
        { "NOTESEQ Sub Preset", ".Nsq", "noteSeq",
          "@Step1 @Step2 @Step3 @Step4 @Step5 @Step6 @Step7 @Step8 @Step9 @Step10 @Step11 @Step12 @Step13 @Step14 "
          "@Step15 @Step16 @Length*" },
        { "LFO1 Sub Preset", ".Lasp", "lfo1", lfoSlots },
        { "LFO2 Sub Preset", ".Lbsp", "lfo2", lfoSlots },
        { "LFO3 Sub Preset", ".Lcsp", "lfo3", lfoSlots },
        { "HFO Sub Preset", ".Hfsp", "hfo",
          "@Target @Shape @Oct @Semi @Tune @Attack @Decay @Sustain @Release @EnvCurve @Velocity @EnvLevel @Depth* @Melt*" },
        { "Env1 Sub Preset", ".Evasp", "modEnv1", modEnvSlots },
        { "Env2 Sub Preset", ".Evbsp", "modEnv2", modEnvSlots },
        { "Env3 Sub Preset", ".Evcsp", "modEnv3", modEnvSlots },
        { "Ctrl Sub Preset", ".Ctsp", "",
          "modwheelOsc2Tune modwheelPulseWidth modwheelLpCutoff modwheelLfo1Depth modwheelLfo2Depth modwheelLfo3Depth "
          "modwheelHfoDepth modwheelMelt modwheelTotal aftertouchOsc2Tune aftertouchPulseWidth aftertouchLpCutoff "
          "aftertouchLfo1Depth aftertouchLfo2Depth aftertouchLfo3Depth aftertouchHfoDepth aftertouchMelt aftertouchTotal" },
        { "Melt Sub Preset", ".Mtsp", "",
          "meltFreq meltChaosFactor meltDefect meltPitchLevel* meltAmpLevel* meltFilterLevel* meltHfoLevel* meltFlowMix "
          "meltStereo meltJitter meltDropout meltRetrig* meltDepth*" },
        { "EQ Sub Preset", ".Qsp", "", "eqBassFreq eqBassGain eqMidFreq eqMidGain eqHighFreq eqHighGain eqWidth" },
        { "CHORUS Sub Preset", ".Csp", "", "chorusFreq chorusRange chorusSlap chorusSpread chorusFeedback chorusDepth*" },
        { "ECHO Sub Preset", ".Esp", "",
          "echoSync* echoRate echoTime echoOffset echoOffsetMs echoFeedback* echoBpFreq echoMix* echoPingPong" },
    };

    const char* const inNoSection =
        // the sections' own buttons: randomise, power and panel switches
        "oscRnd filterRnd modSeqRnd noteSeqRnd lfo1Rnd lfo2Rnd lfo3Rnd hfoRnd modEnv1Rnd modEnv2Rnd modEnv3Rnd "
        "controllerRnd meltRnd eqRnd chorusRnd echoRnd "
        "lfo1Power lfo2Power lfo3Power hfoPower modEnv1Power modEnv2Power modEnv3Power controllerPower "
        "eqPower chorusPower echoPower "
        "lfo1PanelSwitch lfo2PanelSwitch lfo3PanelSwitch hfoPanelSwitch modEnv1PanelSwitch modEnv2PanelSwitch "
        "modEnv3PanelSwitch controllerPanelSwitch meltPanelSwitch eqPanelSwitch chorusPanelSwitch echoPanelSwitch "
        // how the instrument is played: master, play mode, bend, hold
        "mainVolume pan panTrack porta playMode pbQuantize pbRange noteHold "
        // the arpeggiator and the sequencers' clock, switches and scale
        "seqRate arpPower arpType arpRange modSeqPower noteSeqPower gateTime intervalMap noteSeqScale pitchScaleRange "
        // the amplitude envelope
        "ampAttack ampDecay ampSustain ampRelease ampEnvTime ampEnvCurve ampVelocity "
        // settings the section files never held
        "oscHarm modSeqGlide noteSeqGlide hfoEnvTime modEnv1Time modEnv2Time modEnv3Time";

    // Expands to one constructor call per index, 0 up to the size of the sequence less one, in
    // order.
    template <size_t... section>
    std::array<SubPresetST, sizeof... (section)> buildTable (std::index_sequence<section...>)
    {
        return { SubPresetST (section)... };
    }
}

SubPresetST::SubPresetST (size_t sectionNumber)
{
    // A number at or past numSubPresetSections leaves the entry as default-constructed.
    if (sectionNumber >= (size_t) numSubPresetSections)
        return;

    const auto& row = sectionRows[sectionNumber];
    name = row.name;
    folder = "SubPresets";
    extension = row.extension;

    // For example, "@Length*" with prefix "noteSeq" becomes "noteSeqLength*". A row with an empty
    // prefix has no "@" to replace.
    auto ids = juce::StringArray::fromTokens (juce::String (row.slots).replace ("@", row.prefix), " ", "");
    // Doubled or trailing spaces would otherwise leave empty IDs as slots.
    ids.removeEmptyStrings();
    // Strictly less, so one slot is always left for the endMark; the check runs only in debug
    // builds.
    jassert (ids.size() < maxSlots);

    int slot = 0;
    for (auto id : ids)
    {
        // For example, "osc1Level*" gives paramID "osc1Level" with flags notRandomised; an ID
        // without "*" gets flags 0.
        const bool leftAlone = id.endsWithChar ('*');
        slots[slot].paramID = leftAlone ? id.dropLastCharacters (1) : id;
        slots[slot].flags = leftAlone ? notRandomised : 0;
        ++slot;
    }
    slots[slot].flags = endMark;
}

// Entries for indices past the rows come from the early return in the constructor.
const std::array<SubPresetST, 20> SubPresets = buildTable (std::make_index_sequence<20>());

juce::StringArray parametersInNoSection()
{
    // Split again on each call, using the same separator as the section rows.
    return juce::StringArray::fromTokens (inNoSection, " ", "");
}
