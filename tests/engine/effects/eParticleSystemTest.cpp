// Particle systems at the system level: emission at the rate with its
// remainder clock, the bounds on one step's count, the maximum, the owner's
// controls, duration, pre-warm, the empty system leaving the update, jitter
// timing, the shared simulation of an instanced template, super-particle
// bursts, reset, copy and the stored block.
#include "engine/effects/eParticleBin.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/effects/ParticleSystemFixture.h"
#include "tools/objectfile/EffectFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
class ParticleSystemTest : public ParticleFixture
{
};

bool ParticleSystemInUpdate(const eParticleSystem& system)
{
    return (system.GetUpdateFlags() & eParticleSystem::kUpdateEmission) != 0;
}

// 45 a second at 20-tick steps: the first step emits one (e = 0.0333 s,
// remainder 0.0111 s onto the clock: 20 + 6 = 26 ticks), and every later
// step one more: 30 a second, not 45.
TEST_F(ParticleSystemTest, TheRemainderGoesOntoTheClockSoFortyFiveASecondEmitsOnePerStep)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 45.0f;
    eParticleSystem system;
    Hang(system, t);

    Frame(system);
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 1);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_emissionClock), 26);
    Frame(system);
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 2);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_emissionClock), 40) << "e = 14 ticks, remainder below a tick";
    for (int i = 2; i < 30; ++i)
        Frame(system);
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 30) << "30 in a second";
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 600);
    EXPECT_TRUE(ParticleSystemInUpdate(system));
}

// An enormous rate (from the template or the owner) fills the simulation
// in one step and leaves no remainder: one step, not millions of turns of
// the count (at 10^9 a second the interval is below the float's step at
// 0.03 s, so counting it down would never end).
TEST_F(ParticleSystemTest, AnEnormousRateFillsTheSimulationInOneStep)
{
    for (bool owner : {false, true})
    {
        SCOPED_TRACE(owner ? "SetBirthRate" : "template rate");
        Template t;
        Still(t);
        t.m_settings.m_nMaxParticles = 50;
        t.m_settings.m_fRate = owner ? 1.0f : 1e9f;
        eParticleSystem system;
        Hang(system, t);
        if (owner)
            system.SetBirthRate(1e9f);
        Frame(system);
        EXPECT_EQ(InfoOf(system).m_nNumParticles, 50);
        EXPECT_EQ(ListOf(Particles(system)).size(), 50u);
        EXPECT_EQ(InfoOf(system).m_emissionClock, InfoOf(system).m_age) << "no remainder";
        // The particles of the step are spread over it: dt / n, with n
        // the (bounded) count of intervals.
        const std::vector<eParticle*> list = ListOf(Particles(system));
        EXPECT_EQ(static_cast<int>(list.front()->m_age), 0);
        EXPECT_EQ(static_cast<int>(list.back()->m_age), 0) << "20 / n is 0 ticks";
        Frame(system);
        EXPECT_EQ(InfoOf(system).m_nNumParticles, 50);
    }
    // A maximum beyond the whole pool: the pool bounds the count.
    {
        Template huge;
        Still(huge);
        huge.m_settings.m_nMaxParticles = INT32_MAX;
        huge.m_settings.m_fRate = 1e9f;
        eParticleSystem all;
        Hang(all, huge);
        Frame(all);
        EXPECT_EQ(InfoOf(all).m_nNumParticles, kPoolParticles);
        EXPECT_EQ(InfoOf(all).m_emissionClock, InfoOf(all).m_age);
    }
    // With room for one more than a normal step makes, the count is the
    // normal one.
    Template t;
    Still(t);
    t.m_settings.m_nMaxParticles = 5;
    t.m_settings.m_fRate = 90.0f; // 3 a step at 20 ticks
    eParticleSystem system;
    Hang(system, t);
    Frame(system);
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 3);
    const std::vector<eParticle*> list = ListOf(Particles(system));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(static_cast<int>(list[1]->m_age), 6) << "offsets of 20 / 3";
    EXPECT_EQ(static_cast<int>(list[2]->m_age), 12);
}

