#pragma once
// Unit-sized convex shapes for the narrow-phase tests and benchmarks, and
// random poses for them, or flush against one another.
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eCylinderShape.h"
#include "engine/collision/eMultiSphereShape.h"
#include "engine/collision/eSphereShape.h"
#include "tests/support/MeshFileWriter.h"

#include <random>

namespace NarrowPhase
{
struct Shapes
{
    eBoxShape box;
    eSphereShape sphere;
    eCapsuleShape capsule;
    eCylinderShape cylinder;
    eConvexHullShape cube;    // a four-sided prism: few enough axes for the separating-axis tests
    eConvexHullShape decagon; // a ten-sided prism: too many, it goes to GJK
    eMultiSphereShape multiSphere;

    Shapes()
    {
        box.m_halfExtents.Set(1, 1, 1);
        sphere.m_shapeRadius = 1;
        capsule.m_radius = 1;
        capsule.m_halfLength = 0.5f;
        cylinder.m_radius = 1;
        cylinder.m_halfHeight = 1;
        MeshFile::MakePrism(&cube, 4);
        MeshFile::MakePrism(&decagon, 10);
        multiSphere.m_sphereCount = 1;
        multiSphere.m_spheres[0] = mSphere(mVec3::Zero(), 1);
    }
};

// A frame at a random position within `spread` of the origin on each axis,
// turned by a random rotation.
inline mOCS RandomPose(std::mt19937& rng, float spread)
{
    std::uniform_real_distribution<float> pos(-spread, spread), unit(-1, 1), angle(0, 360);
    mVec3 axis(unit(rng), unit(rng), unit(rng));
    if (axis.Normalize() == 0.0f)
        axis = mVec3::ZAxis();
    mBasis basis;
    basis.SetAxisAngle(axis, angle(rng));
    return mOCS(mVec3(pos(rng), pos(rng), pos(rng)), basis);
}

// A frame flush against `fa` along one of its axes, still to be moved along
// that axis (given in `axis`, either way) until the two shapes just meet:
// turned about it, shifted a little across it.
inline mOCS FlushPose(std::mt19937& rng, const mOCS& fa, mVec3* axis)
{
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_real_distribution<float> unit(-1, 1), angle(0, 360);
    *axis = fa.basis[pick(rng)];
    if (unit(rng) < 0)
        axis->Negate();
    mBasis turn;
    turn.SetAxisAngle(*axis, angle(rng));
    mOCS fb;
    fb.basis.Xform(fa.basis, turn);
    fb.position = fa.position;
    fb.position.AddScaled(fb.basis.right, unit(rng) * 0.3f);
    fb.position.AddScaled(fb.basis.forward, unit(rng) * 0.3f);
    return fb;
}
} // namespace NarrowPhase
