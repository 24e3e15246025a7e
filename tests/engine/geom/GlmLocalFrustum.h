#pragma once
// The reference side of the static-model culling tests and benchmark: a
// world frustum carried into a model's space with GLM, and the test of a box
// against it (outside when its far corner lies behind any plane).
#include "math/mFrustum.h"
#include "math/mOCS.h"

#include <glm/glm.hpp>

namespace StaticCullTest
{
struct GlmLocalFrustum
{
    GlmLocalFrustum(const mFrustum& world, const mOCS& frame)
    {
        const glm::vec3 rows[3] = {{frame.basis.right.x, frame.basis.right.y, frame.basis.right.z},
                                   {frame.basis.forward.x, frame.basis.forward.y, frame.basis.forward.z},
                                   {frame.basis.up.x, frame.basis.up.y, frame.basis.up.z}};
        const glm::vec3 position(frame.position.x, frame.position.y, frame.position.z);
        for (int i = 0; i < 6; ++i)
        {
            const glm::vec3 n(world.planes[i].nx, world.planes[i].ny, world.planes[i].nz);
            normals[i] = glm::vec3(glm::dot(n, rows[0]), glm::dot(n, rows[1]), glm::dot(n, rows[2]));
            offsets[i] = world.planes[i].offset - glm::dot(n, position);
        }
    }

    bool Outside(const glm::vec3& lo, const glm::vec3& hi) const
    {
        for (int i = 0; i < 6; ++i)
        {
            const glm::vec3& n = normals[i];
            const glm::vec3 far(n.x < 0.0f ? lo.x : hi.x, n.y < 0.0f ? lo.y : hi.y, n.z < 0.0f ? lo.z : hi.z);
            if (glm::dot(n, far) < offsets[i])
                return true;
        }
        return false;
    }

    glm::vec3 normals[6];
    float offsets[6];
};
} // namespace StaticCullTest
