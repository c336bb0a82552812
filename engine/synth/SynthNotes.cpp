#include "engine/synth/Synth.h"

#include <algorithm>

#include "engine/modulation/ModEnv.h"
#include "engine/synth/SeedXor.h"
#include "engine/voice/SynthVoice.h"
#include "parameters/PluginParameters.h"

// The synthesiser's notes: note on and off in mono and poly play, voice stealing, the pedals and
// controllers, and the held-key stack. The rendering is in Synth.cpp.

namespace
{
    constexpr int sustainPedal = 64;
    constexpr int sostenutoPedal = 66;
    constexpr int softPedal = 67;
    constexpr int pedalDownValue = 64;

    // The phases a note-on gives the melt generators when the melt retrigger is on.
    constexpr double meltRetriggerPhases[Synth::numMeltGenerators] { 0.125, 0.125, 0.35f, 0.35f, 0.35f };

    // The six envelopes a mono key change restarts.
    ModEnv SynthVoice::* const voiceEnvelopes[] {
        &SynthVoice::ampEnv, &SynthVoice::filterEnv, &SynthVoice::modEnv1,
        &SynthVoice::modEnv2, &SynthVoice::modEnv3, &SynthVoice::hfoEnv,
    };

    bool matchesChannel (const juce::SynthesiserVoice& voice, int midiChannel)
    {
        return midiChannel <= 0 || voice.isPlayingChannel (midiChannel);
    }
}

void Synth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    SeedXor::step();

    if (arpFirstNoteSample != -1)
        arpRestart = -1;

    if (params->meltRetrig)
        for (int i = 0; i < numMeltGenerators; ++i)
            meltGenerators[(size_t) i].phase = meltRetriggerPhases[i];

    const int playMode = params->playMode;
    monoMode = playMode == mono || playMode == legato ? 1 : 0;
    legatoMode = playMode == legato ? 1 : 0;

    if (monoMode != 0)
        monoNoteOn (midiChannel, midiNoteNumber & 127, velocity);
    else
        polyNoteOn (midiChannel, midiNoteNumber, velocity);
}

void Synth::monoNoteOn (int midiChannel, int note, float velocity)
{
    monoNote = note;

    const bool firstKey = noteCount == 0;
    if (! stackHolds (note) && noteCount < stackSize)
        noteStack[(size_t) noteCount++] = note;

    auto* voice = synthVoice (0);
    if (voice == nullptr || sounds.isEmpty())
        return;

    if (firstKey)
    {
        // A legato arpeggio keeps its voice running until the arpeggiator restarts it.
        if (! (legatoMode != 0 && params->arpPower && arpRestart == 0))
        {
            startVoice (voice, sounds.getFirst().get(), midiChannel, note, velocity);
            pedalHeld[0] = false;
        }

        if (legatoMode != 0)
        {
            voice->currentNote = monoNote;
            if (arpRestart != 0)
                jumpTo (*voice, monoNote);
            else
                glideTo (*voice, monoNote);
        }

        voice->appliedNote = note;
        return;
    }

    // A further key plays on the running voice.
    voice->velocity = velocity;
    moveMonoVoiceTo (*voice, monoNote);
}

void Synth::polyNoteOn (int midiChannel, int note, float velocity)
{
    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (note) && sound->appliesToChannel (midiChannel)))
            continue;

        // A note still ringing (held by a pedal or releasing) ends before it sounds again.
        for (int i = 0; i < voices.size(); ++i)
        {
            auto* voice = voices.getUnchecked (i);
            if (voice->getCurrentlyPlayingNote() == note && voice->isPlayingChannel (midiChannel))
            {
                stopVoice (voice, 1.0f, true);
                if (i < (int) pedalHeld.size())
                    pedalHeld[(size_t) i] = false;
            }
        }

        startPolyVoice (findFreeVoice (sound, midiChannel, note, true), sound, midiChannel, note, velocity);
    }
}

void Synth::startPolyVoice (juce::SynthesiserVoice* voice, juce::SynthesiserSound* sound, int midiChannel,
                            int note, float velocity)
{
    if (voice == nullptr)
        return;

    const int index = voices.indexOf (voice);
    if (index >= 0 && index < (int) pedalHeld.size())
        pedalHeld[(size_t) index] = false;

    startVoice (voice, sound, midiChannel, note, velocity);
}

