#include "ExpectedParameters.h"

#include <map>
#include <sstream>

namespace expected
{
namespace
{
    // index|ID|host name|caption|kind|min|max|step|centre|default|unit  ("-" where the row has none)
    const char* const table = R"(
0|osc1Waveform|Osc1 Waveform|-|int|0|23|1|-|1|-
1|osc2Waveform|Osc2 Waveform|-|int|0|23|1|-|1|-
2|subWaveform|Sub Osc Waveform|-|int|0|3|1|-|1|-
3|noiseType|Noise Type|-|int|0|4|1|-|0|-
4|oscOctave|Osc Octave|OCT|int|0|6|1|-|3|-
5|osc2Semi|Osc2 Semitune|SEMI|int|0|24|1|-|12|-
6|oscCombo|Osc Combination|-|int|0|8|1|-|0|-
7|subOctave|Sub Octave|OCT|int|0|1|1|-|0|-
8|osc1Level|Osc1 Level|LEVEL|float|0|100|0.1|-|50|%
9|osc2Level|Osc2 Level|LEVEL|float|0|100|0.1|-|50|%
10|subLevel|Sub Level|LEVEL|float|0|100|0.1|-|25|%
11|noiseLevel|Noise Level|LEVEL|float|0|100|0.1|-|0|%
12|osc1Width|Osc1 PulseWidth|WIDTH|float|-100|100|0.1|-|0|%
13|oscLogic|Osc Logic|LOGIC|float|-100|100|0.01|-|0|%
14|oscHarm|Osc1 Harm|HARM|float|0|100|0.01|-|100|%
15|osc2Fine|Osc2 FineTune|FINE|float|-50|50|0.1|-|0|Hz
16|noiseFreq|Noise Frequency|FREQ|float|80|20000|0.1|2000|20000|Hz
17|noiseKeytrack|Noise Keytrack|KEYTRK|bool|-|-|-|-|off|-
18|oscSync|Osc Sync|SYNC|bool|-|-|-|-|off|-
19|oscRetrig|Phase Retrigger|RETRIG|bool|-|-|-|-|off|-
20|osc1Power|Osc1 Power|OSC1|bool|-|-|-|-|on|-
21|osc2Power|Osc2 Power|OSC2|bool|-|-|-|-|on|-
22|subPower|Sub Power|SUB|bool|-|-|-|-|on|-
23|noisePower|Noise Power|NOISE|bool|-|-|-|-|on|-
24|oscRnd|Osc Randomizer|!?!|bool|-|-|-|-|off|-
25|filterLpStyle|Filter LP Style|-|int|0|2|1|-|0|-
26|filterSvSlope|Filter LP Slope|-|int|0|4|1|-|1|-
27|filterMilkSlope|Filter LP Slope|-|int|0|1|1|-|0|-
28|filterAcidSlope|Filter LP Slope|-|int|0|1|1|-|0|-
29|filterEnvFollow|Filter Env Follow|-|int|0|1|1|-|0|-
30|filterLp|LowPass Cutoff Frequency|LPF CUT|float|30|20000|0.01|1200|20000|Hz
31|filterRes|Filter Resonance|RES|float|0|100|0.1|-|1|%
32|filterHp|HighPass Cutoff Frequency|HPF CUT|float|30|1000|0.1|220|30|Hz
33|filterSep|Filter Separation|SEP|float|0|100|0.1|-|0|%
34|filterKeytrack|Filter Keytracking|KEYTRK|float|0|100|0.01|-|0|%
35|filterEnvLevel|Filter Env Level|ENV|float|0|100|0.1|-|0|%
36|filterDrive|Filter Drive|DRIVE|float|0|100|0.1|-|0|%
37|filterDistortion|Filter Distortion|DISTO|float|0|100|0.1|-|0|%
38|filterDistMode|Filter Distortion Mode|-|int|0|1|1|-|0|-
39|filterHpFollow|Filter HP Follow|FOLLOW|bool|-|-|-|-|off|-
40|filterMelt|Filter Melt|MELT|bool|-|-|-|-|off|-
41|filterRnd|Filter Randomizer|!?!|bool|-|-|-|-|off|-
42|filterAttack|Filter Attack|A|float|0|10|0.01|2.5|0|-
43|filterDecay|Filter Decay|D|float|0|10|0.01|2.5|1|-
44|filterSustain|Filter Sustain|S|float|0|100|0.1|25|100|-
45|filterRelease|Filter Release|R|float|0|10|0.01|2.5|0.5|-
46|filterEnvTime|Filter Env Time|TIME|float|0.25|4|0.01|1|1|-
47|filterEnvCurve|Filter Env Curve|CRV|float|0|100|0.1|-|50|-
48|filterVelocity|Filter Velocity|VEL|float|0|100|0.1|30|0|-
49|filterEnvInv|Filter Env Inv|INVERT|bool|-|-|-|-|off|-
50|ampAttack|Amp Attack|A|float|0|10|0.01|2.5|0|-
51|ampDecay|Amp Decay|D|float|0|10|0.01|2.5|1|-
52|ampSustain|Amp Sustain|S|float|0|100|0.1|25|100|-
53|ampRelease|Amp Release|R|float|0|10|0.01|2.5|0.5|-
54|ampEnvTime|Amp Env Time|TIME|float|0.25|4|0.01|1|1|-
55|ampEnvCurve|Amp Env Curve|CRV|float|0|100|0.1|-|50|-
56|ampVelocity|Amp Velocity|VEL|float|0|100|0.1|30|0|-
57|seqRate|Seq Rate|RATE|int|0|15|1|-|8|-
58|arpPower|Arp Power|ARP|bool|-|-|-|-|off|-
59|arpType|Arpeggiator Type|ARP MODE|int|0|4|1|-|0|-
60|arpRange|Arpeggiator Range|ARP RANGE|int|0|3|1|-|0|-
61|modSeqPower|Mod Seq Power|MOD|bool|-|-|-|-|off|-
62|modSeqRnd|Mod Seq Randomizer|!?!|bool|-|-|-|-|off|-
63|modSeqLength|Mod Seq Length|LENGTH|float|1|16|1|-|16|-
64|modSeqGlide|Mod Seq Glide|GLIDE|float|0|100|0.1|-|0|%
65|modSeqAmp|Mod Seq Amp|AMP|float|0|100|0.1|-|50|%
66|modSeqFilter|Mod Seq Filter|FILTER|float|0|100|0.1|-|50|%
67|gateTime|Gate Time|GATE TIME|float|0.01|0.99|0.01|-|0.5|%
68|noteSeqPower|Note Seq Power|NOTE|bool|-|-|-|-|off|-
69|noteSeqRnd|Note Seq Randomizer|!?!|bool|-|-|-|-|off|-
70|noteSeqLength|Note Seq Length|LENGTH|float|1|16|1|-|16|-
71|noteSeqGlide|Mod Seq Glide|GLIDE|float|0|100|0.1|-|0|%
72|modSeqStep1|Mod Seq Step 1|-|float|0|1|0.01|-|1|%
73|modSeqStep2|Mod Seq Step 2|-|float|0|1|0.01|-|1|%
74|modSeqStep3|Mod Seq Step 3|-|float|0|1|0.01|-|1|%
75|modSeqStep4|Mod Seq Step 4|-|float|0|1|0.01|-|1|%
76|modSeqStep5|Mod Seq Step 5|-|float|0|1|0.01|-|1|%
77|modSeqStep6|Mod Seq Step 6|-|float|0|1|0.01|-|1|%
78|modSeqStep7|Mod Seq Step 7|-|float|0|1|0.01|-|1|%
79|modSeqStep8|Mod Seq Step 8|-|float|0|1|0.01|-|1|%
80|modSeqStep9|Mod Seq Step 9|-|float|0|1|0.01|-|1|%
81|modSeqStep10|Mod Seq Step 10|-|float|0|1|0.01|-|1|%
82|modSeqStep11|Mod Seq Step 11|-|float|0|1|0.01|-|1|%
83|modSeqStep12|Mod Seq Step 12|-|float|0|1|0.01|-|1|%
84|modSeqStep13|Mod Seq Step 13|-|float|0|1|0.01|-|1|%
85|modSeqStep14|Mod Seq Step 14|-|float|0|1|0.01|-|1|%
86|modSeqStep15|Mod Seq Step 15|-|float|0|1|0.01|-|1|%
87|modSeqStep16|Mod Seq Step 16|-|float|0|1|0.01|-|1|%
88|noteSeqStep1|Note Seq Step 1|-|float|-12|12|1|-|0|-
89|noteSeqStep2|Note Seq Step 2|-|float|-12|12|1|-|0|-
90|noteSeqStep3|Note Seq Step 3|-|float|-12|12|1|-|0|-
91|noteSeqStep4|Note Seq Step 4|-|float|-12|12|1|-|0|-
92|noteSeqStep5|Note Seq Step 5|-|float|-12|12|1|-|0|-
93|noteSeqStep6|Note Seq Step 6|-|float|-12|12|1|-|0|-
94|noteSeqStep7|Note Seq Step 7|-|float|-12|12|1|-|0|-
95|noteSeqStep8|Note Seq Step 8|-|float|-12|12|1|-|0|-
96|noteSeqStep9|Note Seq Step 9|-|float|-12|12|1|-|0|-
97|noteSeqStep10|Note Seq Step 10|-|float|-12|12|1|-|0|-
98|noteSeqStep11|Note Seq Step 11|-|float|-12|12|1|-|0|-
99|noteSeqStep12|Note Seq Step 12|-|float|-12|12|1|-|0|-
100|noteSeqStep13|Note Seq Step 13|-|float|-12|12|1|-|0|-
101|noteSeqStep14|Note Seq Step 14|-|float|-12|12|1|-|0|-
102|noteSeqStep15|Note Seq Step 15|-|float|-12|12|1|-|0|-
103|noteSeqStep16|Note Seq Step 16|-|float|-12|12|1|-|0|-
104|intervalMap|Interval Map|MAP MODE|int|0|1|1|-|0|-
105|noteSeqScale|Global Note Scale|NOTE SCALE|int|0|9|1|-|0|-
106|pitchScaleRange|Pitch Scale Range|-|bool|-|-|-|-|off|-
107|lfo1PanelSwitch|LFO1 Panel|LFO1|bool|-|-|-|-|on|-
108|lfo1Target|LFO1 Target|TARGET|int|0|15|1|-|12|-
109|lfo1Shape|LFO1 Waveform|WAVEFORM|int|0|9|1|-|0|-
110|lfo1Sync|LFO1 Sync|SYNC|int|0|1|1|-|1|-
111|lfo1Rate|LFO1 Rate|RATE|int|0|20|1|-|7|-
112|lfo1Freq|LFO1 Freq|FREQ|float|0.15|15|0.01|-|2|hz
113|lfo1Phase|LFO1 Phase|PHASE|float|0|0.5|0.01|-|0|-
114|lfo1TrackLevel|LFO1 Keytracking|KEY RNG|float|0|100|0.01|-|0|%
115|lfo1Level|LFO1 Level|LEVEL|float|0|100|0.1|-|50|%
116|lfo1Retrig|LFO1 Retrigger|RETRIG|bool|-|-|-|-|off|-
117|lfo1Subtle|LFO1 Subtle|SUBTLE|bool|-|-|-|-|off|-
118|lfo1Track|LFO1 Track|KEYTRK|bool|-|-|-|-|off|-
119|lfo1Rnd|LFO1 Randomizer|!?!|bool|-|-|-|-|off|-
120|lfo1Power|LFO1 Power|-|bool|-|-|-|-|off|-
121|lfo2PanelSwitch|LFO2 Panel|LFO2|bool|-|-|-|-|off|-
122|lfo2Target|LFO2 Target|TARGET|int|0|15|1|-|2|-
123|lfo2Shape|LFO2 Waveform|WAVEFORM|int|0|9|1|-|0|-
124|lfo2Sync|LFO2 Sync|SYNC|int|0|1|1|-|1|-
125|lfo2Rate|LFO2 Rate|RATE|int|0|20|1|-|7|-
126|lfo2Freq|LFO2 Freq|FREQ|float|0.15|15|0.01|-|2|hz
127|lfo2Phase|LFO2 Phase|PHASE|float|0|0.5|0.01|-|0|-
128|lfo2TrackLevel|LFO2 Keytracking|KEY RNG|float|0|100|0.01|-|0|%
129|lfo2Level|LFO2 Level|LEVEL|float|0|100|0.1|-|50|%
130|lfo2Retrig|LFO2 Retrigger|RETRIG|bool|-|-|-|-|off|-
131|lfo2Subtle|LFO2 Subtle|SUBTLE|bool|-|-|-|-|off|-
132|lfo2Track|LFO2 Track|KEYTRK|bool|-|-|-|-|off|-
133|lfo2Rnd|LFO2 Randomizer|!?!|bool|-|-|-|-|off|-
134|lfo2Power|LFO2 Power|-|bool|-|-|-|-|off|-
135|lfo3PanelSwitch|LFO3 Panel|LFO3|bool|-|-|-|-|off|-
136|lfo3Target|LFO3 Target|TARGET|int|0|15|1|-|14|-
137|lfo3Shape|LFO3 Waveform|WAVEFORM|int|0|9|1|-|0|-
138|lfo3Sync|LFO3 Sync|SYNC|int|0|1|1|-|1|-
139|lfo3Rate|LFO3 Rate|RATE|int|0|20|1|-|7|-
140|lfo3Freq|LFO3 Freq|FREQ|float|0.15|15|0.01|-|2|hz
141|lfo3Phase|LFO3 Phase|PHASE|float|0|0.5|0.01|-|0|-
142|lfo3TrackLevel|LFO3 Keytracking|KEY RNG|float|0|100|0.01|-|0|%
143|lfo3Level|LFO3 Level|LEVEL|float|0|100|0.1|-|50|%
144|lfo3Retrig|LFO3 Retrigger|RETRIG|bool|-|-|-|-|off|-
145|lfo3Subtle|LFO3 Subtle|SUBTLE|bool|-|-|-|-|off|-
146|lfo3Track|LFO3 Track|KEYTRK|bool|-|-|-|-|off|-
147|lfo3Rnd|LFO3 Randomizer|!?!|bool|-|-|-|-|off|-
148|lfo3Power|LFO3 Power|-|bool|-|-|-|-|off|-
149|hfoPanelSwitch|HFO Panel|HFO|bool|-|-|-|-|off|-
150|hfoTarget|HFO Target|TARGET|int|0|14|1|-|0|-
151|hfoShape|HFO Waveform|WAVEFORM|int|0|5|1|-|0|-
152|hfoOct|HFO Octave|OCT|int|0|6|1|-|3|-
153|hfoSemi|HFO Semitone|SEMI|int|0|24|1|-|12|-
154|hfoTune|HFO Tune|TUNE|float|-50|50|0.01|-|0|hz
155|hfoAttack|HFO Attack|A|float|0|10|0.01|2.5|0|-
156|hfoDecay|HFO Decay|D|float|0|10|0.01|2.5|1|-
157|hfoSustain|HFO Sustain|S|float|0|100|0.1|25|100|-
158|hfoRelease|HFO Release|R|float|0|10|0.01|2.5|0.5|-
159|hfoEnvTime|HFO Env Time|TIME|float|0.25|4|0.01|1|1|-
160|hfoEnvCurve|HFO Env Curve|CRV|float|0|100|0.1|-|50|-
161|hfoVelocity|HFO Env Velocity|VEL|float|0|100|0.1|30|0|-
162|hfoEnvLevel|HFO Envelope Level|ENV|float|0|100|0.1|-|0|%
163|hfoDepth|HFO Depth|DEPTH|float|0|100|0.1|-|25|%
164|hfoMelt|HFO Melt|MELT|bool|-|-|-|-|off|-
165|hfoRnd|HFO Randomizer|!?!|bool|-|-|-|-|off|-
166|hfoPower|HFO Power|-|bool|-|-|-|-|off|-
167|modEnv1PanelSwitch|Mod Env1 Panel|ENV1|bool|-|-|-|-|off|-
168|modEnv1Target|Mod Env1 Target|TARGET|int|0|12|1|-|6|-
169|modEnv1Attack|Mod Env1 Attack|A|float|0|10|0.01|2.5|0|-
170|modEnv1Decay|Mod Env1 Decay|D|float|0|10|0.01|2.5|1|-
171|modEnv1Sustain|Mod Env1 Sustain|S|float|0|100|0.1|25|0|-
172|modEnv1Release|Mod Env1 Release|R|float|0|10|0.01|2.5|0.5|-
173|modEnv1Time|Mod Env1 Time|TIME|float|0.25|4|0.01|1|1|-
174|modEnv1Curve|Mod Env1 Curve|CRV|float|0|100|0.1|-|50|-
175|modEnv1Velocity|Mod Env1 Velocity|VEL|float|0|100|0.1|30|0|-
176|modEnv1Level|Mod Env1 Level|LEVEL|float|0|100|0.1|-|50|%
177|modEnv1Inv|Mod Env1 Inv|INV|bool|-|-|-|-|off|-
178|modEnv1Subtle|Mod Env1 Subtle|SUBTLE|bool|-|-|-|-|off|-
179|modEnv1Rnd|Mod Env1 Randomizer|!?!|bool|-|-|-|-|off|-
180|modEnv1Power|Mod Env1 Power|-|bool|-|-|-|-|off|-
181|modEnv2PanelSwitch|Mod Env2 Panel|ENV2|bool|-|-|-|-|off|-
182|modEnv2Target|Mod Env2 Target|TARGET|int|0|12|1|-|2|-
183|modEnv2Attack|Mod Env2 Attack|A|float|0|10|0.01|2.5|0|-
184|modEnv2Decay|Mod Env2 Decay|D|float|0|10|0.01|2.5|1|-
185|modEnv2Sustain|Mod Env2 Sustain|S|float|0|100|0.1|25|0|-
186|modEnv2Release|Mod Env2 Release|R|float|0|10|0.01|2.5|0.5|-
187|modEnv2Time|Mod Env2 Time|TIME|float|0.25|4|0.01|1|1|-
188|modEnv2Curve|Mod Env2 Curve|CRV|float|0|100|0.1|-|50|-
189|modEnv2Velocity|Mod Env2 Velocity|VEL|float|0|100|0.1|30|0|-
190|modEnv2Level|Mod Env2 Level|LEVEL|float|0|100|0.1|-|50|%
191|modEnv2Inv|Mod Env2 Inv|INV|bool|-|-|-|-|off|-
192|modEnv2Subtle|Mod Env2 Subtle|SUBTLE|bool|-|-|-|-|off|-
193|modEnv2Rnd|Mod Env2 Randomizer|!?!|bool|-|-|-|-|off|-
194|modEnv2Power|Mod Env2 Power|-|bool|-|-|-|-|off|-
195|modEnv3PanelSwitch|Mod Env3 Panel|ENV3|bool|-|-|-|-|off|-
196|modEnv3Target|Mod Env3 Target|TARGET|int|0|12|1|-|2|-
197|modEnv3Attack|Mod Env3 Attack|A|float|0|10|0.01|2.5|0|-
198|modEnv3Decay|Mod Env3 Decay|D|float|0|10|0.01|2.5|1|-
199|modEnv3Sustain|Mod Env3 Sustain|S|float|0|100|0.1|25|0|-
200|modEnv3Release|Mod Env3 Release|R|float|0|10|0.01|2.5|0.5|-
201|modEnv3Time|Mod Env3 Time|TIME|float|0.25|4|0.01|1|1|-
202|modEnv3Curve|Mod Env3 Curve|CRV|float|0|100|0.1|-|50|-
203|modEnv3Velocity|Mod Env3 Velocity|VEL|float|0|100|0.1|30|0|-
204|modEnv3Level|Mod Env3 Level|LEVEL|float|0|100|0.1|-|50|%
205|modEnv3Inv|Mod Env3 Inv|INV|bool|-|-|-|-|off|-
206|modEnv3Subtle|Mod Env3 Subtle|SUBTLE|bool|-|-|-|-|off|-
207|modEnv3Rnd|Mod Env3 Randomizer|!?!|bool|-|-|-|-|off|-
208|modEnv3Power|Mod Env3 Power|-|bool|-|-|-|-|off|-
209|controllerPanelSwitch|Ctrl Panel|CTRL|bool|-|-|-|-|off|-
210|modwheelOsc2Tune|Modwheel Osc2 Tune|OSC2|float|0|100|0.1|-|0|%
211|modwheelPulseWidth|Modwheel Osc PulseWidth|PW|float|0|100|0.1|-|0|%
212|modwheelLpCutoff|Modwheel LPF|LPF|float|0|100|0.1|-|0|%
213|modwheelLfo1Depth|Modwheel LFO1 Depth|LFO1 DEPTH|float|0|100|0.1|-|0|%
214|modwheelLfo2Depth|Modwheel LFO2 Depth|LFO2 DEPTH|float|0|100|0.1|-|0|%
215|modwheelLfo3Depth|Modwheel LFO3 Depth|LFO3 DEPTH|float|0|100|0.1|-|0|%
216|modwheelHfoDepth|Modwheel HFO Depth|HFO DEPTH|float|0|100|0.1|-|0|%
217|modwheelMelt|Modwheel Melt Depth|MELT|float|0|100|0.1|-|0|%
218|modwheelTotal|Modwheel Total Depth|TOTAL|float|0|100|0.1|-|50|%
219|aftertouchOsc2Tune|Aftertouch Osc2 Tune|OSC2|float|0|100|0.1|-|0|%
220|aftertouchPulseWidth|Aftertouch Osc PulseWidth|PW|float|0|100|0.1|-|0|%
221|aftertouchLpCutoff|Aftertouch LPF|LPF|float|0|100|0.1|-|0|%
222|aftertouchLfo1Depth|Aftertouch LFO1 Depth|LFO1 DEPTH|float|0|100|0.1|-|0|%
223|aftertouchLfo2Depth|Aftertouch LFO2 Depth|LFO2 DEPTH|float|0|100|0.1|-|0|%
224|aftertouchLfo3Depth|Aftertouch LFO3 Depth|LFO3 DEPTH|float|0|100|0.1|-|0|%
225|aftertouchHfoDepth|Aftertouch HFO Depth|HFO DEPTH|float|0|100|0.1|-|0|%
226|aftertouchMelt|Aftertouch Melt Depth|MELT|float|0|100|0.1|-|0|%
227|aftertouchTotal|Aftertouch Total Depth|TOTAL|float|0|100|0.1|-|50|%
228|controllerRnd|Controller Randomizer|!?!|bool|-|-|-|-|off|-
229|controllerPower|Controller Power|-|bool|-|-|-|-|off|-
230|meltPanelSwitch|Melt Control Panel|-|bool|-|-|-|-|off|-
231|meltFreq|Melt Freq|FREQ|float|0.25|4|0.01|-|1.2|Hz
232|meltChaosFactor|Melt Chaos Factor|CHAOS FACTOR|float|0|100|0.1|-|50|%
233|meltDefect|Melt Defect|JITTER DEFECT|float|0|100|0.1|-|50|%
234|meltPitchLevel|Melt Pitch Level|PITCH|float|0|100|0.1|-|50|%
235|meltAmpLevel|Melt Amp Level|AMP|float|0|100|0.1|-|50|%
236|meltFilterLevel|Melt Filter Level|FILTER|float|0|100|0.1|-|50|%
237|meltHfoLevel|Melt HFO Level|HFO|float|0|100|0.1|-|50|%
238|meltFlowMix|Melt Flow Mix|FLOW|float|0|100|0.1|-|30|%
239|meltStereo|Melt Stereo Level|STEREO|float|0|100|0.1|-|0|%
240|meltJitter|Melt Jitter Level|JITTR|float|0|100|0.1|80|80|%
241|meltDropout|Melt Dropout Level|DROP|float|0|100|0.1|-|10|%
242|meltRetrig|Melt Retrigger|RETRIG|bool|-|-|-|-|off|-
243|meltRnd|Melt Randomizer|!?!|bool|-|-|-|-|off|-
244|meltDepth|Melt Depth|MELT|float|0|100|0.1|-|0|%
245|eqPanelSwitch|EQ Panel|EQ|bool|-|-|-|-|on|-
246|eqBassFreq|EQ Bass Frequency|FREQ|float|60|320|0.1|-|120|Hz
247|eqBassGain|EQ Bass Gain|GAIN|float|-18|18|0.01|-|0|dB
248|eqMidFreq|EQ Mid Frequency|FREQ|float|120|3000|0.1|-|1800|Hz
249|eqMidGain|EQ Mid Gain|GAIN|float|-18|18|0.01|-|0|dB
250|eqHighFreq|EQ High Frequency|FREQ|float|800|10000|0.1|-|2500|Hz
251|eqHighGain|EQ High Gain|GAIN|float|-18|18|0.01|-|0|dB
252|eqWidth|EQ Width|WIDTH|float|0|100|0.1|-|0|%
253|eqRnd|EQ Randomizer|!?!|bool|-|-|-|-|off|-
254|eqPower|EQ On/Off|-|bool|-|-|-|-|off|-
255|chorusPanelSwitch|Chorus Panel|CHORUS|bool|-|-|-|-|on|-
256|chorusFreq|Chorus Frequency|FREQ|float|0.05|5|0.01|1.5|2|Hz
257|chorusRange|Chorus Range(ms)|RANGE|float|0.1|10|0.01|-|1|ms
258|chorusSlap|Chorus Slap(ms)|SLAP|float|0.1|50|0.01|10|10|ms
259|chorusSpread|Chorus Spread|SPREAD|float|0|100|0.1|-|0|%
260|chorusFeedback|Chorus Feedback|FDBK|float|0|100|0.1|-|0|%
261|chorusDepth|Chorus Depth|DEPTH|float|0|100|0.1|-|50|%
262|chorusRnd|Chorus Randomizer|!?!|bool|-|-|-|-|off|-
263|chorusPower|Chorus On/Off|-|bool|-|-|-|-|off|-
264|echoPanelSwitch|Echo Panel|ECHO|bool|-|-|-|-|on|-
265|echoSync|Echo Sync Mode|-|int|0|1|1|-|1|-
266|echoRate|Echo Rate|RATE|int|0|15|1|-|5|-
267|echoTime|Echo Time (Manual)|TIME|float|100|1000|0.1|-|500|ms
268|echoOffset|Echo Rate Offset|OFFSET|float|0|100|0.1|-|0|%
269|echoOffsetMs|Echo Rate Offset (MS)|OFFSET|float|0|125|0.1|-|0|ms
270|echoFeedback|Echo Feedback|FDBK|float|0|100|0.1|-|20|%
271|echoBpFreq|Echo BandPass Frequency|BPF|float|95|17000|0.1|1000|1000|Hz
272|echoMix|Echo Dry/Wet Mix|MIX|float|0|100|0.1|-|20|%
273|echoPingPong|Echo PingPong Mode|PINGPONG|bool|-|-|-|-|off|-
274|echoRnd|Echo Randomizer|!?!|bool|-|-|-|-|off|-
275|echoPower|Echo On/Off|-|bool|-|-|-|-|off|-
276|mainVolume|Main Volume|VOL|float|-100|12|0.01|0|0|dB
277|pan|Panning|PAN|float|-1|1|0.01|-|0|%
278|panTrack|Pan Keytracking|KEYTRK|bool|-|-|-|-|off|-
279|porta|Note Glide Time|PORTA|float|0|100|0.01|25|0|%
280|playMode|Play Mode|PLAY MODE|int|0|2|1|-|0|-
281|pbQuantize|PitchBend Quantize|QUANTIZE|bool|-|-|-|-|off|-
282|pbRange|Bend Range|BEND RANGE|int|0|11|1|-|0|-
283|noteHold|Note Hold|NOTE HOLD|bool|-|-|-|-|off|-
)";

