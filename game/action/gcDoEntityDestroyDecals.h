#pragma once
// Removes every decal that lies on an entity's model from the world's
// decal system. Who controls the entity is not tested.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoEntityDestroyDecals : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityDestroyDecals, gcAction)
    GC_NODE_FRAME(gcDoEntityDestroyDecals)
public:
    explicit gcDoEntityDestroyDecals(cBase* owner = nullptr) : gcAction(owner), m_entity(this) {}

    // 1 when the entity's decals were removed (also when it had none); 0
    // without a renderer configuration or decal system, or an entity.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
};
