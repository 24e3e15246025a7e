#pragma once
// A collision shape for the BSP tests, benchmarks and fuzz targets: a box
// of half extents about its frame's origin.
#include "engine/collision/eShape.h"

#include <cmath>

class TestBoxShape : public eShape
{
public:
    explicit TestBoxShape(const mVec3& half) : m_half(half) {}
    void AssignCopy(const cBase*) override {}
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override
    {
        const float c = axis.Dot(frame.position);
        const float r = m_half.x * std::fabs(axis.Dot(frame.basis.right)) +
                        m_half.y * std::fabs(axis.Dot(frame.basis.forward)) +
                        m_half.z * std::fabs(axis.Dot(frame.basis.up));
        *min = c - r;
        *max = c + r;
    }
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        box->SetEmpty();
        for (int i = 0; i < 8; ++i)
        {
            const mVec3 local((i & 4) ? m_half.x : -m_half.x, (i & 2) ? m_half.y : -m_half.y,
                              (i & 1) ? m_half.z : -m_half.z);
            mVec3 p;
            p.Xform(local, frame);
            box->Extend(p);
        }
    }

private:
    mVec3 m_half;
};