    // Listener assignment: every boolean gets a BoolListener; these lists cover the rest.
    const char* const enumerated = "filterLpStyle lfo1Target lfo2Target lfo3Target hfoTarget "
                                   "modEnv1Target modEnv2Target modEnv3Target";
    const char* const integers =
        "osc1Waveform osc2Waveform subWaveform noiseType oscOctave osc2Semi oscCombo subOctave "
        "filterSvSlope filterMilkSlope filterAcidSlope filterEnvFollow filterDistMode "
        "seqRate arpType arpRange intervalMap noteSeqScale "
        "lfo1Shape lfo1Sync lfo1Rate lfo2Shape lfo2Sync lfo2Rate lfo3Shape lfo3Sync lfo3Rate "
        "hfoShape hfoOct hfoSemi echoSync echoRate playMode pbRange";
    const char* const decibels = "eqBassGain eqMidGain eqHighGain mainVolume";
    const char* const scaleHundredth =
        "osc1Level osc2Level subLevel filterEnvLevel filterSustain filterVelocity ampSustain ampVelocity "
        "modSeqAmp modSeqFilter lfo1Level lfo2Level lfo3Level hfoSustain hfoVelocity hfoEnvLevel hfoDepth "
        "modEnv1Sustain modEnv1Velocity modEnv1Level modEnv2Sustain modEnv2Velocity modEnv2Level "
        "modEnv3Sustain modEnv3Velocity modEnv3Level "
        "modwheelOsc2Tune modwheelPulseWidth modwheelLpCutoff modwheelLfo1Depth modwheelLfo2Depth "
        "modwheelLfo3Depth modwheelHfoDepth modwheelMelt modwheelTotal "
        "aftertouchOsc2Tune aftertouchPulseWidth aftertouchLpCutoff aftertouchLfo1Depth aftertouchLfo2Depth "
        "aftertouchLfo3Depth aftertouchHfoDepth aftertouchMelt aftertouchTotal "
        "meltChaosFactor meltDefect meltPitchLevel meltAmpLevel meltFilterLevel meltHfoLevel meltFlowMix "
        "meltStereo meltJitter meltDropout meltDepth chorusFeedback chorusDepth echoFeedback echoMix porta";
    const char* const scaleFiftieth = "filterKeytrack lfo1TrackLevel lfo2TrackLevel lfo3TrackLevel";
    const char* const scaleFiveHundredth = "noiseLevel";
    const char* const scaleOne =
        "osc1Width oscLogic oscHarm osc2Fine noiseFreq filterLp filterRes filterHp filterSep filterDrive "
        "filterDistortion filterAttack filterDecay filterRelease filterEnvTime filterEnvCurve "
        "ampAttack ampDecay ampRelease ampEnvTime ampEnvCurve hfoAttack hfoDecay hfoRelease hfoEnvTime hfoEnvCurve "
        "modEnv1Attack modEnv1Decay modEnv1Release modEnv1Time modEnv1Curve "
        "modEnv2Attack modEnv2Decay modEnv2Release modEnv2Time modEnv2Curve "
        "modEnv3Attack modEnv3Decay modEnv3Release modEnv3Time modEnv3Curve "
        "modSeqLength modSeqGlide gateTime noteSeqLength noteSeqGlide "
        "modSeqStep1 modSeqStep2 modSeqStep3 modSeqStep4 modSeqStep5 modSeqStep6 modSeqStep7 modSeqStep8 "
        "modSeqStep9 modSeqStep10 modSeqStep11 modSeqStep12 modSeqStep13 modSeqStep14 modSeqStep15 modSeqStep16 "
        "noteSeqStep1 noteSeqStep2 noteSeqStep3 noteSeqStep4 noteSeqStep5 noteSeqStep6 noteSeqStep7 noteSeqStep8 "
        "noteSeqStep9 noteSeqStep10 noteSeqStep11 noteSeqStep12 noteSeqStep13 noteSeqStep14 noteSeqStep15 noteSeqStep16 "
        "lfo1Freq lfo1Phase lfo2Freq lfo2Phase lfo3Freq lfo3Phase hfoTune meltFreq "
        "eqBassFreq eqMidFreq eqHighFreq eqWidth chorusFreq chorusRange chorusSlap chorusSpread "
        "echoTime echoOffset echoOffsetMs echoBpFreq pan";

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

