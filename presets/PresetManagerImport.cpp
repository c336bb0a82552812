// Import of the previous major version's patch files: "KVLR" then 701 little-endian floats,
// of which positions 6 to 239 are converted into current parameters.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "presets/PresetManager.h"

namespace
{
    // The first four bytes of a patch file must equal these characters, or the file is refused
    // before any parameter changes.
    constexpr char patchMagic[4] = { 'K', 'V', 'L', 'R' };
    // Values a full file holds after the magic; a full file is therefore 4 + 4 * 701 = 2808 bytes,
    // which is also the read limit.
    constexpr int legacyValueCount = 701;
    constexpr int firstConverted = 6;
    // Positions outside 6..239 are never converted, even when the table or the file holds them.
    constexpr int lastConverted = 239;

    // d below is the written parameter's last list index, taken from its range, so a list
    // that grows moves the import with it.
    enum class Kind
    {
        copy,          // v
        inverse,       // 1 - v
        // Example: lfo1Shape with n = 11 and v = 0.3 gives k = 3, mapped to 2, then written as 2 /
        // d.
        indexMap,      // k = whole (v * n), mapped through `map` when inside it; k / d
        // Example: hfoOct with n = 6 turns v = 0 into 6, v = 0.5 into 3 and v = 1 into 0, each
        // then divided by d.
        reversedIndex, // k = whole (v * n), n - k when 0 <= k <= n; k / d
        lfoFrequency,  // v * v * 19.98 + 0.02 limited to 0.25 .. 15, as (x - 0.25) / 14.75
        lfoPhase,      // (v - 0.5) * 2, not below 0
        // Example: v = 0.4 gives k = 0 and 0.5; v = 0.5 gives 0; v = 1 gives 1; v = 1.5 gives 1.5,
        // which the write then limits to 1.
        curve,         // whole (v * 2): 0 -> 0.5, 1 -> 0, 2 -> 1, else k * 0.5
        scaled,        // a * v + b
        constant,      // a
        // Example: v = 0.9 gives k = 5, so sync is set to 1 and 0 is written; v = 1 gives 6,
        // written as 7 / d.
        combineMode,   // whole (v * 6): 6 -> 7; 5 -> sync on and 0; k / d
        slope,         // whole (v): 0 -> 2; n / d
        panTracking    // whole (v): 0 -> 0, 1 or more -> 1
    };

    // An extra write made before the row's main write: factor * v + offset (offset alone when
    // the factor is 0).
    struct ExtraWrite
    {
        // Parameter that receives the extra value; if no parameter has this ID, the write is
        // skipped.
        const char* paramID;
        float factor;
        float offset;
    };

    // One table row: the legacy position read, the parameter written, how the value is converted,
    // and the extra writes made before it.
    struct ConversionRow
    {
        int position;
        const char* paramID;
        Kind kind;
        // Highest legacy index for indexMap and reversedIndex: v is scaled by n before the whole
        // part is taken.
        int n = 0;
        // Table from legacy index to current index; an index outside it is used unchanged.
        std::vector<int> map {};
        std::vector<ExtraWrite> extras {};
        // Factor and constant for Kind::scaled; Kind::constant uses only a.
        float a = 0.0f, b = 0.0f;
    };

    // Index maps of the previous version's lists into the current ones.
    const std::vector<int> lfoShapeMap { 0, 1, 7, 2, 4, 4, 3, 5, 5, 6, 6, 8 };
    // Each map here has n + 1 entries for the n its rows pass, so every v from 0 to 1 lands inside
    // its map; lfoShapeMap, for example, has 12 entries for n = 11.
    const std::vector<int> lfoTargetMap { 0, 1, 2, 6, 8, 9, 10, 11, 12, 14, 13, 15, 15, 15, 15, 4, 15, 15, 7 };
    const std::vector<int> lfo3TargetMap { 0, 1, 2, 6, 8, 9, 10, 11, 12, 14, 13, 15, 15, 15, 15, 4, 7 };
    const std::vector<int> lfoRateMap { 1, 1, 1, 4, 7, 10, 13, 16, 19, 19, 19 };
    const std::vector<int> hfoTargetMap { 11, 12, 13, 14, 4, 0, 1, 2, 3, 6, 7, 8, 5 };
    const std::vector<int> hfoShapeMap { 0, 1, 4, 2, 0, 0, 5 };
    const std::vector<int> waveformMap { 0, 1, 4, 3, 5, 8, 6, 2, 2, 1, 9, 15, 16, 17, 23 };
    const std::vector<int> subWaveformMap { 0, 1, 2, 0, 0, 0, 3 };
    const std::vector<int> filterStyleMap { 0, 0, 0, 0, 0, 0, 0, 0, 2, 1 };
    const std::vector<int> modEnvTargetMap { 0, 1, 2, 4, 6, 6, 6, 12, 8, 9, 12, 11, 7 };
    const std::vector<int> seqRateMap { 0, 0, 2, 5, 8, 11, 14, 14, 14 };
    const std::vector<int> echoRateMap { 0, 2, 5, 8, 11 };
    const std::vector<int> distModeMap { 1, 0, 0 };

