#pragma once
// The base of the collision shapes (boxes, spheres, capsules, hulls, meshes
// and the rest). Each shape answers where it lies along an axis and its
// bounding box when placed by a frame.
#include "core/cBase.h"
#include "math/mBox.h"
#include "math/mOCS.h"

class eShape : public cBase
{
    C_REFLECTED_CLASS(eShape, cBase)
public:
    explicit eShape(cBase* owner = nullptr) : cBase(owner) {}
    ~eShape() override = default;

    // The two ends (smaller first) of the shape's projection onto the axis
    // with the shape placed by the frame.
    virtual void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const = 0;
    // The shape's box with the shape placed by the frame.
    virtual void GetAABB(mBox* box, const mOCS& frame) const = 0;
};