// A step that holds more intervals than the simulation has room for keeps
// the spacing and clock of its whole count: the particles that fit are
// spread by dt / n and the remainder goes onto the clock. 160 a second, a
// maximum of 3, one 20-tick step: e = 0.0333 s holds five intervals of
// 0.00625 s, so ages 0, 4, 8 and a clock of 20 + 1 (0.00208 s) ticks.
TEST_F(ParticleSystemTest, AStepWithoutRoomKeepsTheSpacingAndClockOfItsWholeCount)
{
    struct Case
    {
        const char* name;
        float rate;
        int32_t maximum;
        std::vector<int> ages;
        int clock;
    };
    const Case cases[] = {
        {"room for 3 of 5", 160.0f, 3, {0, 4, 8}, 21},
        {"room for 1 of 5", 160.0f, 1, {0}, 21},
        {"room for 2 of 3", 90.0f, 2, {0, 6}, 20},
        {"room for all 5", 160.0f, 10, {0, 4, 8, 12, 16}, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Template t;
        Still(t);
        t.m_settings.m_fRate = c.rate;
        t.m_settings.m_nMaxParticles = c.maximum;
        eParticleSystem system;
        Hang(system, t);
        Frame(system);
        std::vector<int> ages;
        for (const eParticle* p : ListOf(Particles(system)))
            ages.push_back(static_cast<int>(p->m_age));
        EXPECT_EQ(ages, c.ages);
        EXPECT_EQ(static_cast<int>(InfoOf(system).m_emissionClock), c.clock);
    }
}

// With a maximum of 10 and 10 alive nothing is emitted until particles
// die; the clock still moves on, so the missed particles are not made up.
TEST_F(ParticleSystemTest, AFullSimulationEmitsNothingUntilParticlesDie)
{
    Template t;
    Still(t);
    t.m_settings.m_nMaxParticles = 10;
    t.m_settings.m_fRate = 600.0f;
    t.m_settings.m_life = 100;
    eParticleSystem system;
    Hang(system, t);
    Frame(system);
    const std::vector<eParticle*> first = ListOf(Particles(system));
    ASSERT_EQ(first.size(), 10u);
    for (int step = 2; step <= 5; ++step)
    {
        Frame(system);
        EXPECT_EQ(ListOf(Particles(system)), first) << "step " << step;
        EXPECT_EQ(InfoOf(system).m_emissionClock, InfoOf(system).m_age);
    }
    // Born at offsets 0 to 9 of the first step: all reach 100 ticks in the
    // sixth, and ten new ones take their places.
    Frame(system);
    const std::vector<eParticle*> second = ListOf(Particles(system));
    ASSERT_EQ(second.size(), 10u);
    for (eParticle* p : second)
        EXPECT_LT(static_cast<int>(p->m_age), 20);
}

// SpawnParticle() fills at most maximum - 1; it belongs to systems of
// templates that are not instanced.
TEST_F(ParticleSystemTest, SpawnParticleRefusesAtOneBelowTheMaximum)
{
    Template t;
    Still(t);
    t.m_settings.m_nMaxParticles = 10;
    t.m_settings.m_fSize = 2.0f;
    eParticleSystem system;
    Hang(system, t);
    for (int i = 0; i < 12; ++i)
        system.SpawnParticle();
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 9);
    EXPECT_EQ(ListOf(system.GetParticles()).size(), 9u);
    EXPECT_TRUE(ParticleSystemInUpdate(system));
    // All at the origin: the sphere is the box grown by the size.
    EXPECT_EQ(system.GetLocalVisVolume().GetCenter(), mVec3::Zero());
    EXPECT_FLOAT_EQ(system.GetLocalVisVolume().radius, std::sqrt(12.0f));

    Template shared;
    Still(shared);
    shared.m_settings.m_nFlags = Template::kFlagInstanced | Template::kFlagLocal;
    eParticleSystem instance;
    Hang(instance, shared);
    instance.SpawnParticle();
    EXPECT_EQ(shared.m_sharedInfo.m_nNumParticles, 0);
    EXPECT_EQ(instance.GetParticles(), nullptr);
}

