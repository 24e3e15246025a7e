// Separating axes and the triangle-box test.
#include "engine/collision/eCollision.h"

#include "engine/collision/eCollisionContactInfo.h"

bool eCollision::TestSeperationAxis(float centreA, float minA, float maxA, float centreB, float minB, float maxB,
                                    const mVec3& axis, float* minDepth, mVec3* bestAxis,
                                    eCollisionContactInfo* info, bool orientByCentres, const mVec3& fixedAxis)
{
    // A on [0, 4] and B on [3, 10] give 4 - 3 = 1 and 10 - 0 = 10, so the depth is 1, the shorter
    // way out. With B on [5, 10] the first is -1 and the axis separates.
    const float overlap1 = maxA - minB;
    const float overlap2 = maxB - minA;
    if (overlap1 < 0.0f || overlap2 < 0.0f)
    {
        info->SetSeperationAxis(axis);
        return false;
    }
    const float depth = overlap1 < overlap2 ? overlap1 : overlap2;
    if (depth < *minDepth)
    {
        *minDepth = depth;
        if (!orientByCentres)
            *bestAxis = fixedAxis;
        else if (centreA < centreB)
            *bestAxis = axis;
        else
            bestAxis->Negate(axis);
    }
    return true;
}

bool eCollision::AABBContainsTriangle(const mVec3* v, const mBox& box)
{
    for (int i = 0; i < 3; ++i)
    {
        // Vertices and box must share one space. Only the box's axes are tried, so a slanted
        // triangle can pass here without touching the box.
        const float lo = mMin(mMin(v[0][i], v[1][i]), v[2][i]);
        const float hi = mMax(mMax(v[0][i], v[1][i]), v[2][i]);
        if (lo > box.max[i] || hi < box.min[i])
            return false;
    }
    return true;
}
