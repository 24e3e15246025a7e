#pragma once
// Points every look-at controller of an entity that an enumeration entry
// names at a node of another entity or at a point, or aligns it to a node
// of the entity's own model. The walk stops at the first controller whose
// look-at slot lies past the definitions of the entity's geometry.
#include "core/cHandle.h"
#include "core/cName.h"
#include "engine/world/ePoint.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcPartialEntityController;

class gcDoEntitySetLookAtTarget : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetLookAtTarget, gcAction)
    GC_NODE_FRAME(gcDoEntitySetLookAtTarget)
public:
    enum : int32_t
    {
        kEntityNode = 0,
        kPoint = 1,
        kAlignToNode = 2,
    };

    explicit gcDoEntitySetLookAtTarget(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_controller(this), m_targetEntity(this)
    {
    }

    // 1 when the walk ran (also over no controller); 0 without a locally
    // controlled entity.
    float Evaluate() const override;

    // Whether a controller's slot (look-at or IK) lies below the number of
    // definitions of that kind in the geometry template of the entity
    // template that holds the controller's template (none without one).
    static bool IsSlotDefined(const gcPartialEntityController& controller, int slot, bool ik);

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_controller;
    int32_t m_nTargetMode = kEntityNode;
    cHandleT<ePoint> m_hTargetPoint;
    gcDesiredEntity m_targetEntity;
    cName m_targetNode;
};