// SetBirthRate 0 stops emission (the particles still move), -1 resumes at
// the template's rate; a positive rate overrides it. An instanced
// template's systems ignore the owner's controls.
TEST_F(ParticleSystemTest, TheOwnersBirthRateStopsOverridesAndResumes)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 45.0f;
    t.m_settings.m_fSpeed = 3.0f;
    eParticleSystem system;
    Hang(system, t);
    Frame(system);
    ASSERT_EQ(system.GetUpdateInfo().m_nNumParticles, 1);

    system.SetBirthRate(0.0f);
    EXPECT_TRUE(system.IsEmissionStopped());
    EXPECT_TRUE(system.IsRateOverridden());
    eParticle* p = system.GetParticles();
    const float y = p->m_position.y;
    Frame(system);
    Frame(system);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 1);
    EXPECT_FLOAT_EQ(p->m_position.y, y + 2.0f * 3.0f / 30.0f) << "still moving";

    system.SetBirthRate(-1.0f);
    EXPECT_FALSE(system.IsEmissionStopped());
    EXPECT_FALSE(system.IsRateOverridden());
    EXPECT_TRUE(ParticleSystemInUpdate(system));
    Frame(system);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 2) << "the template's rate again";

    system.SetBirthRate(90.0f);
    EXPECT_TRUE(system.IsRateOverridden());
    Frame(system);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 5);

    Template shared;
    Still(shared);
    shared.m_settings.m_nFlags = Template::kFlagInstanced | Template::kFlagLocal;
    shared.m_settings.m_fRate = 45.0f;
    eParticleSystem instance;
    Hang(instance, shared);
    for (float rate : {0.0f, -1.0f, 90.0f})
    {
        instance.SetBirthRate(rate);
        EXPECT_EQ(instance.GetUpdateInfo().m_nFlags, 0);
        EXPECT_EQ(shared.m_sharedInfo.m_nFlags & (Info::kFlagEmissionStopped | Info::kFlagRateOverride), 0);
    }
    instance.SetParticleScale(3.0f);
    instance.SetInheritVelocityPercent(1.0f);
    instance.SetParentVelocity(mVec3(1.0f, 0.0f, 0.0f));
    instance.SetAttractorPos(mVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance.GetParticleScale(), 1.0f);
    EXPECT_EQ(instance.GetInheritFactor(), 0.0f);
    EXPECT_EQ(instance.GetParentVelocity(), mVec3::Zero());
    EXPECT_EQ(instance.GetAttractor(), mVec3::Zero());
    Frame(instance);
    EXPECT_EQ(shared.m_sharedInfo.m_nNumParticles, 1);

    // Without a template nothing is taken.
    eParticleSystem bare;
    bare.SetBirthRate(0.0f);
    bare.SetParticleScale(2.0f);
    bare.SpawnParticle();
    EXPECT_FALSE(bare.IsEmissionStopped());
    EXPECT_EQ(bare.GetParticleScale(), 1.0f);
    EXPECT_EQ(bare.GetParticles(), nullptr);
}

