#pragma once
// Switches an entity's current physics controller to another of its
// configured collision shapes, by index, moving the bodies by an offset. It
// works through the entity's primary controller: a biped, a rigid-body or a
// vehicle controller (the first of these the controller is). Acts only on
// a target this machine controls.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "math/mVec3.h"

class gcDoEntityBipedSetShape : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityBipedSetShape, gcAction)
    GC_NODE_FRAME(gcDoEntityBipedSetShape)
public:
    explicit gcDoEntityBipedSetShape(cBase* owner = nullptr);

    // 1 when the physics controller took the shape, else 0.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    mVec3 m_shapeOffset = mVec3::Zero();
    // Truncated toward zero. Older records stored an integer, read as a
    // constant number.
    gcDesiredValue m_shapeIndex;
    // Wake the bodies after the change (rigid-body and vehicle controllers).
    bool m_bWake = true;
};
