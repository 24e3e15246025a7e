#pragma once
// The pool records of projected decals: one decal (its frame, its ring of
// triangles, life and the geom it lies on) and one decal triangle. Both come
// from the global effects pool (eParticleBin); a decal in use sits in its
// decal list's ring, a triangle in its decal's ring, both circular and
// doubly linked in order of creation.
#include "core/cTimeValue.h"
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeom;
class eDecalTri;

class eDecal
{
public:
    // Gives every triangle of the ring back to the pool's free triangle
    // ring: from the first triangle, the whole ring (whatever the count
    // says), each unlinked from the ring and appended at the free ring's
    // tail. Then no first triangle, a count of 0 and no geom.
    void Reset();

    // World frame at spawn after the roll; forward is the projection
    // direction.
    mOCS m_frame{mVec3::Zero(), mBasis(mVec3::Zero(), mVec3::Zero(), mVec3::Zero())};
    eDecalTri* m_pFirstTri = nullptr;
    int32_t m_nNumTris = 0;
    // 0: never expires and never fades.
    cTimeValue m_life;
    cTimeValue m_age;
    // Length of the fade-out at the end of life.
    cTimeValue m_fade;
    const eGeom* m_pGeom = nullptr;
    // The collider (bone) of a dynamic model the triangles are relative to;
    // 0 for static geoms.
    int32_t m_nColliderIndex = 0;
    eDecal* m_pNext = nullptr;
    eDecal* m_pPrev = nullptr;
};

class eDecalTri
{
public:
    // In the local space of the receiving geom or collider.
    mVec3 m_positions[3] = {mVec3::Zero(), mVec3::Zero(), mVec3::Zero()};
    // Alpha in the top byte, 0xFFFFFF below.
    uint32_t m_colors[3] = {0, 0, 0};
    mVec2 m_texCoords[3] = {};
    mVec3 m_normals[3] = {mVec3::Zero(), mVec3::Zero(), mVec3::Zero()};
    eDecalTri* m_pNext = nullptr;
    eDecalTri* m_pPrev = nullptr;
};
