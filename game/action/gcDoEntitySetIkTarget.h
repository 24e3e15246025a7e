#pragma once
// Gives every IK controller of an entity that an enumeration entry names a
// target and a blend time. The kind picks both the target (kind % 3: a node
// of another entity, a point, the running frame's transform) and the IK
// mode (kind / 3 + 1). What the kind needs is checked before any controller
// is touched; the walk stops at the first controller whose IK slot lies
// past the definitions of the entity's geometry.
#include "core/cHandle.h"
#include "core/cName.h"
#include "engine/world/ePoint.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetIkTarget : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetIkTarget, gcAction)
    GC_NODE_FRAME(gcDoEntitySetIkTarget)
public:
    static constexpr int32_t kNumKinds = 9;

    explicit gcDoEntitySetIkTarget(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_targetEntity(this), m_blendTime(this)
    {
    }

    // 1 when the walk ran (also over no controller); 0 without a locally
    // controlled entity, when the kind's target is missing, or for a kind
    // outside 0 to 8 once a controller is named (before it is changed).
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_controller;
    int32_t m_nTargetMode = 0;
    cHandleT<ePoint> m_hTargetPoint;
    gcDesiredEntity m_targetEntity;
    cName m_targetNode;
    // Seconds, handed to each controller.
    gcDesiredValue m_blendTime;
};
