// Particle motion: spin and the angle's wrap, the maximum speed, the speed
// curve's slope, size and colour curves over the life fraction before the
// step, jitter, the attractor, and colliders bouncing on the floor of a
// physics world.
#include "engine/effects/eParticleBin.h"
#include "engine/physics/eContact.h"
#include "tests/engine/effects/ParticleSystemFixture.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ParticleMotionTest : public ParticleFixture
{
protected:
    // A still particle along +Y.
    static eParticle At(float speed = 0.0f)
    {
        eParticle p;
        p.m_direction = mVec3(0.0f, 1.0f, 0.0f);
        p.m_fSpeed = speed;
        return p;
    }
    void Move(eParticle& p, const Template& t, cTimeValue dt = 20, bool jitter = false,
              const mVec3& attractor = mVec3::Zero())
    {
        if (p.GetSubParticle())
            eParticleSystem::UpdateSubParticle(&p, t, m_info, mOCS::Identity(), dt, jitter, attractor);
        else
            eParticleSystem::UpdateParticle(&p, t, m_info, mOCS::Identity(), dt, jitter, attractor);
    }

    eParticleSystemUpdateInfo m_info;
};

// 720 degrees a second over a 1/30-s step turns 350 to 14; any spin, how
// ever large, leaves the angle in [0, 360), and one that is not finite
// gives 0.
TEST_F(ParticleMotionTest, TheAngleWrapsIntoAFullTurn)
{
    Template t;
    Still(t);
    struct Case
    {
        float angle;
        float spin;
        float expected; // negative: only the range is checked
    };
    for (const Case& c : {Case{350.0f, 720.0f, 14.0f}, Case{10.0f, -720.0f, 346.0f}, Case{0.0f, 0.0f, 0.0f},
                          Case{359.0f, 1e30f, -1.0f}, Case{0.0f, -1e30f, -1.0f}, Case{5.0f, INFINITY, 0.0f},
                          Case{5.0f, NAN, 0.0f}, Case{-1e-8f, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.spin);
        eParticle p = At();
        p.m_fAngle = c.angle;
        p.m_fSpin = c.spin;
        Move(p, t);
        EXPECT_GE(p.m_fAngle, 0.0f);
        EXPECT_LT(p.m_fAngle, 360.0f);
        if (c.expected >= 0.0f)
        {
            EXPECT_NEAR(p.m_fAngle, c.expected, 1e-3f);
        }
    }
    // A spin curve gives the spin over the life, plus the particle's offset.
    t.m_settings.m_spinGraph = Curve({0.0f, 1.0f}, {0.0f, 2000.0f});
    eParticle p = At();
    p.m_life = 600;
    p.m_age = 300;
    p.m_fSpinOffset = 5.0f;
    Move(p, t);
    EXPECT_EQ(p.m_fSpin, 1005.0f) << "the curve's 1,000 at half the life is its bound";
}

// The speed never exceeds the maximum, even under gravity, and a maximum of
// 0 stops every particle.
TEST_F(ParticleMotionTest, TheMaximumSpeedHolds)
{
    for (float maxSpeed : {2.0f, 0.0f})
    {
        SCOPED_TRACE(maxSpeed);
        Template t;
        Still(t);
        t.m_settings.m_fMaxSpeed = maxSpeed;
        eParticle p = At(1.0f);
        p.m_acceleration = mVec3(0.0f, 0.0f, -9.8f);
        p.m_position = mVec3(1.0f, 2.0f, 3.0f);
        mVec3 last = p.m_position;
        for (int step = 0; step < 60; ++step)
        {
            Move(p, t);
            EXPECT_LE(p.m_fSpeed, maxSpeed);
            mVec3 moved;
            moved.Sub(p.m_position, last);
            EXPECT_LE(moved.Length(), maxSpeed / 30.0f + 1e-5f);
            last = p.m_position;
        }
        if (maxSpeed == 0.0f)
        {
            EXPECT_EQ(p.m_position, mVec3(1.0f, 2.0f, 3.0f));
        }
        else
        {
            EXPECT_FLOAT_EQ(p.m_fSpeed, 2.0f);
        }
    }
}

// The speed curve adds its slope at the life fraction times the step; the
// curves take the life fraction before the step (the age in seconds for a
// particle that lives for ever).
TEST_F(ParticleMotionTest, CurvesFollowTheLifeFractionBeforeTheStep)
{
    Template t;
    Still(t);
    t.m_settings.m_speedGraph = Curve({0.0f, 1.0f}, {0.0f, 6.0f});
    t.m_settings.m_alphaGraph = Curve({0.0f, 1.0f}, {0.0f, 1.0f});
    t.m_settings.m_colorGraph = ColorCurve({0.0f, 1.0f}, {0xFF000000u, 0xFF00C800u});
    t.m_settings.m_aspectGraph = Curve({0.0f, 1.0f}, {1.0f, 21.0f});
    eParticle p = At(2.0f);
    p.m_life = 600;
    p.m_age = 300;
    Move(p, t);
    EXPECT_FLOAT_EQ(p.m_fSpeed, 2.0f + 6.0f / 30.0f);
    EXPECT_EQ(p.m_color.GetARGB(), 0x7F006400u) << "green 100 and alpha 127 at 0.5";
    EXPECT_EQ(p.m_fAspect, 10.0f) << "11 clamped";
    EXPECT_EQ(static_cast<int>(p.m_age), 320);

    // Life 0: the fraction is the age in seconds.
    eParticle forever = At(2.0f);
    forever.m_age = 150;
    Move(forever, t);
    EXPECT_EQ(forever.m_color.GetARGB() >> 24, 63u) << "0.25 s";
}

// With a size offset of -3 and a size curve of 1 the size is 0, not -2;
// the particle scale multiplies it.
TEST_F(ParticleMotionTest, TheSizeCurveNeverGivesANegativeSize)
{
    Template t;
    Still(t);
    t.m_settings.m_sizeGraph = Constant(1.0f);
    eParticle p = At();
    p.m_fSize = 5.0f;
    p.m_fSizeOffset = -3.0f;
    Move(p, t);
    EXPECT_EQ(p.m_fSize, 0.0f);
    p.m_fSizeOffset = 0.5f;
    m_info.m_fParticleScale = 2.0f;
    Move(p, t);
    EXPECT_EQ(p.m_fSize, 3.0f);
}

// Jitter shakes the direction but not this step's move; the next step
// renormalises it.
TEST_F(ParticleMotionTest, JitterChangesTheDirectionNotThisStepsMove)
{
    Template t;
    Still(t);
    t.m_settings.m_nFlags = Template::kFlagJitter;
    t.m_settings.m_jitter = mVec3(1.0f, 1.0f, 1.0f);
    eParticle calm = At(3.0f);
    eParticle shaken = At(3.0f);
    Move(calm, t, 20, false);
    Move(shaken, t, 20, true);
    EXPECT_EQ(shaken.m_position, calm.m_position);
    EXPECT_NE(shaken.m_direction, calm.m_direction);
    Move(shaken, t, 20, false);
    EXPECT_NEAR(shaken.m_direction.Length(), 1.0f, 1e-6f);
    // Without the template's jitter flag nothing shakes.
    t.m_settings.m_nFlags = 0;
    eParticle flagless = At(3.0f);
    Move(flagless, t, 20, true);
    EXPECT_EQ(flagless.m_direction, calm.m_direction);
}

// The attractor pulls along the unit vector toward it weighted by the
// maximum speed (the sub-particles' own for a sub-particle), added to the
// particle's direction.
TEST_F(ParticleMotionTest, TheAttractorPullsWithTheMaximumSpeed)
{
    Template t;
    Still(t);
    t.m_settings.m_fMaxSpeed = 4.0f;
    t.m_settings.m_fSubMaxSpeed = 2.0f;
    eParticle p = At();
    p.m_position = mVec3(0.0f, 0.0f, 5.0f);
    mVec3 pull;
    eParticleSystemAttractorVelocity(&p, t, mVec3::Zero(), &pull);
    EXPECT_EQ(pull, mVec3(0.0f, 1.0f, -4.0f));
    p.SetSubParticle(true);
    eParticleSystemAttractorVelocity(&p, t, mVec3::Zero(), &pull);
    EXPECT_EQ(pull, mVec3(0.0f, 1.0f, -2.0f));
    p.m_position = mVec3::Zero();
    eParticleSystemAttractorVelocity(&p, t, mVec3::Zero(), &pull);
    EXPECT_EQ(pull, mVec3(0.0f, 1.0f, 0.0f)) << "at the attractor no pull";

    // In a step: v = (0, 0, 0) + dts x strength x pull.
    t.m_settings.m_nFlags = Template::kFlagAttractor;
    t.m_settings.m_fAttractorStrength = 3.0f;
    eParticle q = At();
    q.m_position = mVec3(0.0f, 0.0f, 5.0f);
    Move(q, t, 20, false, mVec3::Zero());
    const float length = std::sqrt(17.0f);
    EXPECT_TRUE(q.m_direction.ApproxEqual(mVec3(0.0f, 1.0f / length, -4.0f / length), 1e-6f));
    EXPECT_FLOAT_EQ(q.m_fSpeed, std::min(4.0f, 0.1f * length));
}

} // namespace

