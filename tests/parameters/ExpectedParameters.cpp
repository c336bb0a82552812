/*
 * Turns a pipe-separated text table into Parameter records describing every expected plugin
 * parameter. It also provides a small host that builds the plugin's real parameter layout. parse()
 * splits the table into lines and cells, checks the cell count, the listener against the kind, and
 * ID uniqueness, and throws std::runtime_error naming the bad text. parameters() runs it once and
 * caches the rows for the rest of the process; parameter() looks a row up by ID, and converted()
 * applies the row's listener rule to a raw value. ParameterHost lets a caller find and set the
 * live parameters with the same IDs the table uses.
 */
#include "ExpectedParameters.h"

#include <sstream>
#include <stdexcept>

namespace expected
{
namespace
{
    // One row per parameter, in layout order:
    // ID|host name|caption|kind|min|max|step|centre|default|unit|listener|detach group
    // ("-" where the row has none). The listener is bool, int (truncated), enum (rounded), dB
    // (a gain with a -100 dB floor) or x<scale> (the value times the scale).
    const char* const table = R"(
osc1Waveform|Osc1 Waveform|-|int|0|23|1|-|1|-|int|OscControls
osc2Waveform|Osc2 Waveform|-|int|0|23|1|-|1|-|int|OscControls
subWaveform|Sub Osc Waveform|-|int|0|3|1|-|1|-|int|OscControls
noiseType|Noise Type|-|int|0|4|1|-|0|-|int|OscControls
oscOctave|Osc Octave|OCT|int|0|6|1|-|3|-|int|OscControls
osc2Semi|Osc2 Semitune|SEMI|int|0|24|1|-|12|-|int|OscControls
oscCombo|Osc Combination|-|int|0|8|1|-|0|-|int|OscControls
subOctave|Sub Octave|OCT|int|0|1|1|-|0|-|int|OscControls
osc1Level|Osc1 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|OscControls
osc2Level|Osc2 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|OscControls
subLevel|Sub Level|LEVEL|float|0|100|0.1|-|25|%|x0.01|OscControls
noiseLevel|Noise Level|LEVEL|float|0|100|0.1|-|0|%|x0.002|OscControls
osc1Width|Osc1 PulseWidth|WIDTH|float|-100|100|0.1|-|0|%|x1|OscControls
oscLogic|Osc Logic|LOGIC|float|-100|100|0.01|-|0|%|x1|OscControls
oscHarm|Osc1 Harm|HARM|float|0|100|0.01|-|100|%|x1|OscControls
osc2Fine|Osc2 FineTune|FINE|float|-50|50|0.1|-|0|Hz|x1|OscControls
noiseFreq|Noise Frequency|FREQ|float|80|20000|0.1|2000|20000|Hz|x1|OscControls
noiseKeytrack|Noise Keytrack|KEYTRK|bool|-|-|-|-|off|-|bool|OscControls
oscSync|Osc Sync|SYNC|bool|-|-|-|-|off|-|bool|OscControls
oscRetrig|Phase Retrigger|RETRIG|bool|-|-|-|-|off|-|bool|OscControls
osc1Power|Osc1 Power|OSC1|bool|-|-|-|-|on|-|bool|OscControls
osc2Power|Osc2 Power|OSC2|bool|-|-|-|-|on|-|bool|OscControls
subPower|Sub Power|SUB|bool|-|-|-|-|on|-|bool|OscControls
noisePower|Noise Power|NOISE|bool|-|-|-|-|on|-|bool|OscControls
oscRnd|Osc Randomizer|!?!|bool|-|-|-|-|off|-|bool|OscControls
filterLpStyle|Filter LP Style|-|int|0|2|1|-|0|-|enum|FilterControls
filterSvSlope|Filter LP Slope|-|int|0|4|1|-|1|-|int|FilterControls
filterMilkSlope|Filter LP Slope|-|int|0|1|1|-|0|-|int|FilterControls
filterAcidSlope|Filter LP Slope|-|int|0|1|1|-|0|-|int|FilterControls
filterEnvFollow|Filter Env Follow|-|int|0|1|1|-|0|-|int|FilterControls
filterLp|LowPass Cutoff Frequency|LPF CUT|float|30|20000|0.01|1200|20000|Hz|x1|FilterControls
filterRes|Filter Resonance|RES|float|0|100|0.1|-|1|%|x1|FilterControls
filterHp|HighPass Cutoff Frequency|HPF CUT|float|30|1000|0.1|220|30|Hz|x1|FilterControls
filterSep|Filter Separation|SEP|float|0|100|0.1|-|0|%|x1|FilterControls
filterKeytrack|Filter Keytracking|KEYTRK|float|0|100|0.01|-|0|%|x0.02|FilterControls
filterEnvLevel|Filter Env Level|ENV|float|0|100|0.1|-|0|%|x0.01|FilterControls
filterDrive|Filter Drive|DRIVE|float|0|100|0.1|-|0|%|x1|FilterControls
filterDistortion|Filter Distortion|DISTO|float|0|100|0.1|-|0|%|x1|FilterControls
filterDistMode|Filter Distortion Mode|-|int|0|1|1|-|0|-|int|FilterControls
filterHpFollow|Filter HP Follow|FOLLOW|bool|-|-|-|-|off|-|bool|FilterControls
filterMelt|Filter Melt|MELT|bool|-|-|-|-|off|-|bool|FilterControls
filterRnd|Filter Randomizer|!?!|bool|-|-|-|-|off|-|bool|FilterControls
filterAttack|Filter Attack|A|float|0|10|0.01|2.5|0|-|x1|EnvControls
filterDecay|Filter Decay|D|float|0|10|0.01|2.5|1|-|x1|EnvControls
filterSustain|Filter Sustain|S|float|0|100|0.1|25|100|-|x0.01|EnvControls
filterRelease|Filter Release|R|float|0|10|0.01|2.5|0.5|-|x1|EnvControls
filterEnvTime|Filter Env Time|TIME|float|0.25|4|0.01|1|1|-|x1|EnvControls
filterEnvCurve|Filter Env Curve|CRV|float|0|100|0.1|-|50|-|x1|EnvControls
filterVelocity|Filter Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|EnvControls
filterEnvInv|Filter Env Inv|INVERT|bool|-|-|-|-|off|-|bool|EnvControls
ampAttack|Amp Attack|A|float|0|10|0.01|2.5|0|-|x1|EnvControls
ampDecay|Amp Decay|D|float|0|10|0.01|2.5|1|-|x1|EnvControls
ampSustain|Amp Sustain|S|float|0|100|0.1|25|100|-|x0.01|EnvControls
ampRelease|Amp Release|R|float|0|10|0.01|2.5|0.5|-|x1|EnvControls
ampEnvTime|Amp Env Time|TIME|float|0.25|4|0.01|1|1|-|x1|EnvControls
ampEnvCurve|Amp Env Curve|CRV|float|0|100|0.1|-|50|-|x1|EnvControls
ampVelocity|Amp Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|EnvControls
seqRate|Seq Rate|RATE|int|0|15|1|-|8|-|int|SeqControls
arpPower|Arp Power|ARP|bool|-|-|-|-|off|-|bool|SeqControls
arpType|Arpeggiator Type|ARP MODE|int|0|4|1|-|0|-|int|SeqControls
arpRange|Arpeggiator Range|ARP RANGE|int|0|3|1|-|0|-|int|SeqControls
modSeqPower|Mod Seq Power|MOD|bool|-|-|-|-|off|-|bool|SeqControls
modSeqRnd|Mod Seq Randomizer|!?!|bool|-|-|-|-|off|-|bool|SeqControls
modSeqLength|Mod Seq Length|LENGTH|float|1|16|1|-|16|-|x1|SeqControls
modSeqGlide|Mod Seq Glide|GLIDE|float|0|100|0.1|-|0|%|x1|SeqControls
modSeqAmp|Mod Seq Amp|AMP|float|0|100|0.1|-|50|%|x0.01|SeqControls
modSeqFilter|Mod Seq Filter|FILTER|float|0|100|0.1|-|50|%|x0.01|SeqControls
gateTime|Gate Time|GATE TIME|float|0.01|0.99|0.01|-|0.5|%|x1|SeqControls
noteSeqPower|Note Seq Power|NOTE|bool|-|-|-|-|off|-|bool|SeqControls
noteSeqRnd|Note Seq Randomizer|!?!|bool|-|-|-|-|off|-|bool|SeqControls
noteSeqLength|Note Seq Length|LENGTH|float|1|16|1|-|16|-|x1|SeqControls
noteSeqGlide|Mod Seq Glide|GLIDE|float|0|100|0.1|-|0|%|x1|SeqControls
modSeqStep1|Mod Seq Step 1|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep2|Mod Seq Step 2|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep3|Mod Seq Step 3|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep4|Mod Seq Step 4|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep5|Mod Seq Step 5|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep6|Mod Seq Step 6|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep7|Mod Seq Step 7|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep8|Mod Seq Step 8|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep9|Mod Seq Step 9|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep10|Mod Seq Step 10|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep11|Mod Seq Step 11|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep12|Mod Seq Step 12|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep13|Mod Seq Step 13|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep14|Mod Seq Step 14|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep15|Mod Seq Step 15|-|float|0|1|0.01|-|1|%|x1|SeqControls
modSeqStep16|Mod Seq Step 16|-|float|0|1|0.01|-|1|%|x1|SeqControls
noteSeqStep1|Note Seq Step 1|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep2|Note Seq Step 2|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep3|Note Seq Step 3|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep4|Note Seq Step 4|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep5|Note Seq Step 5|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep6|Note Seq Step 6|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep7|Note Seq Step 7|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep8|Note Seq Step 8|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep9|Note Seq Step 9|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep10|Note Seq Step 10|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep11|Note Seq Step 11|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep12|Note Seq Step 12|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep13|Note Seq Step 13|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep14|Note Seq Step 14|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep15|Note Seq Step 15|-|float|-12|12|1|-|0|-|x1|SeqControls
noteSeqStep16|Note Seq Step 16|-|float|-12|12|1|-|0|-|x1|SeqControls
intervalMap|Interval Map|MAP MODE|int|0|1|1|-|0|-|int|SeqControls
noteSeqScale|Global Note Scale|NOTE SCALE|int|0|9|1|-|0|-|int|SeqControls
pitchScaleRange|Pitch Scale Range|-|bool|-|-|-|-|off|-|bool|SeqControls
lfo1PanelSwitch|LFO1 Panel|LFO1|bool|-|-|-|-|on|-|bool|ModButtons
lfo1Target|LFO1 Target|TARGET|int|0|15|1|-|12|-|enum|Lfo1Controls
lfo1Shape|LFO1 Waveform|WAVEFORM|int|0|9|1|-|0|-|int|Lfo1Controls
lfo1Sync|LFO1 Sync|SYNC|int|0|1|1|-|1|-|int|Lfo1Controls
lfo1Rate|LFO1 Rate|RATE|int|0|20|1|-|7|-|int|Lfo1Controls
lfo1Freq|LFO1 Freq|FREQ|float|0.15|15|0.01|-|2|hz|x1|Lfo1Controls
lfo1Phase|LFO1 Phase|PHASE|float|0|0.5|0.01|-|0|-|x1|Lfo1Controls
lfo1TrackLevel|LFO1 Keytracking|KEY RNG|float|0|100|0.01|-|0|%|x0.02|Lfo1Controls
lfo1Level|LFO1 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|Lfo1Controls
lfo1Retrig|LFO1 Retrigger|RETRIG|bool|-|-|-|-|off|-|bool|Lfo1Controls
lfo1Subtle|LFO1 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|Lfo1Controls
lfo1Track|LFO1 Track|KEYTRK|bool|-|-|-|-|off|-|bool|Lfo1Controls
lfo1Rnd|LFO1 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
lfo1Power|LFO1 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
lfo2PanelSwitch|LFO2 Panel|LFO2|bool|-|-|-|-|off|-|bool|ModButtons
lfo2Target|LFO2 Target|TARGET|int|0|15|1|-|2|-|enum|Lfo2Controls
lfo2Shape|LFO2 Waveform|WAVEFORM|int|0|9|1|-|0|-|int|Lfo2Controls
lfo2Sync|LFO2 Sync|SYNC|int|0|1|1|-|1|-|int|Lfo2Controls
lfo2Rate|LFO2 Rate|RATE|int|0|20|1|-|7|-|int|Lfo2Controls
lfo2Freq|LFO2 Freq|FREQ|float|0.15|15|0.01|-|2|hz|x1|Lfo2Controls
lfo2Phase|LFO2 Phase|PHASE|float|0|0.5|0.01|-|0|-|x1|Lfo2Controls
lfo2TrackLevel|LFO2 Keytracking|KEY RNG|float|0|100|0.01|-|0|%|x0.02|Lfo2Controls
lfo2Level|LFO2 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|Lfo2Controls
lfo2Retrig|LFO2 Retrigger|RETRIG|bool|-|-|-|-|off|-|bool|Lfo2Controls
lfo2Subtle|LFO2 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|Lfo2Controls
lfo2Track|LFO2 Track|KEYTRK|bool|-|-|-|-|off|-|bool|Lfo2Controls
lfo2Rnd|LFO2 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
lfo2Power|LFO2 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
lfo3PanelSwitch|LFO3 Panel|LFO3|bool|-|-|-|-|off|-|bool|ModButtons
lfo3Target|LFO3 Target|TARGET|int|0|15|1|-|14|-|enum|Lfo3Controls
lfo3Shape|LFO3 Waveform|WAVEFORM|int|0|9|1|-|0|-|int|Lfo3Controls
lfo3Sync|LFO3 Sync|SYNC|int|0|1|1|-|1|-|int|Lfo3Controls
lfo3Rate|LFO3 Rate|RATE|int|0|20|1|-|7|-|int|Lfo3Controls
lfo3Freq|LFO3 Freq|FREQ|float|0.15|15|0.01|-|2|hz|x1|Lfo3Controls
lfo3Phase|LFO3 Phase|PHASE|float|0|0.5|0.01|-|0|-|x1|Lfo3Controls
lfo3TrackLevel|LFO3 Keytracking|KEY RNG|float|0|100|0.01|-|0|%|x0.02|Lfo3Controls
lfo3Level|LFO3 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|Lfo3Controls
lfo3Retrig|LFO3 Retrigger|RETRIG|bool|-|-|-|-|off|-|bool|Lfo3Controls
lfo3Subtle|LFO3 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|Lfo3Controls
lfo3Track|LFO3 Track|KEYTRK|bool|-|-|-|-|off|-|bool|Lfo3Controls
lfo3Rnd|LFO3 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
lfo3Power|LFO3 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
hfoPanelSwitch|HFO Panel|HFO|bool|-|-|-|-|off|-|bool|ModButtons
hfoTarget|HFO Target|TARGET|int|0|14|1|-|0|-|enum|HfoControls
hfoShape|HFO Waveform|WAVEFORM|int|0|5|1|-|0|-|int|HfoControls
hfoOct|HFO Octave|OCT|int|0|6|1|-|3|-|int|HfoControls
hfoSemi|HFO Semitone|SEMI|int|0|24|1|-|12|-|int|HfoControls
hfoTune|HFO Tune|TUNE|float|-50|50|0.01|-|0|hz|x1|HfoControls
hfoAttack|HFO Attack|A|float|0|10|0.01|2.5|0|-|x1|HfoControls
hfoDecay|HFO Decay|D|float|0|10|0.01|2.5|1|-|x1|HfoControls
hfoSustain|HFO Sustain|S|float|0|100|0.1|25|100|-|x0.01|HfoControls
hfoRelease|HFO Release|R|float|0|10|0.01|2.5|0.5|-|x1|HfoControls
hfoEnvTime|HFO Env Time|TIME|float|0.25|4|0.01|1|1|-|x1|HfoControls
hfoEnvCurve|HFO Env Curve|CRV|float|0|100|0.1|-|50|-|x1|HfoControls
hfoVelocity|HFO Env Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|HfoControls
hfoEnvLevel|HFO Envelope Level|ENV|float|0|100|0.1|-|0|%|x0.01|HfoControls
hfoDepth|HFO Depth|DEPTH|float|0|100|0.1|-|25|%|x0.01|HfoControls
hfoMelt|HFO Melt|MELT|bool|-|-|-|-|off|-|bool|HfoControls
hfoRnd|HFO Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
hfoPower|HFO Power|-|bool|-|-|-|-|off|-|bool|ModButtons
modEnv1PanelSwitch|Mod Env1 Panel|ENV1|bool|-|-|-|-|off|-|bool|ModButtons
modEnv1Target|Mod Env1 Target|TARGET|int|0|12|1|-|6|-|enum|ModEnv1Controls
modEnv1Attack|Mod Env1 Attack|A|float|0|10|0.01|2.5|0|-|x1|ModEnv1Controls
modEnv1Decay|Mod Env1 Decay|D|float|0|10|0.01|2.5|1|-|x1|ModEnv1Controls
modEnv1Sustain|Mod Env1 Sustain|S|float|0|100|0.1|25|0|-|x0.01|ModEnv1Controls
modEnv1Release|Mod Env1 Release|R|float|0|10|0.01|2.5|0.5|-|x1|ModEnv1Controls
modEnv1Time|Mod Env1 Time|TIME|float|0.25|4|0.01|1|1|-|x1|ModEnv1Controls
modEnv1Curve|Mod Env1 Curve|CRV|float|0|100|0.1|-|50|-|x1|ModEnv1Controls
modEnv1Velocity|Mod Env1 Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|ModEnv1Controls
modEnv1Level|Mod Env1 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|ModEnv1Controls
modEnv1Inv|Mod Env1 Inv|INV|bool|-|-|-|-|off|-|bool|ModEnv1Controls
modEnv1Subtle|Mod Env1 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|ModEnv1Controls
modEnv1Rnd|Mod Env1 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
modEnv1Power|Mod Env1 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
modEnv2PanelSwitch|Mod Env2 Panel|ENV2|bool|-|-|-|-|off|-|bool|ModButtons
modEnv2Target|Mod Env2 Target|TARGET|int|0|12|1|-|2|-|enum|ModEnv2Controls
modEnv2Attack|Mod Env2 Attack|A|float|0|10|0.01|2.5|0|-|x1|ModEnv2Controls
modEnv2Decay|Mod Env2 Decay|D|float|0|10|0.01|2.5|1|-|x1|ModEnv2Controls
modEnv2Sustain|Mod Env2 Sustain|S|float|0|100|0.1|25|0|-|x0.01|ModEnv2Controls
modEnv2Release|Mod Env2 Release|R|float|0|10|0.01|2.5|0.5|-|x1|ModEnv2Controls
modEnv2Time|Mod Env2 Time|TIME|float|0.25|4|0.01|1|1|-|x1|ModEnv2Controls
modEnv2Curve|Mod Env2 Curve|CRV|float|0|100|0.1|-|50|-|x1|ModEnv2Controls
modEnv2Velocity|Mod Env2 Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|ModEnv2Controls
modEnv2Level|Mod Env2 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|ModEnv2Controls
modEnv2Inv|Mod Env2 Inv|INV|bool|-|-|-|-|off|-|bool|ModEnv2Controls
modEnv2Subtle|Mod Env2 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|ModEnv2Controls
modEnv2Rnd|Mod Env2 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
modEnv2Power|Mod Env2 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
modEnv3PanelSwitch|Mod Env3 Panel|ENV3|bool|-|-|-|-|off|-|bool|ModButtons
modEnv3Target|Mod Env3 Target|TARGET|int|0|12|1|-|2|-|enum|ModEnv3Controls
modEnv3Attack|Mod Env3 Attack|A|float|0|10|0.01|2.5|0|-|x1|ModEnv3Controls
modEnv3Decay|Mod Env3 Decay|D|float|0|10|0.01|2.5|1|-|x1|ModEnv3Controls
modEnv3Sustain|Mod Env3 Sustain|S|float|0|100|0.1|25|0|-|x0.01|ModEnv3Controls
modEnv3Release|Mod Env3 Release|R|float|0|10|0.01|2.5|0.5|-|x1|ModEnv3Controls
modEnv3Time|Mod Env3 Time|TIME|float|0.25|4|0.01|1|1|-|x1|ModEnv3Controls
modEnv3Curve|Mod Env3 Curve|CRV|float|0|100|0.1|-|50|-|x1|ModEnv3Controls
modEnv3Velocity|Mod Env3 Velocity|VEL|float|0|100|0.1|30|0|-|x0.01|ModEnv3Controls
modEnv3Level|Mod Env3 Level|LEVEL|float|0|100|0.1|-|50|%|x0.01|ModEnv3Controls
modEnv3Inv|Mod Env3 Inv|INV|bool|-|-|-|-|off|-|bool|ModEnv3Controls
modEnv3Subtle|Mod Env3 Subtle|SUBTLE|bool|-|-|-|-|off|-|bool|ModEnv3Controls
modEnv3Rnd|Mod Env3 Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
modEnv3Power|Mod Env3 Power|-|bool|-|-|-|-|off|-|bool|ModButtons
controllerPanelSwitch|Ctrl Panel|CTRL|bool|-|-|-|-|off|-|bool|ModButtons
modwheelOsc2Tune|Modwheel Osc2 Tune|OSC2|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelPulseWidth|Modwheel Osc PulseWidth|PW|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelLpCutoff|Modwheel LPF|LPF|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelLfo1Depth|Modwheel LFO1 Depth|LFO1 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelLfo2Depth|Modwheel LFO2 Depth|LFO2 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelLfo3Depth|Modwheel LFO3 Depth|LFO3 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelHfoDepth|Modwheel HFO Depth|HFO DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelMelt|Modwheel Melt Depth|MELT|float|0|100|0.1|-|0|%|x0.01|ControllerControls
modwheelTotal|Modwheel Total Depth|TOTAL|float|0|100|0.1|-|50|%|x0.01|ControllerControls
aftertouchOsc2Tune|Aftertouch Osc2 Tune|OSC2|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchPulseWidth|Aftertouch Osc PulseWidth|PW|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchLpCutoff|Aftertouch LPF|LPF|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchLfo1Depth|Aftertouch LFO1 Depth|LFO1 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchLfo2Depth|Aftertouch LFO2 Depth|LFO2 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchLfo3Depth|Aftertouch LFO3 Depth|LFO3 DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchHfoDepth|Aftertouch HFO Depth|HFO DEPTH|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchMelt|Aftertouch Melt Depth|MELT|float|0|100|0.1|-|0|%|x0.01|ControllerControls
aftertouchTotal|Aftertouch Total Depth|TOTAL|float|0|100|0.1|-|50|%|x0.01|ControllerControls
controllerRnd|Controller Randomizer|!?!|bool|-|-|-|-|off|-|bool|ModButtons
controllerPower|Controller Power|-|bool|-|-|-|-|off|-|bool|ModButtons
meltPanelSwitch|Melt Control Panel|-|bool|-|-|-|-|off|-|bool|MainMeltControls
meltFreq|Melt Freq|FREQ|float|0.25|4|0.01|-|1.2|Hz|x1|MainMeltControls
meltChaosFactor|Melt Chaos Factor|CHAOS FACTOR|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltDefect|Melt Defect|JITTER DEFECT|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltPitchLevel|Melt Pitch Level|PITCH|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltAmpLevel|Melt Amp Level|AMP|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltFilterLevel|Melt Filter Level|FILTER|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltHfoLevel|Melt HFO Level|HFO|float|0|100|0.1|-|50|%|x0.01|MeltControls
meltFlowMix|Melt Flow Mix|FLOW|float|0|100|0.1|-|30|%|x0.01|MainMeltControls
meltStereo|Melt Stereo Level|STEREO|float|0|100|0.1|-|0|%|x0.01|MainMeltControls
meltJitter|Melt Jitter Level|JITTR|float|0|100|0.1|80|80|%|x0.01|MainMeltControls
meltDropout|Melt Dropout Level|DROP|float|0|100|0.1|-|10|%|x0.01|MainMeltControls
meltRetrig|Melt Retrigger|RETRIG|bool|-|-|-|-|off|-|bool|MeltControls
meltRnd|Melt Randomizer|!?!|bool|-|-|-|-|off|-|bool|MainMeltControls
meltDepth|Melt Depth|MELT|float|0|100|0.1|-|0|%|x0.01|MainMeltControls
eqPanelSwitch|EQ Panel|EQ|bool|-|-|-|-|on|-|bool|FxButtons
eqBassFreq|EQ Bass Frequency|FREQ|float|60|320|0.1|-|120|Hz|x1|EqControls
eqBassGain|EQ Bass Gain|GAIN|float|-18|18|0.01|-|0|dB|dB|EqControls
eqMidFreq|EQ Mid Frequency|FREQ|float|120|3000|0.1|-|1800|Hz|x1|EqControls
eqMidGain|EQ Mid Gain|GAIN|float|-18|18|0.01|-|0|dB|dB|EqControls
eqHighFreq|EQ High Frequency|FREQ|float|800|10000|0.1|-|2500|Hz|x1|EqControls
eqHighGain|EQ High Gain|GAIN|float|-18|18|0.01|-|0|dB|dB|EqControls
eqWidth|EQ Width|WIDTH|float|0|100|0.1|-|0|%|x1|EqControls
eqRnd|EQ Randomizer|!?!|bool|-|-|-|-|off|-|bool|FxButtons
eqPower|EQ On/Off|-|bool|-|-|-|-|off|-|bool|FxButtons
chorusPanelSwitch|Chorus Panel|CHORUS|bool|-|-|-|-|on|-|bool|FxButtons
chorusFreq|Chorus Frequency|FREQ|float|0.05|5|0.01|1.5|2|Hz|x1|ChorusControls
chorusRange|Chorus Range(ms)|RANGE|float|0.1|10|0.01|-|1|ms|x1|ChorusControls
chorusSlap|Chorus Slap(ms)|SLAP|float|0.1|50|0.01|10|10|ms|x1|ChorusControls
chorusSpread|Chorus Spread|SPREAD|float|0|100|0.1|-|0|%|x1|ChorusControls
chorusFeedback|Chorus Feedback|FDBK|float|0|100|0.1|-|0|%|x0.01|ChorusControls
chorusDepth|Chorus Depth|DEPTH|float|0|100|0.1|-|50|%|x0.01|ChorusControls
chorusRnd|Chorus Randomizer|!?!|bool|-|-|-|-|off|-|bool|FxButtons
chorusPower|Chorus On/Off|-|bool|-|-|-|-|off|-|bool|FxButtons
echoPanelSwitch|Echo Panel|ECHO|bool|-|-|-|-|on|-|bool|FxButtons
echoSync|Echo Sync Mode|-|int|0|1|1|-|1|-|int|EchoControls
echoRate|Echo Rate|RATE|int|0|15|1|-|5|-|int|EchoControls
echoTime|Echo Time (Manual)|TIME|float|100|1000|0.1|-|500|ms|x1|EchoControls
echoOffset|Echo Rate Offset|OFFSET|float|0|100|0.1|-|0|%|x1|EchoControls
echoOffsetMs|Echo Rate Offset (MS)|OFFSET|float|0|125|0.1|-|0|ms|x1|EchoControls
echoFeedback|Echo Feedback|FDBK|float|0|100|0.1|-|20|%|x0.01|EchoControls
echoBpFreq|Echo BandPass Frequency|BPF|float|95|17000|0.1|1000|1000|Hz|x1|EchoControls
echoMix|Echo Dry/Wet Mix|MIX|float|0|100|0.1|-|20|%|x0.01|EchoControls
echoPingPong|Echo PingPong Mode|PINGPONG|bool|-|-|-|-|off|-|bool|EchoControls
echoRnd|Echo Randomizer|!?!|bool|-|-|-|-|off|-|bool|FxButtons
echoPower|Echo On/Off|-|bool|-|-|-|-|off|-|bool|FxButtons
mainVolume|Main Volume|VOL|float|-100|12|0.01|0|0|dB|dB|Master1Controls
pan|Panning|PAN|float|-1|1|0.01|-|0|%|x1|Master1Controls
panTrack|Pan Keytracking|KEYTRK|bool|-|-|-|-|off|-|bool|Master1Controls
porta|Note Glide Time|PORTA|float|0|100|0.01|25|0|%|x0.01|Master1Controls
playMode|Play Mode|PLAY MODE|int|0|2|1|-|0|-|int|Master1Controls
pbQuantize|PitchBend Quantize|QUANTIZE|bool|-|-|-|-|off|-|bool|Master1Controls
pbRange|Bend Range|BEND RANGE|int|0|11|1|-|0|-|int|Master1Controls
noteHold|Note Hold|NOTE HOLD|bool|-|-|-|-|off|-|bool|Master1Controls
)";