// The attractor is a world point kept in the emitter's frame, for
// world-space templates only.
TEST_F(ParticleSystemTest, TheAttractorIsKeptInTheEmittersFrame)
{
    mBasis turned;
    turned.SetAxisAngle(mVec3::ZAxis(), 90.0f);
    const mOCS frame(mVec3(10.0f, 0.0f, 0.0f), turned);
    Template world;
    Still(world);
    eParticleSystem system;
    Hang(system, world, frame);
    system.SetAttractorPos(mVec3(10.0f, 2.0f, 0.0f));
    mVec3 back;
    back.Xform(system.GetAttractor(), frame);
    EXPECT_TRUE(back.ApproxEqual(mVec3(10.0f, 2.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(system.GetAttractor().ApproxEqual(mVec3(2.0f, 0.0f, 0.0f), 1e-5f));

    Template local;
    Still(local);
    local.m_settings.m_nFlags = Template::kFlagLocal;
    local.m_settings.m_attractorPos = mVec3(0.0f, 0.0f, 4.0f);
    eParticleSystem inFrame;
    Hang(inFrame, local, frame);
    inFrame.SetAttractorPos(mVec3(10.0f, 2.0f, 0.0f));
    EXPECT_EQ(inFrame.GetAttractor(), mVec3(0.0f, 0.0f, 4.0f)) << "the template's";
}

// A duration of 2 s stops emission when the age reaches 1,200 ticks; the
// system's curves run over T from 0 to 1 on the age before each step. Once
// emission is over and the last particle dies, the sphere has radius -1 and
// the system leaves the update.
TEST_F(ParticleSystemTest, TheDurationEndsEmissionAndAnEmptySystemLeavesTheUpdate)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 45.0f;
    t.m_settings.m_duration = 1200;
    t.m_settings.m_life = 100;
    t.m_settings.m_systemAlphaGraph = Curve({0.0f, 1.0f}, {0.0f, 1.0f});
    eParticleSystem system;
    Hang(system, t);
    EXPECT_EQ(InfoOf(system).m_systemColor.GetARGB() >> 24, 0u) << "alpha at T = 0";

    int emitted = 0;
    for (int step = 1; step <= 60; ++step)
    {
        Frame(system);
        // New particles have not moved yet.
        for (const eParticle* p : ListOf(Particles(system)))
            emitted += static_cast<int>(p->m_age) < 20 ? 1 : 0;
        if (step == 31)
        {
            EXPECT_EQ(InfoOf(system).m_systemColor.GetARGB() >> 24, 127u) << "T = 600 / 1200";
        }
    }
    EXPECT_EQ(emitted, 59) << "none in the step that reaches 1,200 ticks";
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 4) << "born at 1,120 to 1,180 ticks";
    EXPECT_TRUE(ParticleSystemInUpdate(system)) << "particles left";
    int steps = 0;
    while (ParticleSystemInUpdate(system) && steps < 10)
    {
        Frame(system);
        ++steps;
    }
    EXPECT_EQ(steps, 4) << "the last, born at 1,180 ticks, dies at 1,280";
    EXPECT_EQ(Particles(system), nullptr);
    EXPECT_EQ(system.GetLocalVisVolume().radius, -1.0f);
    EXPECT_EQ(system.GetLocalVisVolume().GetCenter(), mVec3::Zero());
}

// A pre-warm of 1 s at 20-tick steps runs 15 steps of 40 ticks before the
// first normal step, once per reset. Without a step to pre-warm with it
// runs nothing and waits.
TEST_F(ParticleSystemTest, APreWarmRunsInDoubleStepsOnceAndWaitsForAStep)
{
    Template t;
    Still(t);
    t.m_settings.m_preWarmTime = 600;
    eParticleSystem system;
    Hang(system, t);
    EXPECT_TRUE(InfoOf(system).m_nFlags & Info::kFlagPreWarm);
    system.Update(20, 20);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 15 * 40 + 20);
    EXPECT_FALSE(InfoOf(system).m_nFlags & Info::kFlagPreWarm);
    system.Update(20, 20);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 640);

    system.Reset(nullptr, true);
    system.Update(20, 0);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 20);
    EXPECT_TRUE(InfoOf(system).m_nFlags & Info::kFlagPreWarm) << "still pending";
    system.Update(20, -20);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 40);
    system.Update(20, 20);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 40 + 600 + 20);
    EXPECT_FALSE(InfoOf(system).m_nFlags & Info::kFlagPreWarm);
}