// Colliders in a physics world with a floor (top at z = 0) and a roof.
class ParticleCollisionTest : public ParticleFixtureT<CollisionQueryFixture>
{
protected:
    void SetUp() override
    {
        ParticleFixtureT<CollisionQueryFixture>::SetUp();
        // A floor with its top at z = 0, and a roof with its bottom at z = 2.
        Block(mVec3(0.0f, 0.0f, -1.0f), mVec3(10.0f, 10.0f, 1.0f), m_nFloorSurface);
        Block(mVec3(0.0f, 0.0f, 3.0f), mVec3(10.0f, 10.0f, 1.0f), m_nRoofSurface);
    }
    void Block(const mVec3& centre, const mVec3& half, int surface)
    {
        AddDynamic({{&Box(half, surface), mOCS(centre, mBasis::Identity())}});
    }
    // A collider of size 0.2 at z = 1 heading down at 30 a second (one
    // unit a step).
    static void Collider(Template& t, int32_t bounces, float factor)
    {
        Still(t);
        t.m_settings.m_fCollisionChance = 100.0f;
        t.m_settings.m_nBounces = bounces;
        t.m_settings.m_fBounceFactor = factor;
        t.m_settings.m_collisionMask = 0xFFFFFFFFu;
        t.m_settings.m_fSize = 0.2f;
        t.m_settings.m_fSpeed = 30.0f;
        t.m_settings.m_fPitchSpread = 0.0f;
    }
    static void Launch(eParticle* p)
    {
        p->m_position = mVec3(0.0f, 0.0f, 1.0f);
        p->m_direction = mVec3(0.0f, 0.0f, -1.0f);
    }

