#pragma once
// Puts the camera at a point: at the point's position, turned as the point
// is, or toward an entity when one is given. Without a point the camera
// keeps its own position (and, without an entity, its rotation).
//
// Stored form (class block version 1): the camera-mode block, the point
// reference's blocks, the look-at entity reference's blocks.
#include "game/action/gcDoCameraMode.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"

class gcDoCameraLookFromPoint : public gcDoCameraMode
{
    C_REFLECTED_CLASS(gcDoCameraLookFromPoint, gcDoCameraMode)
    GC_NODE_FRAME(gcDoCameraLookFromPoint)
public:
    // The point is the explicit object (none yet); no look-at entity.
    explicit gcDoCameraLookFromPoint(cBase* owner = nullptr)
        : gcDoCameraMode(owner), m_point(this), m_lookAt(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone))
    {
    }

    // 0.0 without a camera or on an override mismatch; else 1.0.
    float Evaluate() const override;

    gcDesiredPoint m_point;
    gcDesiredEntity m_lookAt;
};
