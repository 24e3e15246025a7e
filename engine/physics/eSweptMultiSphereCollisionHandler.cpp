#include "engine/physics/eSweptMultiSphereCollisionHandler.h"

#include "core/cSaturate.h"

int eSweptMultiSphereCollisionHandler::GetSphereCount(float radius, float length)
{
    if (!(radius > 0.0f))
        return 2;
    const int n = cFloatToInt((2.0f * radius + length) / (0.6f * 2.0f * radius));
    return n <= 2 ? 2 : (n >= kMaxSpheres ? kMaxSpheres : n);
}

int eSweptMultiSphereCollisionHandler::MakeSphereRow(const mVec3& a, const mVec3& b, float radius, mSphere* spheres)
{
    mVec3 axis;
    axis.Sub(b, a);
    const float length = axis.Length();
    if (length != 0.0f)
        axis.Scale(1.0f / length);
    const int count = GetSphereCount(radius, length);
    const float step = length / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
    {
        mVec3 centre;
        centre.AddScaled(a, axis, step * static_cast<float>(i));
        spheres[i].Set(centre, radius);
    }
    return count;
}