    int m_nFloorSurface = 0;
    int m_nRoofSurface = 0;
};

// Two bounces with factor 0.5: the first halves the speed, the second
// quarters it and the particle dies in that step.
TEST_F(ParticleCollisionTest, TwoBouncesQuarterTheSpeedAndTheSecondKills)
{
    Template t;
    Collider(t, 2, 0.5f);
    eParticleSystem system;
    Hang(system, t);
    system.SpawnParticle();
    eParticle* p = system.GetParticles();
    ASSERT_TRUE(p && p->GetCollider());
    Launch(p);

    Frame(system);
    EXPECT_EQ(p->m_nBouncesLeft, 1);
    EXPECT_FLOAT_EQ(p->m_fSpeed, 15.0f);
    EXPECT_GT(p->m_direction.z, 0.99f) << "reflected up";
    EXPECT_NEAR(p->m_position.z, 0.2f * std::sqrt(2.0f) / 2.0f, 2e-3f) << "resting on the floor";
    EXPECT_TRUE(p->GetCollided());
    int steps = 1;
    while (system.GetParticles() && steps < 20)
    {
        Frame(system);
        ++steps;
    }
    EXPECT_EQ(system.GetParticles(), nullptr) << "dead at the roof";
    EXPECT_EQ(steps, 5) << "0.5 a step up from 0.14: the roof's reach at 1.86 in the fifth";
    EXPECT_EQ(p->m_nBouncesLeft, 0);
    EXPECT_FLOAT_EQ(p->m_fSpeed, 7.5f);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 0);
}

// A floor whose surface lets particles through never bounces them; the
// soft surface of the world is one.
TEST_F(ParticleCollisionTest, APassThroughSurfaceNeverBounces)
{
    eParticleSystem system;
    Template t;
    Collider(t, 1, 0.5f);
    // The soft floor is laid beside the hard one, far from it.
    Block(mVec3(50.0f, 0.0f, -1.0f), mVec3(10.0f, 10.0f, 1.0f), CollisionQueryTest::kSoftSurface);
    Hang(system, t);
    system.SpawnParticle();
    eParticle* p = system.GetParticles();
    ASSERT_NE(p, nullptr);
    Launch(p);
    p->m_position.x = 50.0f;
    for (int i = 0; i < 3; ++i)
        Frame(system);
    ASSERT_EQ(system.GetParticles(), p);
    EXPECT_EQ(p->m_nBouncesLeft, 1);
    EXPECT_FLOAT_EQ(p->m_fSpeed, 30.0f);
    EXPECT_LT(p->m_position.z, -1.5f) << "through the floor";
}

