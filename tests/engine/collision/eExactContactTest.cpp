// Convex shapes placed in exact contact, as a level designer or a settled
// stack puts them: flush on a ground triangle or on another shape, on a
// slope of the triangle's own coordinates, so that GJK meets the origin on
// the boundary of the Minkowski difference. The pair is reported touching
// (depth 0 along the ground's normal) or apart, never with a made-up depth
// or a sideways normal.
#include "engine/collision/eCollision.h"
#include "engine/collision/eTriangleShape.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace ExactContactTest
{
constexpr float kPi = 3.14159265f;

// The frame of a ground tilted by `slope` degrees about the horizontal axis
// at `heading` degrees, turned by `spin` degrees about its own up axis, with
// its origin at `centre`: local z is the ground's normal.
mOCS GroundFrame(float slope, float heading, float spin, const mVec3& centre)
{
    const float h = heading * kPi / 180.0f;
    mBasis tilt, turn;
    tilt.SetAxisAngle(mVec3(-std::sin(h), std::cos(h), 0), slope);
    turn.SetAxisAngle(mVec3::ZAxis(), spin);
    mBasis basis;
    basis.Xform(turn, tilt);
    return mOCS(centre, basis);
}

// A point of the ground's plane and the frame of a shape standing on it at
// that point with its local -z face down, `lift` above the plane.
mOCS StandingOn(const mOCS& ground, float s, float t, float lift, float spin)
{
    mBasis turn;
    turn.SetAxisAngle(mVec3::ZAxis(), spin);
    mOCS frame;
    frame.basis.Xform(turn, ground.basis);
    frame.position = ground.position;
    frame.position.AddScaled(ground.basis.right, s);
    frame.position.AddScaled(ground.basis.forward, t);
    frame.position.AddScaled(ground.basis.up, lift);
    return frame;
}

// A large triangle of the ground's plane, its corners stored in world
// coordinates (as a mesh stores its own), wound so that its normal is up.
void GroundTriangle(const mOCS& ground, eTriangleShape* triangle)
{
    const float corners[3][2] = {{-6, -5}, {6, -5}, {0, 7}};
    for (int i = 0; i < 3; ++i)
    {
        mVec3& v = triangle->m_vertices[i];
        v = ground.position;
        v.AddScaled(ground.basis.right, corners[i][0]);
        v.AddScaled(ground.basis.forward, corners[i][1]);
    }
    triangle->m_triangleFlags = 0x3F;
}

struct Outcome
{
    int touching = 0, apart = 0, masked = 0;
};

// One pair both ways round: each answer is apart, touching without points,
// or contacts of depth 0 whose normal is the ground's (from the first shape
// toward the second).
void ExpectTouching(const eShape& top, const mOCS& topFrame, const eShape& ground, const mOCS& groundFrame,
                    const mVec3& up, const std::string& what, Outcome* outcome)
{
    for (int order = 0; order < 2; ++order)
    {
        const bool topFirst = order == 0;
        eCollisionContactInfo info;
        const bool hit = topFirst ? eCollision::GenericConvexCollide(top, ground, topFrame, groundFrame, &info)
                                  : eCollision::GenericConvexCollide(ground, top, groundFrame, topFrame, &info);
        if (!hit)
        {
            ++outcome->apart;
            continue;
        }
        if (info.GetNumContacts() == 0)
        {
            EXPECT_TRUE(info.HasMaskedContact()) << what;
            ++outcome->masked;
            continue;
        }
        ++outcome->touching;
        mVec3 expected = up;
        if (topFirst)
            expected.Negate();
        for (int k = 0; k < info.GetNumContacts(); ++k)
        {
            const eCollisionContact& c = info.GetContact(k);
            ASSERT_NEAR(c.depth, 0.0f, 2e-4f) << what << (topFirst ? " top first" : " ground first");
            ASSERT_GT(c.normal.Dot(expected), std::cos(1.0f * kPi / 180.0f))
                << what << (topFirst ? " top first" : " ground first") << " normal " << c.normal.x << " "
                << c.normal.y << " " << c.normal.z;
        }
    }
}

TEST(ExactContact, ShapesFlushOnAGroundGiveDepthZeroAlongItsNormal)
{
    NarrowPhase::Shapes s;
    eBoxShape flat;
    flat.m_halfExtents.Set(0.5f, 0.5f, 0.5f);
    eBoxShape slab;
    slab.m_halfExtents.Set(3, 3, 0.5f);
    // What stands, how far its centre is above its bottom face, and what it
    // stands on: a triangle, or a shape whose top face is that far above its
    // centre.
    struct Case
    {
        const char* name;
        const eShape* top;
        float topLift;
        const eShape* under; // null: a ground triangle
        float underLift;
    };
    const Case cases[] = {
        {"box on a triangle", &flat, 0.5f, nullptr, 0},
        {"hull on a triangle", &s.decagon, 1.0f, nullptr, 0},
        {"cylinder on a triangle", &s.cylinder, 1.0f, nullptr, 0},
        {"four-sided hull on a triangle", &s.cube, 1.0f, nullptr, 0},
        {"hull on a hull", &s.decagon, 1.0f, &s.decagon, 1.0f},
        {"four-sided hull on a hull", &s.cube, 1.0f, &s.decagon, 1.0f},
        {"box on a box", &flat, 0.5f, &slab, 0.5f},
        {"hull on a box", &s.decagon, 1.0f, &slab, 0.5f},
        {"cylinder on a hull", &s.cylinder, 1.0f, &s.decagon, 1.0f},
    };
    std::mt19937 rng(66);
    std::uniform_real_distribution<float> offset(-0.4f, 0.4f), angle(0, 360);
    for (const Case& c : cases)
    {
        Outcome outcome;
        for (float slope : {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f})
            for (int trial = 0; trial < 40; ++trial)
            {
                const float heading = angle(rng), groundSpin = angle(rng);
                const mVec3 centre(offset(rng) * 20, offset(rng) * 20, offset(rng) * 5);
                const mOCS plane = GroundFrame(slope, heading, groundSpin, centre);
                const mOCS topFrame = StandingOn(plane, offset(rng), offset(rng), c.topLift, angle(rng));
                char what[160];
                std::snprintf(what, sizeof what, "%s, slope %g, trial %d", c.name, slope, trial);
                if (c.under)
                {
                    const mOCS underFrame = StandingOn(plane, 0, 0, -c.underLift, angle(rng));
                    ExpectTouching(*c.top, topFrame, *c.under, underFrame, plane.basis.up, what, &outcome);
                }
                else
                {
                    eTriangleShape triangle;
                    GroundTriangle(plane, &triangle);
                    ExpectTouching(*c.top, topFrame, triangle, mOCS::Identity(), plane.basis.up, what, &outcome);
                }
                if (HasFatalFailure())
                    return;
            }
        std::printf("%s: %d touching, %d without points, %d apart\n", c.name, outcome.touching, outcome.masked,
                    outcome.apart);
    }
}
} // namespace ExactContactTest
