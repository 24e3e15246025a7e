#pragma once
// One target state of a model's IK controller: what the chain aims at and
// how much of it is blended in. A state whose target is a dynamic geom is
// linked into that geom's ring of IK target states, so the geom knows the
// states that aim at it. States are made in the animation pool by their
// controller, which also frees them.
#include "core/cTimeValue.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cstdint>

class eDynamicModel;

class eModelIkState
{
public:
    enum eModelIkMode : int32_t
    {
        kNone = 0,
        kPosition = 1,
        kPositionOrientation = 2,
        kOrientation = 3,
        kAim = 4,
    };

    // The weight rises toward 1 (rising) or falls toward 0 by the rate per
    // tick of dt.
    void Update(cTimeValue dt, bool rising)
    {
        const float ticks = static_cast<float>(static_cast<int>(dt));
        m_weight = rising ? mMin(1.0f, m_weight + m_rate * ticks) : mMax(0.0f, m_weight - m_rate * ticks);
    }

    // Drops the carrier: the target stays where it is in its own space and
    // must be searched again.
    void LoseTarget()
    {
        m_pTargetModel = nullptr;
        m_targetCollider = 0;
        m_bTargetChanged = true;
    }

    eModelIkMode m_mode = kNone;
    mOCS m_frame = mOCS::Identity();
    // When 0 or more, the target follows this node's frame.
    int32_t m_node = -1;
    bool m_bFromInterval = false;
    // The model whose collider (or own frame, collider -1) carries the
    // target; null for a fixed target.
    eDynamicModel* m_pTargetModel = nullptr;
    int32_t m_targetCollider = -1;
    mOCS m_relativeFrame = mOCS::Identity();
    eSurfacePropertyRef m_surface;
    // Set when the carrier left the world.
    bool m_bTargetChanged = false;
    // The links in the target geom's ring (both null when in none).
    eModelIkState* m_pNext = nullptr;
    eModelIkState* m_pPrev = nullptr;
    float m_weight = 0.0f;
    float m_rate = 0.0f;
    // The links in the controller's ring of targets.
    eModelIkState* m_pRingNext = nullptr;
    eModelIkState* m_pRingPrev = nullptr;
};