    // getline keeps empty parts except when the separator is a space, so "a||b" gives three parts
    // on '|'. A trailing separator adds no empty final part, because getline stops at the end of
    // input: "a|b|" gives two. Splitting on '\n' keeps the blank line that follows the raw
    // string's opening quote, and parse skips it.
    std::vector<std::string> split (const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream stream (text);
        while (std::getline (stream, part, separator))
            if (separator != ' ' || ! part.empty())
                parts.push_back (part);
        return parts;
    }

    // strtof without an end pointer never rejects text. A cell that does not start with a number
    // reads as 0, and trailing text is ignored, so "12abc" reads as 12. The '-' cells are screened
    // or skipped by parse before they reach this. It reads the decimal point of the current C
    // locale, which is '.' in the default "C" locale.
    float number (const std::string& text) { return std::strtof (text.c_str(), nullptr); }

    // A listener cell is accepted only with a fitting kind: "bool" with bool rows, "int" and
    // "enum" with int rows, "dB" and "x<scale>" with float rows. Any other pairing throws, so
    // "enum" on a float row fails here. scale is reset to 1 first, so a row that is not scaled
    // never keeps a stale factor in its Parameter.
    Listener listenerOf (const std::string& kind, const std::string& cell, float& scale)
    {
        scale = 1.0f;
        if (cell == "bool" && kind == "bool")
            return Listener::boolean;
        if (cell == "int" && kind == "int")
            return Listener::integer;
        if (cell == "enum" && kind == "int")
            return Listener::enumeration;
        if (cell == "dB" && kind == "float")
            return Listener::decibels;
        // The factor is everything after the x: "x0.01" gives 0.01 and "x0.002" gives 0.002. A
        // lone "x" is too short and falls through to the throw. A suffix that is not a number is
        // not rejected and parses as 0.
        if (cell.size() > 1 && cell[0] == 'x' && kind == "float")
        {
            scale = number (cell.substr (1));
            return Listener::scaled;
        }
        // The message names both sides, e.g. "listener dB does not fit a int", so a bad row can be
        // found by its two cells.
        throw std::runtime_error ("listener " + cell + " does not fit a " + kind);
    }

