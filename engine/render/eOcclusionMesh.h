#pragma once
// An occluder: a triangle strip in the mesh's local space and its bounds.
// Each vertex is x, y, z and a fourth component that drives the strip: 0
// only enters the strip, any other value closes the triangle of the last
// three vertices with that value, truncated, as its winding sign.
#include "core/cArray.h"
#include "math/mVec3.h"
#include "math/mVec4.h"

class cReadBlock;

struct eOcclusionMesh
{
    cArray<mVec4> m_vertices;
    mVec3 m_boundsMin = mVec3::Zero();
    mVec3 m_boundsMax = mVec3::Zero();

    // From the enclosing block of a mesh's platform data: u32 vertex count
    // n, n vertices of four floats, then the bounds minimum and maximum (three
    // floats each). False, with the mesh left empty, when the block holds
    // less than the count says or the vertices cannot be had.
    bool Read(cReadBlock& block);
};