juce::SynthesiserVoice* Synth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                int midiNoteNumber) const
{
    constexpr int maxCandidates = 128;
    if (voices.size() > maxCandidates)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    // Candidates oldest first; the lowest and the highest note that is still held are protected.
    std::array<juce::SynthesiserVoice*, maxCandidates> candidates {};
    int count = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        candidates[(size_t) count++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    std::sort (candidates.begin(), candidates.begin() + count,
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    if (top == low) // a single held note: only the lowest is protected
        top = nullptr;

    const auto first = candidates.begin();
    const auto last = candidates.begin() + count;
    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    for (auto it = first; it != last; ++it)
        if ((*it)->getCurrentlyPlayingNote() == midiNoteNumber)
            return *it;

    for (auto it = first; it != last; ++it)
        if (unprotected (*it) && (*it)->isPlayingButReleased())
            return *it;

    for (auto it = first; it != last; ++it)
        if (unprotected (*it) && ! (*it)->isKeyDown())
            return *it;

    for (auto it = first; it != last; ++it)
        if (unprotected (*it))
            return *it;

    return top != nullptr ? top : low;
}

//==============================================================================
void Synth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    const int note = midiNoteNumber & 127;

    if (monoMode != 0)
        monoNoteOff (note, velocity);
    else
        polyNoteOff (midiChannel, note, velocity, allowTailOff);
}

void Synth::monoNoteOff (int note, float velocity)
{
    const bool held = stackHolds (note);
    if (noteCount > 0 && ! held)
        return;

    if (held)
        removeFromStack (note);

    if (noteCount > 0)
    {
        if (note != monoNote)
            return;

        // Back to the last pressed key still held. With the note sequencer on, the key changes
        // without a slide, as a further key does.
        monoNote = noteStack[(size_t) (noteCount - 1)];

        if (auto* voice = synthVoice (0))
            moveMonoVoiceTo (*voice, monoNote);
        return;
    }

    // The last key is up. A legato arpeggio is ended by the block function instead.
    if (legatoMode != 0 && params->arpPower)
        return;

    if (auto* voice = voices[0])
        voice->stopNote (velocity, true);
}

void Synth::polyNoteOff (int midiChannel, int note, float velocity, bool allowTailOff)
{
    for (int i = 0; i < voices.size(); ++i)
    {
        auto* voice = voices.getUnchecked (i);

        if (voice->getCurrentlyPlayingNote() != note || ! matchesChannel (*voice, midiChannel))
            continue;

        auto sound = voice->getCurrentlyPlayingSound();
        if (sound == nullptr || ! (sound->appliesToNote (note) && sound->appliesToChannel (midiChannel)))
            continue;

        if (voice->isSustainPedalDown() || voice->isSostenutoPedalDown())
        {
            // The voice keeps sounding; it ends when the pedals let it go.
            if (i < (int) pedalHeld.size())
                pedalHeld[(size_t) i] = true;
            continue;
        }

        voice->stopNote (velocity, allowTailOff);
    }
}

void Synth::allNotesOff (int, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->stopNote (1.0f, allowTailOff);

    noteStack.fill (-1);
    noteCount = 0;
    arpNoteCount = 0;
    arpRestart = 0;
    previousArpNoteCount = 0;
    noteStepStart = 0;
    pedalHeld.fill (false);
}

void Synth::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    const bool pressed = controllerValue >= pedalDownValue;

    // The pedals hold notes for the polyphonic note-off only. In Mono and Legato the one voice
    // follows the keys alone: the framework's sostenuto release would end it under a held key,
    // and the next key would bring it back with no key-down left for the last key-up to end.
    // The sustain pedal still reaches the framework there, which keeps its record of the pedal
    // for the Poly notes after a mode change; on the mono voice it changes nothing (a mono
    // key-up ignores the pedal flags, and the pedal's release only stops voices whose key is up).
    const bool polyphonic = monoMode == 0;

    switch (controllerNumber)
    {
        case sustainPedal:   handleSustainPedal (midiChannel, pressed); break;
        case sostenutoPedal: if (polyphonic) handleSostenutoPedal (midiChannel, pressed); break;
        case softPedal:      handleSoftPedal (midiChannel, pressed); break;
        default: break;
    }

    const juce::ScopedLock sl (lock);

    if (polyphonic && (controllerNumber == sustainPedal || controllerNumber == sostenutoPedal))
        releasePedalHeldVoices();

    for (auto* voice : voices)
        voice->controllerMoved (controllerNumber, controllerValue);
}

void Synth::releasePedalHeldVoices()
{
    const int count = std::min (voices.size(), (int) pedalHeld.size());

    for (int i = 0; i < count; ++i)
    {
        if (! pedalHeld[(size_t) i])
            continue;

        auto* voice = voices.getUnchecked (i);

        if (! voice->isVoiceActive())
        {
            pedalHeld[(size_t) i] = false;
            continue;
        }

        if (voice->isSustainPedalDown() || voice->isSostenutoPedalDown())
            continue;

        pedalHeld[(size_t) i] = false;
        voice->stopNote (1.0f, true);
    }
}

void Synth::handleChannelPressure (int, int channelPressureValue)
{
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->channelPressureChanged (channelPressureValue);
}

//==============================================================================
bool Synth::stackHolds (int note) const noexcept
{
    return std::find (noteStack.begin(), noteStack.begin() + noteCount, note) != noteStack.begin() + noteCount;
}

void Synth::removeFromStack (int note) noexcept
{
    const auto end = noteStack.begin() + noteCount;
    const auto found = std::find (noteStack.begin(), end, note);
    if (found == end)
        return;

    std::move (found + 1, end, found);
    --noteCount;
    noteStack[(size_t) noteCount] = -1;
}

void Synth::moveMonoVoiceTo (SynthVoice& voice, int note)
{
    voice.currentNote = note;

    // The note sequencer sets the pitch from the key at once.
    if (params->noteSeqPower)
    {
        jumpTo (voice, note);
        return;
    }

    glideTo (voice, note);

    if (legatoMode == 0)
        retriggerEnvelopes (voice);
}

void Synth::glideTo (SynthVoice& voice, int note) const
{
    // Resetting first ends a slide in progress at its target; the new slide starts from there.
    const auto steps = (int) std::floor ((double) params->porta.get() * voice.getSampleRate());
    voice.glide.reset (steps);
    voice.glide.setTargetValue ((float) note);
}

void Synth::jumpTo (SynthVoice& voice, int note)
{
    voice.glide.setCurrentAndTargetValue ((float) note);
}

void Synth::retriggerEnvelopes (SynthVoice& voice)
{
    for (auto envelope : voiceEnvelopes)
        (voice.*envelope).startFade();
}
