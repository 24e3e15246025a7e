// Faders and the level conversions.
#include "engine/audio/eAudioFader.h"
#include "engine/audio/eVol_dB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Makes a fader at rest by writing the fields directly, because Set would already take a first
// step.
eAudioFader At(float dB)
{
    eAudioFader f;
    f.m_fCurrent = f.m_fTarget = dB;
    return f;
}

TEST(AudioFader, StepsTowardTheLevelWithTheFirstStepAtOnce)
{
    struct Row
    {
        float from;
        float level;
        int ticks;
        bool slew;
        float firstStep;
        float target;
        int updatesToEnd; // one-tick updates until Update reports the end
    };
    // The change is split into ticks + 1 steps, the first taken inside Set: from -96 to 0 dB over
    // 99 ticks is 96 / 100 = 0.96 a step, leaving 99 updates. With slew, 96 dB at 0.15 a step is
    // 640 steps, leaving 639.
    const Row rows[] = {
        {0.0f, 0.5f, 0, false, -3.0103f, -3.0103f, 1},
        {-96.0f, 1.0f, 99, false, 0.96f, 0.0f, 99},
        {0.0f, 0.0f, 0, true, -0.15f, -96.0f, 639},
        {0.0f, 2.0f, 10, false, 0.0f, 0.0f, 0},    // above 1 is 1 (0 dB)
        {0.0f, -1.0f, 0, false, -96.0f, -96.0f, 1}, // below 0 is 0 (-96 dB)
        {0.0f, 0.0f, -1, false, -96.0f, -96.0f, 1}, // a negative time is no fade
        {0.0f, 0.0f, -50, false, -96.0f, -96.0f, 1},
    };
    for (const Row& r : rows)
    {
        eAudioFader f = At(r.from);
        f.Set(r.level, r.ticks, r.slew);
        EXPECT_NEAR(f.m_fStep, r.firstStep, 1e-4f) << r.ticks;
        EXPECT_NEAR(f.m_fCurrent, r.from + r.firstStep, 1e-4f) << r.ticks;
        EXPECT_NEAR(f.m_fTarget, r.target, 1e-4f) << r.ticks;
        EXPECT_TRUE(std::isfinite(f.m_fCurrent));
        // A fade of no ticks is already on its target here but still counts as fading, so that the
        // next Update can report the end.
        EXPECT_EQ(f.m_bFading, r.firstStep != 0.0f) << r.ticks;
        int updates = 0;
        // The cap turns a fader that never arrives into a failed check instead of a hang.
        while (f.m_bFading && updates < 10000)
        {
            ++updates;
            const bool ended = f.Update(1);
            EXPECT_EQ(ended, !f.m_bFading);
        }
        // Summed float steps may arrive one update early or late.
        EXPECT_NEAR(updates, r.updatesToEnd, 1) << r.ticks;
        EXPECT_EQ(f.m_fCurrent, f.m_fTarget) << "a fade ends exactly on its target";
        EXPECT_FALSE(f.Update(1)) << "a finished fader reports nothing more";
    }
}

TEST(AudioFader, AnUpdateThatPassesTheTargetEndsOnIt)
{
    eAudioFader f = At(-96.0f);
    f.Set(1.0f, 99, false);
    // Set leaves -95.04 dB and 50 steps of 0.96 bring it to -47.04, so the fade is still running.
    EXPECT_FALSE(f.Update(50));
    EXPECT_TRUE(f.Update(1000));
    EXPECT_EQ(f.m_fCurrent, 0.0f);
    EXPECT_FLOAT_EQ(f.GetLinear(), 1.0f);
}

TEST(AudioFader, LevelsConvertBetweenLinearAndDecibels)
{
    struct Row
    {
        float linear;
        float dB;
        float back;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 1.0f},
        {0.5f, -3.0103f, 0.5f},
        {0.0f, -96.0f, 2.5119e-10f}, // -96 dB is just above the floor
        {2.5e-10f, -96.0f, 2.5119e-10f},
        {1e-9f, -90.0f, 1e-9f},
    };
    for (const Row& r : rows)
    {
        EXPECT_NEAR(eVol_dB::FromLinear(r.linear), r.dB, 1e-4f) << r.linear;
        // The tolerance scales with the value, since a fixed one would accept anything near
        // 2.5e-10.
        EXPECT_NEAR(eVol_dB::ToLinear(r.dB), r.back, r.back * 1e-4f) << r.linear;
    }
    EXPECT_EQ(eVol_dB::ToLinear(-96.1f), 0.0f) << "at or below 2.5e-10 the level is 0";
}
} // namespace
