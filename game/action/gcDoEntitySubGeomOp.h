#pragma once
// Drives one sub-geometry of an entity through its controller: fades it,
// scales a child model on all or one of its axes, and aims, feeds or fires
// a particle system. An op whose controller kind is not the one found (a
// type test) does nothing.
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySubGeomOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySubGeomOp, gcAction)
    GC_NODE_FRAME(gcDoEntitySubGeomOp)
public:
    enum : int32_t
    {
        kOpFade = 0,           // any controller: fade to m_value over m_time seconds
        kOpTargetPoint = 1,    // particles: head for m_point
        kOpTargetEntity = 2,   // particles: head for m_targetNode of m_targetEntity
        kOpScale = 3,          // child model: scale X, Y and Z by m_value
        kOpScaleX = 4,         // child model: X only
        kOpScaleY = 5,         // child model: Y only
        kOpScaleZ = 6,         // child model: Z only
        kOpBirthRate = 7,      // particles: birth rate m_value
        kOpSpawnParticle = 8,  // particles: one particle at the next update
    };

    explicit gcDoEntitySubGeomOp(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_subGeomIndex(this), m_point(this), m_targetEntity(this), m_value(this),
          m_time(this)
    {
    }

    // 1 when the entity has a controller at the index, whatever its kind
    // and the op; 0 without a locally controlled entity or a controller.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    gcDesiredValue m_subGeomIndex;
    gcDesiredPoint m_point;
    gcDesiredEntity m_targetEntity;
    cName m_targetNode;
    int32_t m_nOp = kOpFade;
    gcDesiredValue m_value;
    gcDesiredValue m_time;
};
