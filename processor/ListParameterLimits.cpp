#include "engine/filters/Filter.h"
#include "engine/filters/FilterSlopes.h"
#include "engine/modulation/HFO.h"
#include "engine/modulation/LFO.h"
#include "engine/modulation/Seq.h"
#include "engine/synth/Synth.h"
#include "engine/voice/SynthVoice.h"
#include "engine/oscillators/WaveTables.h"
#include "parameters/PluginParameters.h"
#include "processor/Echo.h"
#include "processor/XR_Arp.h"

// Hosts and preset files store a list parameter as a fraction of its range, so the range must
// stay tied to the list the engine switches on: a list that gains an entry moves every stored
// choice. Each row ties a parameter's last index to the engine's count; changing one without
// the other fails to build, and moving a stored choice has to be a deliberate decision.

#define K3_LIST_TIE(id, engineCount) \
    static_assert (PluginParameters::id##Max + 1 == (engineCount), \
                   #id "'s range and the engine's " #engineCount " differ: set " #id "'s maximum in " \
                   "parameters/ParameterTable.def to that count less one (stored choices move: see " \
                   "CONTRIBUTING.md, Adding a parameter, step 1)");

K3_LIST_TIE (osc1Waveform,    (int) std::size (XR_WTOsc))
K3_LIST_TIE (osc2Waveform,    (int) std::size (XR_WTOsc))
K3_LIST_TIE (subWaveform,     (int) std::size (XR_WTSubOsc))
K3_LIST_TIE (noiseType,       SynthVoice::numNoiseTypes)
K3_LIST_TIE (oscCombo,        SynthVoice::numCombineModes)
K3_LIST_TIE (filterLpStyle,   FilterEnums::numFilterStyles)
K3_LIST_TIE (filterSvSlope,   FilterSlopes::numSvSlopes)
K3_LIST_TIE (filterMilkSlope, FilterSlopes::numLadderSlopes)
K3_LIST_TIE (filterAcidSlope, FilterSlopes::numLadderSlopes)
K3_LIST_TIE (hfoShape,        HFO::numShapes)
K3_LIST_TIE (hfoTarget,       SynthVoice::numHfoTargets)
K3_LIST_TIE (lfo1Shape,       LFO::numShapes)
K3_LIST_TIE (lfo2Shape,       LFO::numShapes)
K3_LIST_TIE (lfo3Shape,       LFO::numShapes)
K3_LIST_TIE (lfo1Target,      SynthVoice::numLfoTargets)
K3_LIST_TIE (lfo2Target,      SynthVoice::numLfoTargets)
K3_LIST_TIE (lfo3Target,      SynthVoice::numLfoTargets)
K3_LIST_TIE (lfo1Rate,        LFO::numRates)
K3_LIST_TIE (lfo2Rate,        LFO::numRates)
K3_LIST_TIE (lfo3Rate,        LFO::numRates)
K3_LIST_TIE (modEnv1Target,   SynthVoice::numEnvelopeTargets)
K3_LIST_TIE (modEnv2Target,   SynthVoice::numEnvelopeTargets)
K3_LIST_TIE (modEnv3Target,   SynthVoice::numEnvelopeTargets)
K3_LIST_TIE (seqRate,         Seq::numRates)   // the sequencers' and the arpeggiator's rate
K3_LIST_TIE (arpType,         XR_Arp::numModes)
K3_LIST_TIE (echoRate,        Echo::numRates)
K3_LIST_TIE (playMode,        Synth::numPlayModes)
K3_LIST_TIE (noteSeqScale,    SynthVoice::numScales)

// The engine's code enumerations name every entry of their lists.
static_assert (LfoEnums::meltDepth + 1 == SynthVoice::numLfoTargets);
static_assert (ModEnvEnums::meltDepth + 1 == SynthVoice::numEnvelopeTargets);
static_assert (HfoEnums::subPitch + 1 == SynthVoice::numHfoTargets);

#undef K3_LIST_TIE