    // Builds one Parameter per non-blank line, keeping the table's order. A malformed row, an
    // unfit listener or a repeated ID throws before anything is returned, so a bad table gives no
    // rows at all rather than a partial list.
    std::vector<Parameter> parse()
    {
        std::vector<Parameter> rows;
        for (auto& line : split (table, '\n'))
        {
            // The raw string starts right after its opening parenthesis with a newline, so the
            // first line is always empty.
            if (line.empty())
                continue;
            const auto cells = split (line, '|');
            // Exactly twelve cells keep the fixed indices below in line with the columns; a stray
            // or missing bar throws with the whole line in the message.
            if (cells.size() != 12)
                throw std::runtime_error ("bad row: " + line);

            // Only caption and unit turn "-" into an empty string. ID, host name, kind and group
            // are stored as written, so a "-" there would stay a literal dash.
            const auto text = [] (const std::string& cell) { return cell == "-" ? std::string() : cell; };
            Parameter p;
            p.id = cells[0];
            p.hostName = cells[1];
            p.caption = text (cells[2]);
            p.kind = cells[3];
            p.unit = text (cells[9]);
            // p.kind is assigned first because listenerOf checks the listener against it; the call
            // also fills p.scale, which is 1 unless the cell is x<scale>.
            p.listener = listenerOf (p.kind, cells[10], p.scale);
            p.group = cells[11];

            // Bool rows read only their default: "on" gives 1 and any other text gives 0. Their
            // min, max, step and centre cells are ignored and keep Parameter's own defaults.
            if (p.kind == "bool")
            {
                p.defaultValue = cells[8] == "on" ? 1.0f : 0.0f;
            }
            else
            {
                // Non-bool rows parse range, step and default. The centre is set only when given,
                // so noiseFreq gets 2000 while osc1Level keeps Parameter's default centre.
                p.minimum = number (cells[4]);
                p.maximum = number (cells[5]);
                p.step = number (cells[6]);
                if (cells[7] != "-")
                    p.centre = number (cells[7]);
                p.defaultValue = number (cells[8]);
            }

            // Only IDs must be unique. Host names may repeat, as with the three "Filter LP Slope"
            // rows and the two "Mod Seq Glide" rows. The scan is quadratic over the table, but
            // parse is reachable only through parameters().
            for (const auto& earlier : rows)
                if (earlier.id == p.id)
                    throw std::runtime_error ("parameter listed twice: " + p.id);
            rows.push_back (p);
        }
        return rows;
    }
}