// A collider starting farther above the floor than its own radius, and
// moving farther than that in one step, still meets the floor: the
// candidates are taken over the whole move.
TEST_F(ParticleCollisionTest, AFastColliderMeetsTheFloorItReachesWithinTheStep)
{
    eParticleSystem system;
    Template t;
    Collider(t, -1, 1.0f);
    Hang(system, t);
    system.SpawnParticle();
    eParticle* p = system.GetParticles();
    ASSERT_NE(p, nullptr);
    Launch(p);
    p->m_fSpeed = 24.0f; // 0.8 a step from 1: the sphere reaches the floor in the second
    Frame(system);
    EXPECT_LT(p->m_direction.z, 0.0f);
    Frame(system);
    EXPECT_GT(p->m_direction.z, 0.0f) << "bounced";
    EXPECT_GT(p->m_position.z, 0.0f);
    EXPECT_EQ(p->m_nBouncesLeft, -1) << "unlimited";
}

// A particle with emit-on-collision becomes emitting at its first bounce
// and bursts there.
TEST_F(ParticleCollisionTest, EmitOnCollisionStartsAtTheFirstBounce)
{
    Template t;
    Collider(t, 3, 0.5f);
    t.m_settings.m_nFlags = Template::kFlagSuperParticles;
    t.m_settings.m_nSubEmission = Template::kSubOnCollision;
    t.m_settings.m_nSubPerBurst = 2;
    eParticleSystem system;
    Hang(system, t);
    system.SpawnParticle();
    eParticle* p = system.GetParticles();
    ASSERT_TRUE(p && p->GetSuperParticle() && p->GetEmitOnCollide());
    Launch(p);
    EXPECT_FALSE(p->GetEmitting());
    Frame(system);
    EXPECT_TRUE(p->GetEmitting());
    EXPECT_FALSE(p->GetSuperParticle()) << "it has burst";
    EXPECT_EQ(system.GetUpdateInfo().m_nNumSubParticles, 2);
    EXPECT_EQ(system.GetUpdateInfo().m_nNumParticles, 3);
}

// Contacts: the first one on a surface that exists and does not let
// particles pass bounces the particle (reflected on its normal), once a
// step; the rest are not looked at.
TEST_F(ParticleCollisionTest, OnlyTheFirstCountingContactBouncesOncePerStep)
{
    eContact contacts[4] = {};
    contacts[0].surface = table->Get(1); // soft
    contacts[0].normal = mVec3(1.0f, 0.0f, 0.0f);
    contacts[1].normal = mVec3(1.0f, 0.0f, 0.0f); // no surface
    contacts[2].surface = table->Get(0);
    contacts[2].normal = mVec3(0.0f, 0.0f, 1.0f);
    contacts[3].surface = table->Get(0);
    contacts[3].normal = mVec3(0.0f, 1.0f, 0.0f);
    eParticle p;
    p.m_direction = mVec3(0.6f, 0.0f, -0.8f);
    p.m_fSpeed = 10.0f;
    p.m_fBounceFactor = 0.5f;
    p.m_nBouncesLeft = 2;
    ProcessParticleContactCallback(nullptr, &p, contacts, 4);
    EXPECT_TRUE(p.m_direction.ApproxEqual(mVec3(0.6f, 0.0f, 0.8f), 1e-6f));
    EXPECT_EQ(p.m_fSpeed, 5.0f);
    EXPECT_EQ(p.m_nBouncesLeft, 1);
    EXPECT_TRUE(p.GetCollided());
    EXPECT_FALSE(p.GetEmitting());
    ProcessParticleContactCallback(nullptr, &p, contacts + 3, 1);
    EXPECT_EQ(p.m_fSpeed, 5.0f) << "once a step";

    // Only soft or missing surfaces: nothing.
    eParticle q;
    q.m_fSpeed = 10.0f;
    q.m_nBouncesLeft = -1;
    ProcessParticleContactCallback(nullptr, &q, contacts, 2);
    EXPECT_FALSE(q.GetCollided());
    EXPECT_EQ(q.m_fSpeed, 10.0f);
    // Unlimited bounces stay unlimited; emit-on-collision starts emitting.
    q.m_nFlags = eParticle::kFlagEmitOnCollide;
    ProcessParticleContactCallback(nullptr, &q, contacts + 2, 1);
    EXPECT_EQ(q.m_nBouncesLeft, -1);
    EXPECT_TRUE(q.GetEmitting());
    ProcessParticleContactCallback(nullptr, nullptr, contacts, 4);
}
