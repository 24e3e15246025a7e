#pragma once
// A box shape of given half extents, for the hull tests that probe with shapes.
#include "engine/collision/eBoxShape.h"

class TestBoxShape : public eBoxShape
{
public:
    explicit TestBoxShape(const mVec3& half) { m_halfExtents = half; }
};
