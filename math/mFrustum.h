#pragma once
// Six planes — near, far, left, right, top, bottom — whose normals point into
// the volume. The view looks along +Y with Z up.
//
// Clipping takes a plane mask: bit i stands for plane i. Planes whose bit is
// set are skipped. The result is 0 when the volume lies wholly outside a
// tested plane, else the mask with the bit of every plane the volume lies
// wholly inside added. Callers seed the mask with 0x40 (no plane's bit) so
// that any non-zero result means "not outside", and pass a parent's result
// down a hierarchy.
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mSphere.h"

struct mFrustum
{
    enum { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };
    mPlane planes[kPlaneCount];

    void SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom);
    void GetOrtho(float* nearDist, float* farDist, float* left, float* right, float* top,
                  float* bottom) const;
    void SetFOV(float horizontal, float vertical, float nearDist, float farDist);
    void GetFOV(float* horizontal, float* vertical) const;
    void GetPerspective(float* nearDist, float* farDist, float* left, float* right, float* top,
                        float* bottom) const;
    // Corner bit 0 = right (else left), bit 1 = top (else bottom), bit 2 = far
    // (else near). A corner whose planes do not meet is left at the origin.
    void GetCorners(mVec3 corners[8]) const;
    void Xform(const mFrustum& f, const mOCS& ocs);

    unsigned Clip(const mSphere& s, unsigned mask) const
    {
        for (int i = 0; i < kPlaneCount; ++i)
        {
            unsigned bit = 1u << i;
            if (mask & bit)
                continue;
            const mPlane& p = planes[i];
            float d = p.nx * s.x + p.ny * s.y + p.nz * s.z;
            if (d + s.radius < p.offset)
                return 0;
            if (d - s.radius >= p.offset)
                mask |= bit;
        }
        return mask;
    }

    unsigned Clip(const mBox& b, unsigned mask) const
    {
        // Every plane is tested without early exits (fewer mispredicted
        // branches); the result is the one of testing them in order: 0 when
        // the box is wholly behind some tested plane, else the mask with the
        // planes it is wholly in front of added.
        unsigned inside = 0, outside = 0;
        for (int i = 0; i < kPlaneCount; ++i)
        {
            const mPlane& p = planes[i];
            // The corner furthest behind the plane and the one furthest in front.
            float nearX = p.nx < 0.0f ? b.max.x : b.min.x, farX = p.nx < 0.0f ? b.min.x : b.max.x;
            float nearY = p.ny < 0.0f ? b.max.y : b.min.y, farY = p.ny < 0.0f ? b.min.y : b.max.y;
            float nearZ = p.nz < 0.0f ? b.max.z : b.min.z, farZ = p.nz < 0.0f ? b.min.z : b.max.z;
            inside |= static_cast<unsigned>(p.nx * nearX + p.ny * nearY + p.nz * nearZ >= p.offset) << i;
            outside |= static_cast<unsigned>(p.nx * farX + p.ny * farY + p.nz * farZ < p.offset) << i;
        }
        const unsigned tested = ~mask & 0x3Fu;
        if (outside & ~inside & tested)
            return 0;
        return mask | (inside & tested);
    }

    // Separating-axis test against another frustum; the mask comes back
    // unchanged when they overlap.
    unsigned Clip(const mFrustum& f, unsigned mask) const;
};