// A particle scale of 0 makes every particle size 0; the visibility sphere
// stays a finite one around the particles (the box of their positions)
// instead of an infinite or not-a-number radius.
TEST_F(ParticleSystemTest, AParticleScaleOfZeroKeepsAFiniteSphereAroundTheParticles)
{
    for (bool local : {false, true})
    {
        SCOPED_TRACE(local ? "local" : "world");
        Template t;
        Still(t);
        t.m_settings.m_fRate = 90.0f;
        t.m_settings.m_fSize = 2.0f;
        t.m_settings.m_fSpeed = 6.0f;
        if (local)
            t.m_settings.m_nFlags |= Template::kFlagLocal;
        eParticleSystem system;
        Hang(system, t);
        system.SetParticleScale(0.0f);
        for (int i = 0; i < 3; ++i)
            Frame(system);
        const std::vector<eParticle*> list = ListOf(Particles(system));
        ASSERT_GT(list.size(), 1u);
        float lo = list.front()->m_position.y;
        float hi = lo;
        for (const eParticle* p : list)
        {
            EXPECT_EQ(p->m_fSize, 0.0f);
            lo = std::min(lo, p->m_position.y);
            hi = std::max(hi, p->m_position.y);
        }
        ASSERT_GT(hi, lo) << "the particles are spread along their direction";
        EXPECT_FLOAT_EQ(system.GetLocalVisVolume().radius, (hi - lo) / 2.0f);

        // One particle at a point: radius 0, not 0 / 0.
        eParticleSystem one;
        Hang(one, t);
        one.SetParticleScale(0.0f);
        one.SpawnParticle();
        EXPECT_EQ(one.GetLocalVisVolume().radius, 0.0f);
    }
}

// A stored pre-warm is simulated for at most a minute (36,000 ticks, 900
// steps of 40), whatever time the file gives: up to 2^31 ticks would stall
// the reset for hours.
TEST_F(ParticleSystemTest, AStoredPreWarmIsSimulatedForAtMostAMinute)
{
    struct Case
    {
        int32_t stored;
        int age;
    };
    const Case cases[] = {
        {600, 600 + 20},
        {36000, 36000 + 20},
        {72000, 36000 + 20},
        {INT32_MAX, 36000 + 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Template t;
        Still(t);
        t.m_settings.m_preWarmTime = c.stored;
        eParticleSystem system;
        Hang(system, t);
        system.Update(20, 20);
        EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), c.age);
        EXPECT_FALSE(InfoOf(system).m_nFlags & Info::kFlagPreWarm);
    }
}

// A step of 0 only keeps a system that was in the update in it.
TEST_F(ParticleSystemTest, AZeroStepKeepsAPausedSystemInTheUpdate)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 45.0f;
    eParticleSystem system;
    Hang(system, t);
    Frame(system);
    ASSERT_TRUE(ParticleSystemInUpdate(system));
    system.Update(0, 0);
    EXPECT_TRUE(ParticleSystemInUpdate(system));
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 20);

    eParticleSystem idle;
    Hang(idle, t);
    idle.SetBirthRate(0.0f);
    idle.Update(20, 20);
    EXPECT_FALSE(ParticleSystemInUpdate(idle));
    idle.Update(0, 0);
    EXPECT_FALSE(ParticleSystemInUpdate(idle));
}

// Jitter comes every step with a period of 0, and every third 20-tick step
// with a period of 40 ticks; it shakes the direction off unit length.
TEST_F(ParticleSystemTest, JitterComesAtItsPeriod)
{
    struct Case
    {
        float period;
        std::vector<int> jittered;
    };
    for (const Case& c : {Case{0.0f, {1, 2, 3, 4, 5, 6}}, Case{40.0f, {3, 6}}})
    {
        SCOPED_TRACE(c.period);
        Template t;
        Still(t);
        t.m_settings.m_nFlags = Template::kFlagJitter;
        t.m_settings.m_jitter = mVec3(0.5f, 0.5f, 0.5f);
        t.m_settings.m_fJitterPeriod = c.period;
        t.m_settings.m_fSpeed = 1.0f;
        eParticleSystem system;
        Hang(system, t);
        system.SpawnParticle();
        eParticle* p = system.GetParticles();
        ASSERT_NE(p, nullptr);
        std::vector<int> jittered;
        for (int step = 1; step <= 6; ++step)
        {
            Frame(system);
            if (std::fabs(p->m_direction.Length() - 1.0f) > 1e-4f)
                jittered.push_back(step);
        }
        EXPECT_EQ(jittered, c.jittered);
    }
}