// The function-local static is built on the first call, and C++11 makes that initialisation
// thread-safe. If parse throws, the exception reaches the caller and the next call tries again.
// The returned reference stays valid for the rest of the program.
const std::vector<Parameter>& parameters()
{
    static const std::vector<Parameter> rows = parse();
    return rows;
}

// A linear search by exact, case-sensitive ID over the cached rows. It returns a reference into
// the static vector, and an unknown ID throws rather than giving a default row.
const Parameter& parameter (const std::string& id)
{
    for (auto& p : parameters())
        if (p.id == id)
            return p;
    throw std::runtime_error ("no such parameter: " + id);
}

double converted (const Parameter& p, float v)
{
    switch (p.listener)
    {
        case Listener::boolean:     return v >= 0.5f ? 1.0 : 0.0;
        case Listener::integer:     return static_cast<int> (v);
        case Listener::enumeration: return static_cast<int> (v + 0.5f);
        // Decibels become the linear gain 10^(v/20), computed in float: 0 dB gives 1, 6 dB about
        // 1.995, -18 dB about 0.126. Anything at or below -100, including mainVolume's minimum and
        // NaN (which fails the comparison), gives exactly 0 instead of 10^-5.
        case Listener::decibels:    return v > -100.0f ? static_cast<double> (std::pow (10.0f, v * 0.05f)) : 0.0;
        // The product is formed in float and then widened, so the result carries the float
        // rounding of factors such as 0.01f rather than a double product.
        case Listener::scaled:      return static_cast<double> (v * p.scale);
    }
    // Reached only when listener holds a value outside the five enumerators handled above; such a
    // value converts to 0.
    return 0.0;
}

// Builds the live state from the plugin's own createParameterLayout(), passing the host itself.
// Lookups below therefore see the parameters the plugin declares, under the IDs the table also
// uses.
ParameterHost::ParameterHost()
    : state (*this, nullptr, "Kelvor3", PluginParameters::createParameterLayout())
{
}

ParameterHost::~ParameterHost() = default;

// getParameter gives null for an unknown ID. That null is turned into an exception, so every
// caller gets a usable reference and a missing live parameter fails with its ID in the message.
juce::RangedAudioParameter& ParameterHost::parameter (const std::string& id)
{
    auto* p = state.getParameter (juce::String (id));
    if (p == nullptr)
        throw std::runtime_error ("no such parameter in the state: " + id);
    return *p;
}

// The value goes straight to setValueNotifyingHost, which in JUCE takes the parameter's normalised
// 0..1 value, not a plain value in the table's units. An ID that is not in the state throws from
// parameter() before anything is set.
void ParameterHost::setNormalised (const std::string& id, float normalised)
{
    parameter (id).setValueNotifyingHost (normalised);
}
}
