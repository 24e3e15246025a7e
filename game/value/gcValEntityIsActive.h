#pragma once
// The script test of whether an entity is active: 1.0 when the reference
// finds an entity whose active flag is set, else 0.0.
//
// Stored form: class-block version 1 only; the entity reference.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityIsActive : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityIsActive, gcValue)
    GC_NODE_FRAME(gcValEntityIsActive)
public:
    explicit gcValEntityIsActive(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    gcDesiredEntity m_entity;
};