// Two instances of an instanced template updated in one video frame
// advance the shared simulation once and show the same sphere; the next
// frame advances it again.
TEST_F(ParticleSystemTest, InstancesShareOneStepPerVideoFrame)
{
    Template t;
    Still(t);
    t.m_settings.m_nFlags = Template::kFlagInstanced | Template::kFlagLocal;
    t.m_settings.m_fRate = 45.0f;
    t.m_settings.m_fSpeed = 6.0f;
    eParticleSystem a;
    eParticleSystem b;
    Hang(a, t, mOCS(mVec3(5.0f, 0.0f, 0.0f), mBasis::Identity()));
    t.m_sharedInfo.m_age = 7; // a second reset in the same frame changes nothing
    Hang(b, t, mOCS(mVec3(-5.0f, 0.0f, 0.0f), mBasis::Identity()));
    EXPECT_EQ(static_cast<int>(t.m_sharedInfo.m_age), 7);
    t.m_sharedInfo.m_age = 0;

    for (int frame = 1; frame <= 3; ++frame)
    {
        ++eVideo::s_nCurFrame;
        a.Update(20, 20);
        b.Update(20, 20);
        EXPECT_EQ(static_cast<int>(t.m_sharedInfo.m_age), 20 * frame);
        EXPECT_EQ(t.m_sharedInfo.m_nNumParticles, frame);
        EXPECT_EQ(a.GetLocalVisVolume().GetCenter(), b.GetLocalVisVolume().GetCenter());
        EXPECT_EQ(a.GetLocalVisVolume().radius, b.GetLocalVisVolume().radius);
        EXPECT_EQ(t.m_nSharedUpdateFrame, eVideo::s_nCurFrame);
        EXPECT_TRUE(ParticleSystemInUpdate(a));
        EXPECT_TRUE(ParticleSystemInUpdate(b));
    }
    EXPECT_EQ(a.GetParticles(), nullptr);
    EXPECT_EQ(b.GetParticles(), nullptr);
    EXPECT_GT(a.GetLocalVisVolume().radius, 0.0f);
    t.ReleaseShared();
}

// A super-particle in mode 0 bursts in the step it dies, its sub-particles
// starting where it was; they are counted as sub-particles and go with
// their own parameters.
TEST_F(ParticleSystemTest, ASuperParticleBurstsWhereItDies)
{
    Template t;
    Still(t);
    Template::eSettings& s = t.m_settings;
    s.m_nFlags = Template::kFlagSuperParticles;
    s.m_fSuperChance = 1.0f;
    s.m_nSubEmission = Template::kSubOnDeath;
    s.m_nSubPerBurst = 3;
    s.m_life = 50;
    s.m_fSpeed = 6.0f;
    s.m_subLife = 1000;
    s.m_fSubSize = 0.25f;
    eParticleSystem system;
    Hang(system, t);
    system.SpawnParticle();
    eParticle* super = system.GetParticles();
    ASSERT_TRUE(super && super->GetSuperParticle());
    Frame(system);
    Frame(system);
    EXPECT_EQ(ListOf(system.GetParticles()), std::vector<eParticle*>{super});
    // The third step takes it to 60 ticks: it dies, 0.6 units up +Y.
    Frame(system);
    const std::vector<eParticle*> subs = ListOf(system.GetParticles());
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 3);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumSubParticles, 3);
    for (size_t i = 0; i < subs.size(); ++i)
    {
        EXPECT_TRUE(subs[i]->GetSubParticle());
        EXPECT_FALSE(subs[i]->GetSuperParticle());
        EXPECT_EQ(subs[i]->m_nBouncesLeft, -1);
        EXPECT_FLOAT_EQ(subs[i]->m_fSize, 0.25f);
        EXPECT_TRUE(subs[i]->m_position.ApproxEqual(mVec3(0.0f, 0.6f, 0.0f), 1e-5f));
        EXPECT_EQ(static_cast<int>(subs[i]->m_age), 6 * static_cast<int>(i)) << "offsets of 20 / 3";
    }
    // They die as sub-particles: the count follows.
    for (eParticle* p : subs)
        p->m_life = 25; // ages 20, 26 and 32 after the next step
    Frame(system);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumSubParticles, 1);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 1);
}

