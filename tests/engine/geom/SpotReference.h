#pragma once
// The reference side of the spot frusta tests and benchmark: the planes and
// corners of a spot's projection frustum worked out with GLM from the half
// width and height and the near and far distances (perspective from an apex
// at the origin, or a parallel box), looking along +Y with Z up, and the
// comparison of a frustum with them moved by an offset.
#include "math/mFrustum.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace spot_reference
{
struct Frustum
{
    // Near, far, left, right, top, bottom; a point p is inside when
    // dot(normal, p) >= offset.
    glm::vec3 normals[6];
    float offsets[6];
    // Bit 0 right, bit 1 top, bit 2 far.
    glm::vec3 corners[8];
};

inline Frustum Make(bool ortho, float hw, float hh, float nearDist, float farDist)
{
    Frustum f;
    f.normals[0] = {0.0f, 1.0f, 0.0f};
    f.offsets[0] = nearDist;
    f.normals[1] = {0.0f, -1.0f, 0.0f};
    f.offsets[1] = -farDist;
    if (ortho)
    {
        f.normals[2] = {1.0f, 0.0f, 0.0f};
        f.normals[3] = {-1.0f, 0.0f, 0.0f};
        f.normals[4] = {0.0f, 0.0f, -1.0f};
        f.normals[5] = {0.0f, 0.0f, 1.0f};
        f.offsets[2] = f.offsets[3] = -hw;
        f.offsets[4] = f.offsets[5] = -hh;
    }
    else
    {
        f.normals[2] = glm::normalize(glm::vec3(nearDist, hw, 0.0f));
        f.normals[3] = glm::normalize(glm::vec3(-nearDist, hw, 0.0f));
        f.normals[4] = glm::normalize(glm::vec3(0.0f, hh, -nearDist));
        f.normals[5] = glm::normalize(glm::vec3(0.0f, hh, nearDist));
        for (int i = 2; i < 6; ++i)
            f.offsets[i] = 0.0f;
    }
    for (int i = 0; i < 8; ++i)
    {
        const float d = (i & 4) ? farDist : nearDist;
        const float spread = ortho ? 1.0f : d / nearDist;
        f.corners[i] = {((i & 1) ? hw : -hw) * spread, d, ((i & 2) ? hh : -hh) * spread};
    }
    return f;
}

// The frustum against the reference moved by offset, planes and corners
// within 1e-4.
inline void ExpectFrustum(const mFrustum& actual, const Frustum& ref, const glm::vec3& offset)
{
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(testing::Message() << "plane " << i);
        const mPlane& p = actual.planes[i];
        EXPECT_NEAR(p.nx, ref.normals[i].x, 1e-4f);
        EXPECT_NEAR(p.ny, ref.normals[i].y, 1e-4f);
        EXPECT_NEAR(p.nz, ref.normals[i].z, 1e-4f);
        EXPECT_NEAR(p.offset, ref.offsets[i] + glm::dot(ref.normals[i], offset), 1e-4f);
    }
    mVec3 corners[8];
    actual.GetCorners(corners);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        const glm::vec3 c = ref.corners[i] + offset;
        EXPECT_NEAR(corners[i].x, c.x, 1e-4f);
        EXPECT_NEAR(corners[i].y, c.y, 1e-4f);
        EXPECT_NEAR(corners[i].z, c.z, 1e-4f);
    }
}
} // namespace spot_reference