    // A straight copy of the value, optionally preceded by extra writes.
    ConversionRow copy (int p, const char* id, std::vector<ExtraWrite> extras = {})
    {
        ConversionRow row { p, id, Kind::copy };
        row.extras = std::move (extras);
        return row;
    }

    // A list index translated through `map`; the map is copied into the row.
    ConversionRow mapped (int p, const char* id, int n, const std::vector<int>& map, std::vector<ExtraWrite> extras = {})
    {
        ConversionRow row { p, id, Kind::indexMap, n, map };
        row.extras = std::move (extras);
        return row;
    }

    // A list whose order is reversed, with no extras.
    ConversionRow reversed (int p, const char* id, int n)
    {
        return { p, id, Kind::reversedIndex, n };
    }

    // A row for any other kind, with its a and b set, as Kind::scaled and Kind::constant need.
    ConversionRow of (int p, const char* id, Kind kind, float a = 0.0f, float b = 0.0f)
    {
        ConversionRow row { p, id, kind };
        row.a = a;
        row.b = b;
        return row;
    }

    // One LFO's ten values from `first` on (first + 3 is unused), the target list's last index
    // and map; the power row writes the extras given after them first.
   #define K3_LFO_ROWS(n, first, targetLast, targetMap, ...) \
            copy (first, "lfo" #n "Power", __VA_ARGS__), \
            copy (first + 1, "lfo" #n "Retrig"), \
            mapped (first + 2, "lfo" #n "Shape", 11, lfoShapeMap), \
            mapped (first + 4, "lfo" #n "Target", targetLast, targetMap), \
            of (first + 5, "lfo" #n "Freq", Kind::lfoFrequency), \
            mapped (first + 6, "lfo" #n "Rate", 10, lfoRateMap), \
            of (first + 7, "lfo" #n "Sync", Kind::inverse), \
            of (first + 8, "lfo" #n "Phase", Kind::lfoPhase), \
            copy (first + 9, "lfo" #n "Level"), \
            copy (first + 10, "lfo" #n "Subtle")

    // Every converted position, ascending; positions not listed are skipped.
    const std::vector<ConversionRow>& conversionTable()
    {
        // Built once, on the first call, and shared by every later import. The LFO rows cover
        // 6..16, 17..27 and 28..38, and the rest ascend from 39. Order matters: the osc1Waveform
        // row at 64 first writes oscSync as 0, so that oscCombo at 66 can then switch it on.
        static const std::vector<ConversionRow> rows {
            K3_LFO_ROWS (1, 6, 18, lfoTargetMap, { { "lfo1Track", 0, 0 }, { "lfo1TrackLevel", 0, 0.5f } }),
            K3_LFO_ROWS (2, 17, 18, lfoTargetMap, { { "lfo2Track", 0, 0 }, { "lfo2TrackLevel", 0, 0.5f } }),
            K3_LFO_ROWS (3, 28, 16, lfo3TargetMap, { { "lfo3TrackLevel", 0, 1.0f } }),
            copy (39, "lfo3Track"),
            copy (40, "hfoPower", { { "hfoMelt", 0, 0 }, { "hfoEnvCurve", 0, 0 } }),
            mapped (41, "hfoTarget", 12, hfoTargetMap),
            mapped (42, "hfoShape", 6, hfoShapeMap),
            copy (43, "hfoDepth"),
            reversed (44, "hfoOct", 6),
            reversed (45, "hfoSemi", 24),
            copy (46, "hfoTune"),
            copy (47, "hfoAttack"),
            copy (48, "hfoDecay"),
            copy (49, "hfoSustain"),
            copy (50, "hfoRelease"),
            copy (51, "hfoEnvTime"),
            copy (52, "hfoVelocity"),
            copy (53, "hfoEnvLevel"),
            copy (54, "controllerPower", { { "aftertouchLfo1Depth", 0, 0 }, { "modwheelLfo1Depth", 0, 0 },
                                           { "aftertouchLfo2Depth", 0, 0 }, { "modwheelLfo2Depth", 0, 0 },
                                           { "aftertouchTotal", 0, 1.0f }, { "modwheelTotal", 0, 1.0f } }),
            copy (55, "aftertouchOsc2Tune", { { "modwheelOsc2Tune", 0.1f, 0 } }),
            copy (56, "aftertouchPulseWidth", { { "modwheelPulseWidth", 1.0f, 0 } }),
            copy (57, "aftertouchLpCutoff", { { "modwheelLpCutoff", 1.0f, 0 } }),
            copy (60, "aftertouchMelt", { { "modwheelMelt", 1.0f, 0 } }),
            copy (61, "aftertouchLfo3Depth", { { "modwheelLfo3Depth", 1.0f, 0 } }),
            copy (63, "aftertouchHfoDepth", { { "modwheelHfoDepth", 1.0f, 0 } }),
            mapped (64, "osc1Waveform", 14, waveformMap,
                    { { "osc1Power", 0, 1.0f }, { "osc2Power", 0, 1.0f }, { "subPower", 0, 1.0f }, { "noisePower", 0, 1.0f },
                      { "oscSync", 0, 0 }, { "noiseKeytrack", 0, 0 }, { "noiseFreq", 0, 0 }, { "noiseType", 0, 0 } }),
            mapped (65, "osc2Waveform", 14, waveformMap),
            of (66, "oscCombo", Kind::combineMode),
            reversed (67, "oscOctave", 5),
            reversed (68, "osc2Semi", 24),
            copy (69, "osc2Fine"),
            copy (71, "osc1Width"),
            copy (72, "porta"),
            mapped (73, "subWaveform", 6, subWaveformMap, { { "subOctave", 0, 0 } }),
            copy (75, "osc1Level"),
            copy (76, "osc2Level"),
            copy (77, "subLevel"),
            copy (78, "noiseLevel"),
            mapped (82, "filterLpStyle", 9, filterStyleMap),
            copy (83, "filterLp"),
            copy (84, "filterRes"),
            copy (85, "filterHp"),
            copy (87, "filterEnvInv"),
            copy (88, "filterAttack"),
            copy (89, "filterDecay"),
            copy (90, "filterSustain"),
            copy (91, "filterRelease"),
            copy (92, "filterEnvTime"),
            copy (93, "filterVelocity"),
            copy (94, "filterEnvLevel"),
            copy (95, "modEnv2Power", { { "modEnv1Power", 1.0f, 0 } }),
            copy (96, "modEnv1Attack"),
            copy (97, "modEnv1Decay"),
            copy (98, "modEnv1Sustain"),
            copy (99, "modEnv1Release"),
            copy (100, "modEnv1Time"),
            copy (101, "modEnv1Velocity"),
            copy (102, "modEnv1Level"),
            copy (103, "modEnv1Inv"),
            mapped (104, "modEnv1Target", 12, modEnvTargetMap),
            copy (105, "modEnv2Attack"),
            copy (106, "modEnv2Decay"),
            copy (107, "modEnv2Sustain"),
            copy (108, "modEnv2Release"),
            copy (109, "modEnv2Time"),
            copy (110, "modEnv2Velocity"),
            copy (111, "modEnv2Level"),
            copy (112, "modEnv2Inv"),
            mapped (113, "modEnv2Target", 12, modEnvTargetMap),
            copy (114, "ampAttack"),
            copy (115, "ampDecay"),
            copy (116, "ampSustain"),
            copy (117, "ampRelease"),
            copy (118, "ampEnvTime"),
            copy (119, "ampVelocity"),
            copy (120, "playMode"),
            copy (121, "filterDistortion"),
            copy (122, "pan"),
            of (123, "mainVolume", Kind::constant, 0.5f),
            copy (124, "arpPower"),
            copy (125, "noteHold"),
            copy (126, "arpType"),
            copy (127, "arpRange"),
            copy (130, "gateTime"),
            copy (131, "modSeqPower", { { "noteSeqPower", 1.0f, 0 } }),
            mapped (133, "seqRate", 8, seqRateMap),
            copy (152, "modSeqFilter"),
            copy (153, "modSeqAmp"),
            copy (155, "meltDepth"),
            copy (159, "meltFreq"),
            copy (160, "meltAmpLevel"),
            copy (162, "echoPower"),
            copy (163, "echoPingPong"),
            copy (164, "oscRetrig"),
            mapped (165, "echoRate", 4, echoRateMap),
            copy (169, "echoFeedback"),
            of (172, "echoMix", Kind::scaled, 0.5f, 0.0f),
            of (174, "filterEnvCurve", Kind::curve),
            of (176, "ampEnvCurve", Kind::curve),
            of (177, "oscLogic", Kind::scaled, 0.5f, 0.5f),
            copy (178, "filterSep"),
            of (180, "filterSvSlope", Kind::slope),
            mapped (181, "filterDistMode", 2, distModeMap),
            copy (182, "filterEnvFollow"),
            copy (183, "filterHpFollow"),
            copy (184, "pbRange"),
            copy (186, "chorusPower"),
            copy (187, "chorusDepth"),
            copy (188, "chorusFreq"),
            copy (192, "chorusSpread"),
            of (193, "panTrack", Kind::panTracking),
            copy (196, "eqBassFreq"),
            copy (197, "eqBassGain"),
            copy (199, "eqMidFreq"),
            copy (200, "eqMidGain"),
            copy (202, "eqHighFreq"),
            copy (203, "eqHighGain"),
            copy (205, "eqPower"),
            copy (208, "filterDrive"),
            copy (226, "meltFlowMix"),
            of (235, "modEnv1Curve", Kind::curve),
            of (236, "modEnv2Curve", Kind::curve),
        };
        // The loop relies on ascending order, because a later row can overwrite what an earlier
        // row's extras wrote.
        return rows;
    }

   #undef K3_LFO_ROWS

    // The whole part of a finite value, held inside the int range.
    int wholePart (float x)
    {
        // Clamping to about one billion keeps the cast inside int for large inputs; callers pass
        // only finite values.
        return (int) std::trunc (juce::jlimit (-1.0e9f, 1.0e9f, x));
    }

    // Example: k = 3 with lfoShapeMap gives 2, returned as 2 / d; k = 20 with a 19-entry map stays
    // 20, giving 20 / d.
    float indexed (int k, const std::vector<int>& map, float d)
    {
        if (k >= 0 && k < (int) map.size())
            k = map[(size_t) k];
        return (float) k / d;
    }
}

const juce::String PresetManager::ImportTitle { "Import Kelvor v2.4 Preset (.pst)" };
const juce::String PresetManager::ImportPresetFolder { "Presets" };
const juce::String PresetManager::ImportPresetExt { ".pst" };

// Claims the menu through beginAsking first; while another menu or dialog is open it returns false
// and calls nothing back.
bool PresetManager::ImportPreset (juce::String* path, std::function<void (bool)> finished)
{
    if (! beginAsking())
        return false;

    runImport (path, [this, finished = std::move (finished)] (bool imported)
    {
        // Clears the asking state before reporting, so the finished callback can already start a
        // new menu.
        asking = false;
        if (finished)
            finished (imported);
    });
    return true;
}

void PresetManager::runImport (juce::String* path, std::function<void (bool)> done)
{
    const auto folder = platform::previousVersionFolder();
    // Without a previous-version folder, the root text is empty and the menu gets no folder to
    // list.
    const auto root = folder == juce::File() ? juce::String() : folder.getFullPathName() + FolderEnd;
    showFileMenu ({ root, ImportTitle, ImportPresetExt, ImportPresetFolder, "Import Preset", path },
                  [this, path, done = std::move (done)] (int chosen)
                  {
                      // chosen is 0 when the menu ended without a file; otherwise the path the
                      // menu stored is read under the lock and imported.
                      done (chosen != 0 && importPatchFile (juce::File (readField (path))));
                  });
}

// A parameter ID that matches nothing is ignored.
void PresetManager::SetK3Param (juce::String paramID)
{
    if (auto* parameter = findParameter (paramID))
        applyValue (*parameter, 1.0f);
}

bool PresetManager::importPatchFile (const juce::File& file)
{
    // Only a regular file of at most the format's size is read.
    constexpr int fileBytes = 4 + 4 * legacyValueCount;
    juce::MemoryBlock contents;
    // The limit of 2808 bytes caps the read; a shorter file is still accepted.
    if (! platform::readRegularFile (file, fileBytes, contents))
        return false;

    const int size = (int) contents.getSize();
    const auto* bytes = static_cast<const char*> (contents.getData());
    // Anything under four bytes, or without the magic, is refused before the name or any parameter
    // changes.
    if (size < 4 || std::memcmp (bytes, patchMagic, 4) != 0)
        return false;

    // The name is set once the magic matches, so a file holding only the magic still renames the
    // preset and returns true.
    storeField (&presetName, file.getFileNameWithoutExtension());

    // A short file holds only the positions it has whole values for.
    const int valuesHeld = (size - 4) / 4;
    auto legacyValue = [bytes] (int position)
    {
        uint32_t bits;
        // Copied byte by byte, so an unaligned offset into the block does not matter; the value at
        // position p starts at byte 4 + 4p.
        std::memcpy (&bits, bytes + 4 + 4 * position, sizeof bits);
        // The file stores little-endian words, so bytes are swapped only on a big-endian machine.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    };

    // A write is made only for a value of 0 or more (not a NaN), limited to 1.
    auto write = [this] (const char* paramID, float value)
    {
        // Written as a negated comparison so that a NaN, which compares false, is skipped together
        // with negative values.
        if (! (value >= 0.0f))
            return;
        if (auto* parameter = findParameter (paramID))
            applyValue (*parameter, std::min (value, 1.0f));
    };

    // A list's index is stored over its last index, which its parameter's range gives.
    auto lastIndexOf = [this] (const char* paramID)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (findParameter (paramID));
        // A missing or non-ranged parameter gives 1, so the index is written as it stands.
        return ranged != nullptr ? ranged->getNormalisableRange().getRange().getLength() : 1.0f;
    };

    for (const auto& row : conversionTable())
    {
        // The position test and the valuesHeld test both keep legacyValue inside the bytes that
        // were read.
        if (row.position < firstConverted || row.position > lastConverted || row.position >= valuesHeld)
            continue;

        const float v = legacyValue (row.position);

        // Extras run before the finiteness test: an extra with factor 0 writes its offset even
        // when v is NaN, and with a factor a NaN result is then skipped by write. Example: v = 0.8
        // gives modwheelOsc2Tune 0.1 * 0.8 = 0.08.
        for (const auto& extra : row.extras)
            write (extra.paramID, extra.factor == 0.0f ? extra.offset : extra.factor * v + extra.offset);

        // Kind::constant ignores v, so mainVolume still gets 0.5 when its stored value is not
        // finite.
        if (! std::isfinite (v) && row.kind != Kind::constant)
            continue;

        float result = 0.0f;
        switch (row.kind)
        {
            case Kind::copy:          result = v; break;
            case Kind::inverse:       result = 1.0f - v; break;
            case Kind::indexMap:      result = indexed (wholePart (v * (float) row.n), row.map, lastIndexOf (row.paramID)); break;
            case Kind::reversedIndex:
            {
                int k = wholePart (v * (float) row.n);
                if (k >= 0 && k <= row.n)
                    k = row.n - k;
                result = (float) k / lastIndexOf (row.paramID);
                break;
            }
            case Kind::lfoFrequency:
            {
                // Example: v = 0.5 gives 0.25 * 19.98 + 0.02 = 5.015, written as (5.015 - 0.25) /
                // 14.75, about 0.323. v = 0 is lifted to 0.25 and gives 0; v = 1 is cut to 15 and
                // gives 1.
                const float x = juce::jlimit (0.25f, 15.0f, v * v * 19.98f + 0.02f);
                result = (x - 0.25f) / 14.75f;
                break;
            }
            // Example: v = 0.75 gives 0.5, and any v up to 0.5 gives 0.
            case Kind::lfoPhase:      result = std::max ((v - 0.5f) * 2.0f, 0.0f); break;
            case Kind::curve:
            {
                const int k = wholePart (v * 2.0f);
                result = k == 0 ? 0.5f : k == 1 ? 0.0f : k == 2 ? 1.0f : (float) k * 0.5f;
                break;
            }
            case Kind::scaled:        result = row.a * v + row.b; break;
            case Kind::constant:      result = row.a; break;
            case Kind::combineMode:
            {
                int k = wholePart (v * 6.0f);
                if (k == 6)
                    k = 7;
                else if (k == 5)
                {
                    // Sync is switched on directly here, and the combine index is then written as
                    // 0.
                    SetK3Param ("oscSync");
                    k = 0;
                }
                result = (float) k / lastIndexOf (row.paramID);
                break;
            }
            case Kind::slope:
            {
                const int n = wholePart (v);
                // Example: v = 0.4 has whole part 0 and writes 2 / d; v = 3 writes 3 / d.
                result = (float) (n == 0 ? 2 : n) / lastIndexOf (row.paramID);
                break;
            }
            case Kind::panTracking:
            {
                const int n = wholePart (v);
                // Example: v = 0.6 gives 0 and v = 2 gives 1; a negative whole part stays negative
                // and is then skipped by write.
                result = n >= 1 ? 1.0f : (float) n;
                break;
            }
        }

        // Every result passes through write, so a value above 1 is limited to 1 and a negative one
        // changes nothing.
        write (row.paramID, result);
    }
    // True once the magic matched, whether or not any parameter was found or written.
    return true;
}
