#pragma once
// The handler that moves one sphere: the sphere in world space and its copy
// in the frame of the geometry being tested.
#include "engine/physics/eSweptVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eSweptSphereCollisionHandler : public eSweptVolumeCollisionHandler
{
public:
    mSphere m_sphere{mVec3::Zero(), 0.0f};
    mSphere m_localSphere{mVec3::Zero(), 0.0f};
};
