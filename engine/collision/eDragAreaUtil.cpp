/*
 * Fans hull faces into the triangle store and sums the frontal area of what is stored; AddHull
 * drops a face with a bad id whole.
 */
#include "engine/collision/eDragAreaUtil.h"

void eDragAreaUtil::AddHull(const mVec3* vertices, int vertexCount, const unsigned char* faceIds,
                            const unsigned char* faceCounts, int faceCount)
{
    const unsigned char* ids = faceIds;
    for (int f = 0; f < faceCount; ++f)
    {
        const int count = faceCounts[f];
        bool inside = true;
        for (int i = 0; i < count; ++i)
            inside = inside && ids[i] < vertexCount;
        for (int k = 0; inside && k + 2 < count; ++k)
            AddTriangle(vertices[ids[0]], vertices[ids[k + 1]], vertices[ids[k + 2]]);
        // A rejected face is stepped over too, or the next face would read its ids from the wrong
        // place.
        ids += count;
    }
}

float eDragAreaUtil::ComputeDrag(const mVec3& direction) const
{
    mVec3 local;
    local.XformInv(direction, frame.basis);
    float area = 0.0f;
    for (int i = 0; i < numTriangles; ++i)
    {
        const mVec3* t = triangles[i];
        mVec3 e0, e1, c;
        e0.Sub(t[1], t[0]);
        e1.Sub(t[2], t[1]);
        c.Cross(e0, e1);
        const float twice = c.Length(); // twice the triangle's area
        // A triangle with no area has no normal to divide out, and it adds nothing.
        if (twice != 0.0f)
        {
            const mVec3 unit(c.x / twice, c.y / twice, c.z / twice);
            area += 0.5f * twice * mMax(0.0f, unit.Dot(local));
        }
    }
    return area + baseArea;
}
