#pragma once
// One contact of a pair test between shapes A and B, in world space. The
// normal points from A toward B and the depth is the overlap along it
// (positive when the shapes overlap). A caller that ran the test with the
// shapes the other way round negates only the normal: pointA then lies on
// its B and pointB on its A.
#include "engine/collision/eContactFeature.h"
#include "math/mVec3.h"

struct eCollisionContact
{
    mVec3 normal;
    mVec3 pointA;
    mVec3 pointB;
    float depth;
    eContactFeature feature;
};