    float number (const std::string& text) { return std::strtof (text.c_str(), nullptr); }

    std::vector<Parameter> parse()
    {
        std::map<std::string, std::pair<Listener, float>> listeners;
        const auto assign = [&] (const char* ids, Listener kind, float scale)
        {
            for (auto& id : split (ids, ' '))
            {
                if (listeners.count (id) != 0)
                    throw std::runtime_error ("listener listed twice: " + id);
                listeners[id] = { kind, scale };
            }
        };
        assign (enumerated, Listener::enumeration, 1.0f);
        assign (integers, Listener::integer, 1.0f);
        assign (decibels, Listener::decibels, 1.0f);
        assign (scaleHundredth, Listener::scaled, 0.01f);
        assign (scaleFiftieth, Listener::scaled, 0.02f);
        assign (scaleFiveHundredth, Listener::scaled, 0.002f);
        assign (scaleOne, Listener::scaled, 1.0f);

        std::vector<Parameter> rows;
        for (auto& line : split (table, '\n'))
        {
            if (line.empty())
                continue;
            const auto cells = split (line, '|');
            if (cells.size() != 11)
                throw std::runtime_error ("bad row: " + line);

            const auto text = [] (const std::string& cell) { return cell == "-" ? std::string() : cell; };
            Parameter p;
            p.index = std::stoi (cells[0]);
            p.id = cells[1];
            p.hostName = cells[2];
            p.caption = text (cells[3]);
            p.kind = cells[4];
            p.unit = text (cells[10]);

            if (p.kind == "bool")
            {
                p.defaultValue = cells[9] == "on" ? 1.0f : 0.0f;
                if (listeners.count (p.id) != 0)
                    throw std::runtime_error ("boolean with a listener list: " + p.id);
            }
            else
            {
                p.minimum = number (cells[5]);
                p.maximum = number (cells[6]);
                p.step = number (cells[7]);
                if (cells[8] != "-")
                    p.centre = number (cells[8]);
                p.defaultValue = number (cells[9]);

                const auto found = listeners.find (p.id);
                if (found == listeners.end())
                    throw std::runtime_error ("no listener listed for " + p.id);
                p.listener = found->second.first;
                p.scale = found->second.second;
                listeners.erase (found);
            }
            rows.push_back (p);
        }

        if (! listeners.empty())
            throw std::runtime_error ("listener listed for an unknown parameter: " + listeners.begin()->first);
        return rows;
    }
}

const std::vector<Parameter>& parameters()
{
    static const std::vector<Parameter> rows = parse();
    return rows;
}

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
        case Listener::decibels:    return v > -100.0f ? static_cast<double> (std::pow (10.0f, v * 0.05f)) : 0.0;
        case Listener::scaled:      return static_cast<double> (v * p.scale);
    }
    return 0.0;
}

ParameterHost::ParameterHost()
    : state (*this, nullptr, "Kelvor3", PluginParameters::createParameterLayout())
{
}

ParameterHost::~ParameterHost() = default;

juce::RangedAudioParameter& ParameterHost::parameter (const std::string& id)
{
    auto* p = state.getParameter (juce::String (id));
    if (p == nullptr)
        throw std::runtime_error ("no such parameter in the state: " + id);
    return *p;
}

void ParameterHost::setNormalised (const std::string& id, float normalised)
{
    parameter (id).setValueNotifyingHost (normalised);
}
}
