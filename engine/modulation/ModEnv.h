#pragma once

// A voice's linear attack-decay-sustain-release generator, stepped once per sample. A sounding
// envelope that restarts first fades to 0 in about 2 ms, so a restart never clicks; the output
// curve bends the linear segments without changing the linear `level` itself.
class ModEnv
{
public:
    enum State
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4,
        fade = 5
    };

    // Times in seconds, sustain as a level 0..1.
    struct Segments
    {
        float attack = 0.0f;
        float decay = 0.0f;
        float sustain = 0.0f;
        float release = 0.0f;
    };

    // How a time control (0..10) becomes seconds before the time scale:
    // control x span / 10 + floor, so every time reaches 10 s and keeps a floor.
    struct TimeRule
    {
        float span;
        float floor;
    };

    // Which of the voice's envelopes is being set: they differ only in their attack floor.
    enum class Kind
    {
        amplitude,
        filter,
        modulation,
        hfo
    };

    struct KindRules
    {
        TimeRule attack;
        TimeRule decayAndRelease;
    };

    // Indexed by Kind: every time reaches 10 s; the attack floors are 5 ms (amplitude), 8 ms
    // (filter) and 10 ms (the others), every decay and release floor 10 ms.
    static constexpr KindRules kindRules[] {
        { { 9.995f, 0.005f }, { 9.99f, 0.01f } }, // amplitude
        { { 9.992f, 0.008f }, { 9.99f, 0.01f } }, // filter
        { { 9.99f,  0.01f  }, { 9.99f, 0.01f } }, // modulation
        { { 9.99f,  0.01f  }, { 9.99f, 0.01f } }, // hfo
    };

    int state = idle;
    Segments parameters { 0.1f, 0.1f, 1.0f, 0.1f };
    double sampleRate = 44100.0;
    float level = 0.0f;
    float sustainLevel = 1.0f;
    float attackRate = 1.0f / 4410.0f; // -1 marks a zero attack time
    float decayRate = 0.0f;            // -1 marks a zero decay time
    float releaseRate = 0.0f;
    float fadeRate = 0.0f;
    bool restarted = false; // set when a fade ends and the attack begins
    int target = 0;
    bool invert = false;
    bool subtle = false;
    float curve = 0.5f; // 0 square, 0.5 linear, 1 inverted square
    bool power = false;
    float depth = 1.0f;
    Segments pending; // computed by the voice every render call, taken over by applyParameters

    // The processor's prepare: the rate the envelope runs at.
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    void reset() noexcept
    {
        level = 0.0f;
        state = idle;
    }

    // One sample; an inverted envelope gives the negated output.
    float getEnv() noexcept;

    // One sample for the filter envelope; inverted means 1 minus the output.
    float getFilterEnv() noexcept;

    // One sample whose output nobody hears: the state moves on as getEnv would move it.
    void advance() noexcept { step(); }

    // `samples` such samples at once: the same state as stepping them one by one, without
    // the steps once the envelope holds its sustain or has ended.
    void advance (int samples) noexcept
    {
        for (; samples > 0 && state != idle; --samples)
        {
            if (state == sustain)
            {
                level = sustainLevel;
                return;
            }
            step();
        }
    }

    // Brings the envelope to 0 in max(0.002 x rate, 1) samples, then restarts the attack.
    void startFade() noexcept;

    // Restarts from 0, or fades first when the envelope is still sounding.
    void noteOn() noexcept;

    // Releases from the current level over the release time.
    void noteOff() noexcept;

    // Releases to 0 in 20 ms: a stop that must not tail off but must not click either.
    void quickRelease() noexcept;

    // Takes over `pending`, recomputes the rates and moves the state past zero-length segments.
    void applyParameters() noexcept;

    // Fills `pending` and `curve` from the voice's controls: times 0..10, sustain 0..1,
    // time scale 0.25..4, curve 0..100.
    void setControls (Kind kind, float attackControl, float decayControl, float sustainControl,
                      float releaseControl, float timeScale, float curvePercent) noexcept;

    // A modulation envelope's routing controls. The depth uses the subtle switch as it stood
    // before this call, so a change of the switch takes effect one render call later.
    void setModulationControls (float levelControl, bool subtleSwitch, int targetControl,
                                bool invertSwitch, bool powerSwitch) noexcept;

    // The retrigger flag of the amplitude envelope, read and cleared in one step.
    bool takeRestarted() noexcept
    {
        const bool wasRestarted = restarted;
        restarted = false;
        return wasRestarted;
    }

    bool isIdle() const noexcept { return state == idle; }

    // The factor the voice multiplies an envelope's output by: 1 at sensitivity 0, the velocity
    // itself at sensitivity 1.
    static float velocityFactor (float sensitivity, float velocity) noexcept
    {
        return 1.0f - sensitivity * (1.0f - velocity);
    }

    // The output curve applied to a linear value.
    static float shape (float value, float curve) noexcept;

    // Samples a fade lasts at a given rate.
    static float fadeLength (double rate) noexcept;

private:
    float step() noexcept;
    void leaveZeroLengthSegments() noexcept;
};

// The per-sample steps are inline: a voice runs six envelopes every sample.
inline float ModEnv::step() noexcept
{
    switch (state)
    {
        case idle:
            return 0.0f;

        case attack:
            level += attackRate;
            if (level >= 1.0f)
            {
                level = 1.0f;
                state = decayRate > 0.0f ? decay : sustain;
                return 1.0f;
            }
            return level;

        case decay:
            level -= decayRate;
            if (sustainLevel >= level)
            {
                level = sustainLevel;
                state = sustain;
            }
            return level;

        case sustain:
            // A changed sustain level takes effect at once.
            level = sustainLevel;
            return level;

        case release:
            level -= releaseRate;
            if (level <= 0.0f)
            {
                level = 0.0f;
                state = idle;
                return 0.0f;
            }
            return level;

        case fade:
            restarted = false;
            level -= fadeRate;
            if (level < 0.0f)
            {
                level = 0.0f;
                restarted = true;
                state = attack;
                // A zero attack time would otherwise step the level by -1 per sample until the
                // next parameter update; skip the segment as a note start does.
                if (attackRate <= 0.0f)
                    state = decayRate > 0.0f ? decay : sustain;
                return 0.0f;
            }
            return level;

        default:
            return level;
    }
}

inline float ModEnv::shape (float value, float curveAmount) noexcept
{
    const float c = 2.0f * curveAmount;
    if (c >= 1.0f)
    {
        const float k = c - 1.0f;
        const float inverse = 1.0f - value;
        return (1.0f - k) * value + k * (1.0f - inverse * inverse);
    }
    return c * value + (1.0f - c) * (value * value);
}

inline float ModEnv::getEnv() noexcept
{
    const float out = shape (step(), curve);
    return invert ? -out : out;
}

inline float ModEnv::getFilterEnv() noexcept
{
    const float out = shape (step(), curve);
    return invert ? 1.0f - out : out;
}
