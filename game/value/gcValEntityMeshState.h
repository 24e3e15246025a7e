#pragma once
// The settable script value of the mesh state of an entity's model: reads
// the current state (0.0 when no entity resolves); a write asks the model
// for the state truncated toward zero, only on an entity this peer
// controls (the model ignores states it does not have).
//
// Stored form: class-block version 2 only; the entity reference.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValEntityMeshState : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityMeshState, gcLValue)
    GC_NODE_FRAME(gcValEntityMeshState)
public:
    explicit gcValEntityMeshState(cBase* owner = nullptr) : gcLValue(owner), m_entity(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    gcDesiredEntity m_entity;
};