// Mode 3 bursts at its varied first delay and then every delay exactly;
// mode 2 bursts once at its delay.
TEST_F(ParticleSystemTest, RepeatedBurstsFollowTheDelayExactly)
{
    for (int32_t mode : {Template::kSubOnceAfterDelay, Template::kSubRepeated})
    {
        SCOPED_TRACE(mode);
        Template t;
        Still(t);
        Template::eSettings& s = t.m_settings;
        s.m_nFlags = Template::kFlagSuperParticles;
        s.m_fSuperChance = 1.0f;
        s.m_nSubEmission = mode;
        s.m_nSubPerBurst = 2;
        s.m_subDelay = 30;
        s.m_fSubDelayVariation = 50.0f;
        s.m_nMaxParticles = 1000;
        eParticleSystem system;
        Hang(system, t);
        system.SpawnParticle();
        eParticle* super = system.GetParticles();
        ASSERT_TRUE(super && super->GetSuperParticle());
        const int first = static_cast<int>(super->m_nextEmission);
        EXPECT_GT(first, 15);
        EXPECT_LE(first, 45);
        EXPECT_NE(first, 30) << "the first delay varies";

        std::vector<int> burstAges;
        int next = first;
        for (int step = 1; step <= 12; ++step)
        {
            const int subs = system.GetUpdateInfo().m_nNumSubParticles;
            Frame(system);
            if (system.GetUpdateInfo().m_nNumSubParticles > subs)
            {
                EXPECT_EQ(system.GetUpdateInfo().m_nNumSubParticles, subs + 2);
                burstAges.push_back(static_cast<int>(super->m_age));
            }
            if (mode == Template::kSubRepeated && static_cast<int>(super->m_age) >= next)
                next += 30;
        }
        ASSERT_FALSE(burstAges.empty());
        EXPECT_GE(burstAges.front(), first);
        EXPECT_LT(burstAges.front(), first + 20);
        if (mode == Template::kSubOnceAfterDelay)
        {
            EXPECT_EQ(burstAges.size(), 1u);
            EXPECT_FALSE(super->GetSuperParticle());
        }
        else
        {
            // Due at first, first + 30, first + 60, ...: one burst a step at
            // most, so a 20-tick step meets each due time once, late by less
            // than a step.
            EXPECT_EQ(static_cast<int>(super->m_nextEmission), next);
            EXPECT_EQ(static_cast<int>(burstAges.size()), (next - first) / 30);
            EXPECT_TRUE(super->GetSuperParticle());
        }
    }
}

// A reset gives the particles back and restarts the record with one
// pre-warm armed; what the owner set survives. The cull flags are those of
// both materials; without a template they are 0.
TEST_F(ParticleSystemTest, AResetStartsAfreshAndKeepsWhatTheOwnerSet)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 45.0f;
    t.m_settings.m_systemColor = eColor(0x10203040u);
    t.m_settings.m_fSystemAlpha = 0.5f;
    t.m_settings.m_attractorPos = mVec3(1.0f, 2.0f, 3.0f);
    eParticleSystem system;
    Hang(system, t);
    EXPECT_EQ(InfoOf(system).m_systemColor.GetARGB(), 0x7F203040u);
    EXPECT_EQ(InfoOf(system).m_nMaxParticles, 100);
    system.SetParticleScale(2.0f);
    system.SetInheritVelocityPercent(0.5f);
    system.SetBirthRate(90.0f);
    for (int i = 0; i < 3; ++i)
        Frame(system);
    ASSERT_GT(InfoOf(system).m_nNumParticles, 0);

    system.Reset(nullptr, false);
    EXPECT_EQ(system.GetParticles(), nullptr);
    EXPECT_EQ(InfoOf(system).m_nNumParticles, 0);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_age), 0);
    EXPECT_EQ(static_cast<int>(InfoOf(system).m_emissionClock), 0);
    EXPECT_EQ(InfoOf(system).m_nFlags, Info::kFlagPreWarm);
    EXPECT_EQ(InfoOf(system).m_attractor, mVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(InfoOf(system).m_fParticleScale, 2.0f);
    EXPECT_EQ(InfoOf(system).m_fInheritFactor, 0.5f);
    EXPECT_EQ(InfoOf(system).m_fRateOverride, 90.0f) << "kept, not in force";
    EXPECT_EQ(system.GetCullFlags(), 0u) << "no material resolves";
    EXPECT_EQ(FreeRing(eParticleBin::Get()->GetFreeParticles(), kPoolParticles).size(),
              static_cast<size_t>(kPoolParticles));

    // A material without a state of its own or a template's gives 0x1F.
    auto* plain = m_factory.Make<eMaterial>(cGUID(0xC2, 1));
    auto* own = m_factory.Make<eMaterial>(cGUID(0xC2, 2));
    auto* state = new (&m_factory.Pool()) eMaterialRenderState(own);
    state->m_nCullFlags = 0x140;
    own->m_renderState.Set(state);
    struct Case
    {
        eMaterial* material;
        eMaterial* sub;
        unsigned flags;
    };
    for (const Case& c : {Case{plain, nullptr, 0x1F}, Case{nullptr, own, 0x140}, Case{plain, own, 0x15F}})
    {
        t.m_settings.m_material = cHandleT<eMaterial>(c.material);
        t.m_settings.m_subMaterial = cHandleT<eMaterial>(c.sub);
        system.Reset(nullptr, false);
        EXPECT_EQ(system.GetCullFlags(), c.flags);
    }

    eParticleSystem bare;
    bare.SetCullFlags(0x3);
    bare.Reset(nullptr, true);
    EXPECT_EQ(bare.GetCullFlags(), 0u);
}

