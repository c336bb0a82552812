/*
 * Checks ModEnv, an envelope that steps a level through attack, decay, sustain and release, with a
 * fade state that ramps a sounding level down before a restart. The cases cover segment lengths
 * against the controls, time scale and sample rate; the output curve, inversion and velocity
 * factor; restart fades, quick release and idle detection; how applyParameters corrects states
 * with zero-length segments; and advancing many samples at once. Most cases build an envelope as
 * the voice does: prepare, reset, setControls to fill the pending times, then applyParameters to
 * turn them into rates. Others write the public fields directly to reach a state without running
 * up to it.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/modulation/ModEnv.h"

namespace
{
    // An envelope prepared at a rate with its controls applied, as the voice leaves it before
    // a note starts.
    ModEnv makeEnvelope (double rate, ModEnv::Kind kind, float attack, float decay, float sustain,
                         float release, float timeScale, float curvePercent = 50.0f)
    {
        ModEnv env;
        env.prepare (rate);
        env.reset();
        // setControls fills pending, in seconds, and the curve; applyParameters then derives the
        // per-sample rates from pending, so both calls are needed before a note.
        env.setControls (kind, attack, decay, sustain, release, timeScale, curvePercent);
        env.applyParameters();
        return env;
    }

    // Steps until the state changes, returning how many samples it stayed; stops at a limit.
    int samplesInState (ModEnv& env, int limit = 10'000'000)
    {
        // The count includes the call on which the state changes, so an attack that rises 0.3 per
        // call reports 4. The limit returns for states that never end by themselves, such as
        // sustain.
        const int start = env.state;
        int count = 0;
        while (env.state == start && count < limit)
        {
            env.getEnv();
            ++count;
        }
        return count;
    }

    // The voice's note start: noteOn, then the pending parameters.
    void startNote (ModEnv& env)
    {
        env.noteOn();
        // Applying after noteOn lets applyParameters move the new note past any segment the
        // pending times make zero-length, as the parameter rows further down show for attack and
        // decay.
        env.applyParameters();
    }
}

TEST (ModEnvTiming, SegmentLengthsFollowControlsTimeScaleAndRate)
{
    struct Row
    {
        ModEnv::Kind kind;
        float attack, decay, sustain, release, timeScale;
        double rate;
        double attackSamples, decaySamples, releaseSamples;
    };

    // Times: control x span / 10 + floor, times the time scale.
    const std::vector<Row> rows {
        // floors: amplitude attack 5 ms, filter 8 ms, others 10 ms; decay and release 10 ms
        { ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 48000.0, 240.0, 480.0, 480.0 },
        { ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.5f, 0.0f, 0.25f, 48000.0, 60.0, 120.0, 120.0 },
        { ModEnv::Kind::filter, 0.0f, 0.0f, 0.3f, 0.0f, 1.0f, 44100.0, 352.8, 441.0, 441.0 },
        { ModEnv::Kind::modulation, 0.0f, 0.0f, 0.3f, 0.0f, 4.0f, 44100.0, 1764.0, 1764.0, 1764.0 },
        { ModEnv::Kind::hfo, 0.0f, 0.0f, 0.7f, 0.0f, 1.0f, 96000.0, 960.0, 960.0, 960.0 },
        // one second controls: 1 x 9.99 / 10 + 0.01 = 1.009 s (amplitude attack 1.0045 s)
        { ModEnv::Kind::amplitude, 1.0f, 1.0f, 0.25f, 1.0f, 1.0f, 48000.0, 48216.0, 48432.0, 48432.0 },
        { ModEnv::Kind::modulation, 1.0f, 1.0f, 0.1f, 1.0f, 2.0f, 48000.0, 96864.0, 96864.0, 96864.0 },
        // the maximum control reaches 10 s
        { ModEnv::Kind::filter, 10.0f, 10.0f, 0.5f, 10.0f, 1.0f, 44100.0, 441000.0, 441000.0, 441000.0 },
    };

    // Worked rows: the amplitude attack floor of 5 ms at 48 kHz is 240 samples, and scale 0.25
    // cuts it to 60; the modulation floor of 10 ms times scale 4 at 44.1 kHz is 1764; the maximum,
    // 10 x 9.99 / 10 + 0.01, gives 10 s, 441000 samples at 44.1 kHz.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "kind " << (int) row.kind << " attack " << row.attack
                                           << " scale " << row.timeScale << " rate " << row.rate);
        auto env = makeEnvelope (row.rate, row.kind, row.attack, row.decay, row.sustain, row.release,
                                 row.timeScale);
        startNote (env);
        // Every row has a nonzero attack time, so the note starts in attack rather than skipping
        // ahead.
        ASSERT_EQ (env.state, ModEnv::attack);

        // Single-precision steps drift by up to about 0.1 % over 10 s: allow 0.2 % and a sample.
        auto tolerance = [] (double samples) { return std::max (1.5, samples * 0.002); };

        // The tolerance is 1.5 samples for short segments and 0.2 % for long ones, which is 882
        // samples for the 441000-sample rows.
        EXPECT_NEAR (samplesInState (env), row.attackSamples, tolerance (row.attackSamples));
        ASSERT_EQ (env.state, ModEnv::decay);
        EXPECT_NEAR (samplesInState (env), row.decaySamples, tolerance (row.decaySamples));
        ASSERT_EQ (env.state, ModEnv::sustain);
        // The default curve of 50 % leaves the output linear and invert is off, so the held output
        // equals the sustain control.
        EXPECT_FLOAT_EQ (env.getEnv(), row.sustain);

        // noteOff from sustain enters release, and the counted release must end in idle rather
        // than at some small nonzero level.
        env.noteOff();
        ASSERT_EQ (env.state, ModEnv::release);
        EXPECT_NEAR (samplesInState (env), row.releaseSamples, tolerance (row.releaseSamples));
        EXPECT_TRUE (env.isIdle());
    }
}

TEST (ModEnvTiming, AttackStepsClampAtOneAndDecayBeginsOnTheSameCall)
{
    // A default envelope with its fields written directly, so the rates are per-call steps picked
    // for easy arithmetic rather than derived from times.
    ModEnv env;
    env.state = ModEnv::attack;
    env.attackRate = 0.3f;
    env.decayRate = 0.01f;
    env.sustainLevel = 0.5f;

    // The level is stepped before it is returned, so the first call already gives 0.3.
    EXPECT_NEAR (env.getEnv(), 0.3f, 1e-6f);
    EXPECT_NEAR (env.getEnv(), 0.6f, 1e-6f);
    EXPECT_NEAR (env.getEnv(), 0.9f, 1e-6f);
    // The fourth step would reach 1.2; it clamps to 1 and switches to decay within the same call,
    // so the next call already returns 1 - 0.01.
    EXPECT_EQ (env.getEnv(), 1.0f);
    EXPECT_EQ (env.state, ModEnv::decay);
    EXPECT_NEAR (env.getEnv(), 0.99f, 1e-6f);
}

TEST (ModEnvTiming, FullSustainSkipsTheDecay)
{
    auto env = makeEnvelope (48000.0, ModEnv::Kind::modulation, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f);
    // A sustain of 1 leaves nothing to decay, so the decay rate is 0 even though the decay control
    // is 1.
    EXPECT_EQ (env.decayRate, 0.0f);
    startNote (env);
    // One count is enough: the attack leads straight to sustain with no decay between.
    samplesInState (env);
    EXPECT_EQ (env.state, ModEnv::sustain);

    // An envelope already in decay moves to sustain at the next parameter update.
    env.state = ModEnv::decay;
    // applyParameters checks the current state against the new rates, not only the segments of the
    // next note.
    env.applyParameters();
    EXPECT_EQ (env.state, ModEnv::sustain);
}

TEST (ModEnvTiming, SustainFollowsAChangedLevelAtOnce)
{
    auto env = makeEnvelope (48000.0, ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.6f, 0.0f, 0.25f);
    startNote (env);
    // The first count leaves the attack and the second the decay; both are floors scaled by 0.25,
    // 60 and 120 samples.
    samplesInState (env);
    samplesInState (env);
    ASSERT_EQ (env.state, ModEnv::sustain);

    env.setControls (ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.2f, 0.0f, 0.25f, 50.0f);
    env.applyParameters();
    // The held output moves to the new level on the very next call, without a ramp.
    EXPECT_FLOAT_EQ (env.getEnv(), 0.2f);
}

TEST (ModEnvTiming, ReleaseLastsTheReleaseTimeFromAnyLevel)
{
    // Levels 1, 0.5 and 0.1 all release in the same time, so the release duration, not its slope,
    // is what stays fixed.
    for (float startLevel : { 1.0f, 0.5f, 0.1f })
    {
        auto env = makeEnvelope (48000.0, ModEnv::Kind::modulation, 0.0f, 0.0f, startLevel, 0.5f, 1.0f);
        startNote (env);
        // Zero attack and decay controls give the floor lengths; at level 1 the decay is skipped
        // entirely.
        while (env.state != ModEnv::sustain)
            env.getEnv();

        // The expected 0.5095 s is 24456 samples at 48 kHz; the 30-sample margin is about 0.12 %.
        env.noteOff();
        // (0.5 x 9.99 / 10 + 0.01) s = 0.5095 s
        EXPECT_NEAR (samplesInState (env), 0.5095 * 48000.0, 30.0) << startLevel;
    }
}

TEST (ModEnvCurve, BendsTheOutputButNotTheLevel)
{
    struct Row { float curve, value, expected; };
    // At value 0.5, curve 0 gives 0.25 and curve 1 gives 0.75, and the quarter curves land halfway
    // between those and 0.5. Values 0 and 1 map to themselves in every row, so a segment's ends
    // stay put.
    const std::vector<Row> rows {
        { 0.5f, 0.0f, 0.0f }, { 0.5f, 0.3f, 0.3f }, { 0.5f, 1.0f, 1.0f },
        { 0.0f, 0.5f, 0.25f }, { 1.0f, 0.5f, 0.75f },
        { 0.25f, 0.5f, 0.375f }, { 0.75f, 0.5f, 0.625f },
        { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (ModEnv::shape (row.value, row.curve), row.expected, 1e-6f)
            << "curve " << row.curve << " value " << row.value;

    // The curve control is a percentage; the level itself stays linear.
    auto env = makeEnvelope (48000.0, ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f);
    // The percentage is divided down to a fraction: 0 % gives 0 here, and 100 % gives 1 in the
    // floors case.
    EXPECT_EQ (env.curve, 0.0f);
    startNote (env);
    while (env.state != ModEnv::sustain)
        env.getEnv();
    // Curve 0 turns the sustain level 0.5 into an output of 0.25, matching the shape row for curve
    // 0.
    EXPECT_NEAR (env.getEnv(), 0.25f, 1e-6f);
    // Only the returned value is bent; level, which the segments step, stays 0.5.
    EXPECT_EQ (env.level, 0.5f);
}

TEST (ModEnvCurve, InversionNegatesOrComplements)
{
    ModEnv env;
    env.invert = true;
    // On a default, idle envelope the inverted filter output is 1, the complement of a zero level.
    EXPECT_EQ (env.getFilterEnv(), 1.0f); // idle filter envelope: 1

    env.state = ModEnv::sustain;
    env.sustainLevel = 0.25f;
    // Inverted, getEnv negates the sustain level while getFilterEnv gives 1 - 0.25; with invert
    // off both return the level unchanged.
    EXPECT_FLOAT_EQ (env.getEnv(), -0.25f);
    EXPECT_FLOAT_EQ (env.getFilterEnv(), 0.75f);
    env.invert = false;
    EXPECT_FLOAT_EQ (env.getEnv(), 0.25f);
    EXPECT_FLOAT_EQ (env.getFilterEnv(), 0.25f);
}

TEST (ModEnvVelocity, FactorBlendsBetweenOneAndTheVelocity)
{
    struct Row { float sensitivity, velocity, expected; };
    // The rows fit 1 - sensitivity + sensitivity x velocity: sensitivity 0.5 at velocity 0.2 gives
    // 0.5 + 0.1 = 0.6, and 0.3 at 0.5 gives 0.7 + 0.15 = 0.85. Sensitivity 0 gives 1 for both
    // velocities listed.
    const std::vector<Row> rows {
        { 0.0f, 0.2f, 1.0f }, { 0.0f, 1.0f, 1.0f },
        { 1.0f, 0.2f, 0.2f }, { 1.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f },
        { 0.5f, 0.2f, 0.6f }, { 0.3f, 0.5f, 0.85f },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (ModEnv::velocityFactor (row.sensitivity, row.velocity), row.expected, 1e-6f)
            << row.sensitivity << " " << row.velocity;
}

TEST (ModEnvRestart, FadeLengthIsTwoMillisecondsAndAtLeastOneSample)
{
    struct Row { double rate; float samples; };
    // Two milliseconds is 96 samples at 48 kHz and 88.2 at 44.1 kHz; at 400 Hz it would be 0.8 and
    // at 1 Hz 0.002, both raised to the one-sample minimum.
    const std::vector<Row> rows {
        { 48000.0, 96.0f }, { 44100.0, 88.2f }, { 192000.0, 384.0f }, { 400.0, 1.0f }, { 1.0, 1.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_NEAR (ModEnv::fadeLength (row.rate), row.samples, 1e-3f) << row.rate;

        // From level 0.5 the fade takes ceil(n) calls (one more when it lands exactly on 0).
        ModEnv env;
        env.prepare (row.rate);
        env.state = ModEnv::sustain;
        // Both level and sustainLevel are set so the fade starts from a sounding level of 0.5.
        env.sustainLevel = env.level = 0.5f;
        env.startFade();
        // samplesInState starts from fade, the state startFade leaves, and counts up to the call
        // that enters attack.
        const int calls = samplesInState (env);
        EXPECT_GE (calls, (int) std::ceil (row.samples)) << row.rate;
        EXPECT_LE (calls, (int) std::ceil (row.samples) + 1) << row.rate;
        EXPECT_EQ (env.state, ModEnv::attack);
        // Entering attack after a fade raises restarted; a restart straight from level 0 leaves it
        // false, as the following cases show.
        EXPECT_TRUE (env.restarted);
    }
}

TEST (ModEnvRestart, ARestartNeverJumps)
{
    for (float sustain : { 1.0f, 0.7f, 0.0f })
    {
        SCOPED_TRACE (sustain);
        // The amplitude attack is 60 samples and the decay (0.1 x 9.99 / 10 + 0.01) s x 0.25,
        // about 1319 samples, so after 2000 calls the envelope holds its sustain level.
        auto env = makeEnvelope (48000.0, ModEnv::Kind::amplitude, 0.0f, 0.1f, sustain, 0.5f, 0.25f);
        startNote (env);
        for (int i = 0; i < 2000; ++i)
            env.getEnv();

        const float before = env.level;
        startNote (env); // a new note on the sounding envelope
        // At sustain 0 the level is 0, so noteOn restarts at once without a fade and the state is
        // not checked.
        if (before > 0.0f)
            ASSERT_EQ (env.state, ModEnv::fade);

        // Every step is at most one fade step or one attack step, and the attack starts from 0.
        const float largestStep = std::max ({ env.fadeRate, env.attackRate, 1.0f / 96.0f }) + 1e-6f;
        float previous = before;
        bool sawRestart = false;
        for (int i = 0; i < 400; ++i)
        {
            const float value = env.getEnv();
            EXPECT_LE (std::abs (value - previous), largestStep) << "sample " << i;
            if (env.restarted && ! sawRestart)
            {
                sawRestart = true;
                // The call that first shows restarted returns 0: the attack starts from zero, not
                // from wherever the fade stopped.
                EXPECT_EQ (value, 0.0f);
                // Leaves room for the 96-call fade plus the extra call an exact zero takes.
                EXPECT_LE (i, 97);
            }
            previous = value;
        }
        // An envelope that was already silent restarts without the flag, so only sounding ones
        // must show it.
        EXPECT_TRUE (sawRestart || before <= 0.0f);
    }
}

TEST (ModEnvRestart, NoteOnFadesOnlyASoundingEnvelope)
{
    // Idle: restarts at once from 0, no fade, no restart flag.
    auto env = makeEnvelope (48000.0, ModEnv::Kind::amplitude, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f);
    // From idle, noteOn goes straight to attack at level 0 with nothing to fade.
    startNote (env);
    EXPECT_EQ (env.state, ModEnv::attack);
    EXPECT_EQ (env.level, 0.0f);

    // Not idle but at level 0: also restarts at once.
    env.state = ModEnv::sustain;
    // The level decides, not the state: a held sustain at level 0 also restarts without fading.
    env.level = 0.0f;
    env.noteOn();
    EXPECT_EQ (env.state, ModEnv::attack);

    // Zero-length segments are skipped at the start.
    env.attackRate = -1.0f;
    // A rate of -1 is how a zero-length attack is stored (see the zero-attack case); noteOn then
    // starts in decay, and with both at -1 in sustain. noteOn is called alone here, so the rates
    // written by hand are not replaced.
    env.noteOn();
    EXPECT_EQ (env.state, ModEnv::decay);
    env.decayRate = -1.0f;
    env.noteOn();
    EXPECT_EQ (env.state, ModEnv::sustain);
}

TEST (ModEnvRestart, FadeFromLevelZeroTakesOneSampleAndExactZeroWaitsOneMore)
{
    ModEnv env;
    env.prepare (48000.0);
    env.state = ModEnv::sustain;
    env.level = 0.0f;
    env.startFade();
    // At level 0 the rate is still one step of 1/96, and the first call ends the fade.
    EXPECT_FLOAT_EQ (env.fadeRate, 1.0f / 96.0f);
    EXPECT_EQ (env.getEnv(), 0.0f);
    EXPECT_EQ (env.state, ModEnv::attack);

    // The level steps down by the fade rate on each call, so 0.25 - 0.25 lands exactly on 0.
    env.state = ModEnv::fade;
    env.level = 0.25f;
    env.fadeRate = 0.25f;
    EXPECT_EQ (env.getEnv(), 0.0f);
    EXPECT_EQ (env.state, ModEnv::fade); // exactly 0 is not below 0
    EXPECT_FALSE (env.restarted);
    // The second call goes below 0, which ends the fade, returns 0 and enters attack with
    // restarted set.
    EXPECT_EQ (env.getEnv(), 0.0f);
    EXPECT_EQ (env.state, ModEnv::attack);
    // takeRestarted returns the flag and clears it, so each restart is reported once.
    EXPECT_TRUE (env.takeRestarted());
    EXPECT_FALSE (env.restarted);
}

TEST (ModEnvRestart, FadeIntoAZeroAttackSkipsIt)
{
    auto env = makeEnvelope (48000.0, ModEnv::Kind::modulation, 0.0f, 0.0f, 0.4f, 0.0f, 1.0f);
    // pending.attack is in seconds; 0 has no length, and applyParameters marks that with a rate of
    // -1.
    env.pending.attack = 0.0f; // below the controls' floor, as a voice that never rendered
    env.applyParameters();
    ASSERT_EQ (env.attackRate, -1.0f);

    env.state = ModEnv::sustain;
    env.level = 0.4f;
    // A fade ending into a zero-length attack must not jump to 1: every output stays within 0 and
    // 1, and after 300 calls the envelope holds the sustain level 0.4.
    env.startFade();
    for (int i = 0; i < 300; ++i)
    {
        const float value = env.getEnv();
        ASSERT_GE (value, 0.0f);
        ASSERT_LE (value, 1.0f);
    }
    EXPECT_EQ (env.state, ModEnv::sustain);
    EXPECT_FLOAT_EQ (env.level, 0.4f);
}

TEST (ModEnvStop, QuickReleaseTakesTwentyMilliseconds)
{
    struct Row { double rate; float level; int samples; };
    // Twenty milliseconds is 882 samples at 44.1 kHz, 960 at 48 kHz and 1920 at 96 kHz; level 0.3
    // takes as long as level 1.
    const std::vector<Row> rows {
        { 44100.0, 1.0f, 882 }, { 48000.0, 1.0f, 960 }, { 48000.0, 0.3f, 960 }, { 96000.0, 0.8f, 1920 },
    };
    for (const auto& row : rows)
    {
        ModEnv env;
        env.prepare (row.rate);
        env.state = ModEnv::sustain;
        env.level = env.sustainLevel = row.level;
        // quickRelease enters release directly, without noteOff, and the counted release must end
        // idle.
        env.quickRelease();
        ASSERT_EQ (env.state, ModEnv::release);
        EXPECT_NEAR (samplesInState (env), row.samples, 1) << row.rate << " " << row.level;
        EXPECT_TRUE (env.isIdle());
    }

    // An idle envelope stays idle.
    ModEnv idle;
    // On an idle envelope quickRelease starts no release from level 0.
    idle.quickRelease();
    EXPECT_TRUE (idle.isIdle());
    EXPECT_EQ (idle.level, 0.0f);
}

TEST (ModEnvStop, IdleDetection)
{
    ModEnv env;
    EXPECT_TRUE (env.isIdle());
    // The default state is idle, and an idle envelope outputs 0.
    EXPECT_EQ (env.getEnv(), 0.0f);

    // noteOff leaves an idle envelope alone.
    env.noteOff();
    EXPECT_TRUE (env.isIdle());

    // A zero release time stops at once.
    env.state = ModEnv::sustain;
    env.level = 0.5f;
    // parameters holds the applied times, not the pending ones, and noteOff reads the release from
    // there; 0 means no release segment at all.
    env.parameters.release = 0.0f;
    env.noteOff();
    EXPECT_TRUE (env.isIdle());
    EXPECT_EQ (env.level, 0.0f);

    // Not idle at level 0 (sustain 0): release with rate 0, idle on the next call.
    env.state = ModEnv::sustain;
    // With level 0 there is nothing to ramp, so the release rate is 0 and the next call finds the
    // release finished.
    env.level = 0.0f;
    env.parameters.release = 0.5f;
    env.noteOff();
    EXPECT_EQ (env.state, ModEnv::release);
    EXPECT_EQ (env.releaseRate, 0.0f);
    EXPECT_EQ (env.getEnv(), 0.0f);
    EXPECT_TRUE (env.isIdle());

    // reset silences from any state.
    env.state = ModEnv::decay;
    env.level = 0.9f;
    // reset clears the level as well as the state.
    env.reset();
    EXPECT_TRUE (env.isIdle());
    EXPECT_EQ (env.level, 0.0f);
}

TEST (ModEnvParameters, ApplyCorrectsStatesWithZeroLengthSegments)
{
    struct Row { int stateBefore; float attack, decay; float releaseRate; int stateAfter; };
    // Without prepare the rate is 44100, so an attack of 0.1 s gives a rate of 1/4410 and zero
    // gives -1. Release is corrected only when its rate is 0, and fade stays as it is even with
    // zero attack and decay.
    const std::vector<Row> rows {
        { ModEnv::release, 0.1f, 0.1f, 0.0f, ModEnv::idle },
        { ModEnv::release, 0.1f, 0.1f, 0.001f, ModEnv::release },
        { ModEnv::decay, 0.1f, 0.0f, 0.0f, ModEnv::sustain },
        { ModEnv::decay, 0.1f, 0.1f, 0.0f, ModEnv::decay },
        { ModEnv::attack, 0.0f, 0.1f, 0.0f, ModEnv::decay },
        { ModEnv::attack, 0.0f, 0.0f, 0.0f, ModEnv::sustain },
        { ModEnv::attack, 0.1f, 0.0f, 0.0f, ModEnv::attack },
        { ModEnv::fade, 0.0f, 0.0f, 0.0f, ModEnv::fade },
    };
    for (const auto& row : rows)
    {
        ModEnv env;
        env.state = row.stateBefore;
        env.level = 0.5f;
        env.releaseRate = row.releaseRate;
        // pending lists attack, decay, sustain and release, in that order.
        env.pending = { row.attack, row.decay, 0.5f, 0.2f };
        env.applyParameters();
        EXPECT_EQ (env.state, row.stateAfter) << "from " << row.stateBefore;
        EXPECT_EQ (env.sustainLevel, 0.5f);
        EXPECT_EQ (env.attackRate, row.attack > 0.0f ? (float) (1.0 / (row.attack * 44100.0)) : -1.0f);
    }
}

TEST (ModEnvParameters, ModulationDepthUsesTheSubtleSwitchOfTheLastCall)
{
    ModEnv env;
    // The arguments are depth, subtle, target, invert and power, as the checks below read them
    // back. Subtle scales the depth by 0.1, but the depth uses the switch as stored by the
    // previous call, so a change shows one call late in either direction.
    env.setModulationControls (0.5f, true, 8, true, true);
    EXPECT_FLOAT_EQ (env.depth, 0.5f); // the switch counts from the next call on
    EXPECT_TRUE (env.subtle);
    EXPECT_EQ (env.target, 8);
    EXPECT_TRUE (env.invert);
    EXPECT_TRUE (env.power);

    env.setModulationControls (0.5f, true, 8, true, true);
    EXPECT_FLOAT_EQ (env.depth, 0.05f);

    env.setModulationControls (0.5f, false, 8, false, false);
    EXPECT_FLOAT_EQ (env.depth, 0.05f);
    env.setModulationControls (0.5f, false, 8, false, false);
    EXPECT_FLOAT_EQ (env.depth, 0.5f);
}

TEST (ModEnvParameters, ControlMinimumsGiveTheFloors)
{
    ModEnv env;
    env.setControls (ModEnv::Kind::amplitude, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 50.0f);
    // Floors in seconds times the time scale: amplitude attack 5 ms x 0.25 = 1.25 ms, decay and
    // release 10 ms x 0.25 = 2.5 ms.
    EXPECT_FLOAT_EQ (env.pending.attack, 0.00125f); // 1.25 ms
    EXPECT_FLOAT_EQ (env.pending.decay, 0.0025f);
    EXPECT_FLOAT_EQ (env.pending.release, 0.0025f);
    env.setControls (ModEnv::Kind::filter, 0.0f, 10.0f, 1.0f, 10.0f, 4.0f, 100.0f);
    // The filter attack floor gives 8 ms x 4 = 32 ms, and the maximum decay control 10 s x 4 = 40
    // s.
    EXPECT_FLOAT_EQ (env.pending.attack, 0.032f);
    EXPECT_FLOAT_EQ (env.pending.decay, 40.0f);
    EXPECT_FLOAT_EQ (env.pending.sustain, 1.0f);
    EXPECT_EQ (env.curve, 1.0f);
}

TEST (ModEnvBounds, ExtremeParametersGiveFiniteBoundedOutput)
{
    // Zero makes segments zero-length, 1e-9 s is far below one sample at every rate listed, and
    // the huge and infinite times give vanishing rates.
    const float times[] { 0.0f, 1e-9f, 1e-3f, 1e6f, 1e30f, INFINITY };
    const float sustains[] { 0.0f, 0.5f, 1.0f };
    const float curves[] { 0.0f, 0.5f, 1.0f };
    const double rates[] { 1.0, 44100.0, 768000.0 };

    for (double rate : rates)
        for (float time : times)
            for (float sustain : sustains)
                for (float curve : curves)
                    for (bool inverted : { false, true })
                    {
                        ModEnv env;
                        env.prepare (rate);
                        env.invert = inverted;
                        // curve is written as the fraction directly, bypassing setControls.
                        env.curve = curve;
                        env.pending = { time, time, sustain, time };
                        env.applyParameters();

                        // After every call the output must be finite and within ±1 (inversion
                        // makes it negative), and the level within 0 and 1.
                        auto run = [&] (int samples)
                        {
                            for (int i = 0; i < samples; ++i)
                            {
                                const float value = env.getEnv();
                                ASSERT_TRUE (std::isfinite (value));
                                ASSERT_LE (std::abs (value), 1.0f);
                                ASSERT_GE (env.level, 0.0f);
                                ASSERT_LE (env.level, 1.0f);
                            }
                        };

                        // The sequence drives every way in: a fresh start, a restart while
                        // sounding, a forced fade, a release and a quick release.
                        startNote (env);
                        run (500);
                        startNote (env); // restart while sounding
                        run (500);
                        env.startFade();
                        run (50);
                        env.noteOff();
                        run (500);
                        env.quickRelease();
                        run (500);
                    }
}

// Stepping an unheard envelope by many samples at once leaves it exactly where as many single
// steps would: through every segment, a restart's fade, a note-off, and a sustain level that
// changed while it held.
TEST (ModEnvAdvance, ManySamplesAtOnceEqualSingleSteps)
{
    struct Case
    {
        const char* name;
        float attack, decay, sustain, release;
        int stepsBeforeRelease;   // -1: never released
        bool restart;             // a note-on while sounding, which fades first
        float laterSustain;       // sustain level set after the start (negative: unchanged)
    };
    const Case cases[] {
        { "attack into decay into sustain", 0.01f, 0.02f, 0.6f, 0.05f, -1, false, -1.0f },
        { "released in the decay", 0.005f, 0.3f, 0.2f, 0.01f, 900, false, -1.0f },
        { "released from sustain to idle", 0.0f, 0.0f, 0.5f, 0.01f, 600, false, -1.0f },
        { "restart fades, then attacks", 0.02f, 0.02f, 0.7f, 0.05f, -1, true, -1.0f },
        { "sustain level changed while holding", 0.0f, 0.01f, 0.4f, 0.02f, -1, false, 0.9f },
    };
    for (const auto& c : cases)
        for (const int chunk : { 1, 3, 37, 256, 4096 })
        {
            SCOPED_TRACE (std::string (c.name) + ", chunk " + std::to_string (chunk));
            ModEnv single = makeEnvelope (48000.0, ModEnv::Kind::modulation, c.attack, c.decay, c.sustain, c.release, 1.0f);
            startNote (single);
            // The copy is taken after the start, so both envelopes begin from identical state.
            ModEnv bulk = single;
            for (int done = 0; done < 6000; done += chunk)
            {
                // Events land at the first chunk that reaches their sample.
                auto reaches = [done, chunk] (int sample) { return sample >= done && sample < done + chunk; };
                if (c.restart && reaches (1200))
                    for (auto* env : { &single, &bulk })
                        env->noteOn();
                if (reaches (c.stepsBeforeRelease))
                    for (auto* env : { &single, &bulk })
                        env->noteOff();
                if (c.laterSustain >= 0.0f && reaches (2400))
                    for (auto* env : { &single, &bulk })
                    {
                        env->setControls (ModEnv::Kind::modulation, c.attack, c.decay, c.laterSustain, c.release, 1.0f, 50.0f);
                        env->applyParameters();
                    }
                // State, level and restarted must match exactly, so advance with a count has to
                // reproduce each single step's float arithmetic, not approximate it.
                for (int i = 0; i < chunk; ++i)
                    single.advance();
                bulk.advance (chunk);
                ASSERT_EQ (bulk.state, single.state) << "after " << done + chunk;
                ASSERT_EQ (bulk.level, single.level) << "after " << done + chunk;
                ASSERT_EQ (bulk.restarted, single.restarted) << "after " << done + chunk;
            }
        }
}
