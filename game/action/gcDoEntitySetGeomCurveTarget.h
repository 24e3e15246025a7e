#pragma once
// Tells the curve sub-geometry at an index of an entity where to end: at a
// node of another entity or at a point. The controller at the index must be
// exactly a curve controller (a derived kind does not count).
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetGeomCurveTarget : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetGeomCurveTarget, gcAction)
    GC_NODE_FRAME(gcDoEntitySetGeomCurveTarget)
public:
    enum : int32_t
    {
        kEntityNode = 0,
        kPoint = 1,
    };

    explicit gcDoEntitySetGeomCurveTarget(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_point(this), m_targetEntity(this)
    {
    }

    // 1 when the controller was found (whatever the mode); 0 without a
    // locally controlled entity or a curve controller at the index.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    int32_t m_nSubGeom = 0;
    int32_t m_nTargetMode = kEntityNode;
    gcDesiredPoint m_point;
    gcDesiredEntity m_targetEntity;
    cName m_targetNode;
};