// A copy takes the record but starts with no particles and no draw copy;
// particles it held go back to the pool first.
TEST_F(ParticleSystemTest, ACopyStartsEmpty)
{
    Template t;
    Still(t);
    t.m_settings.m_fRate = 90.0f;
    eParticleSystem source;
    Hang(source, t);
    source.SetParticleScale(3.0f);
    Frame(source);
    eParticleSystem copy;
    Hang(copy, t);
    Frame(copy);
    const std::vector<eParticle*> held = ListOf(copy.GetParticles());
    ASSERT_FALSE(held.empty());

    copy.AssignCopy(&source);
    EXPECT_EQ(copy.GetParticles(), nullptr);
    EXPECT_EQ(copy.GetDrawParticles(), nullptr);
    EXPECT_EQ(copy.GetUpdateInfo().m_nNumParticles, 0);
    EXPECT_EQ(copy.GetParticleScale(), 3.0f);
    EXPECT_EQ(copy.GetUpdateInfo().m_age, source.GetUpdateInfo().m_age);
    const std::vector<eParticle*> free = FreeRing(eParticleBin::Get()->GetFreeParticles(), kPoolParticles);
    ASSERT_GE(free.size(), held.size());
    EXPECT_TRUE(std::equal(held.begin(), held.end(), free.end() - static_cast<long>(held.size())))
        << "given back in list order";
    EXPECT_EQ(free.size(), static_cast<size_t>(kPoolParticles) - source.GetUpdateInfo().m_nNumParticles);
    EXPECT_NE(source.GetParticles(), nullptr);
}

// The stored block is version 1 around the dynamic geom's; anything else is
// skipped whole.
class ParticleSystemReadTest : public ObjectFileFixture
{
};

TEST_F(ParticleSystemReadTest, TheBlockHoldsOnlyTheDynamicGeomsBlock)
{
    constexpr uint32_t kMarker = 0x5AFE0001;
    struct Case
    {
        uint32_t version;
        uint32_t dynamicVersion;
        bool read;
    };
    for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{0, 1, false}, Case{1, 2, false}})
    {
        SCOPED_TRACE(c.version * 10 + c.dynamicVersion);
        ObjectFileWriter w;
        EffectFiles::ParticleSystemBlock(w, c.version, c.dynamicVersion);
        w.U32(kMarker);
        auto file = Open(w);
        cDynamicMemPool pool("particle system read", 16 * 1024, 0);
        eParticleSystem system;
        EXPECT_EQ(system.Read(*file, &pool), c.read);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(system.GetParticles(), nullptr);
    }
}
} // namespace
