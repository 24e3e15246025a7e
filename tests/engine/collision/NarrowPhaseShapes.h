#pragma once
// Unit-sized convex shapes for the narrow-phase tests and benchmarks, and
// random poses for them.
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
} // namespace NarrowPhase
