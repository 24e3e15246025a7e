#pragma once
// The script test of whether this peer controls an entity: 1.0 when the
// reference finds an entity that is controlled here, else 0.0.
//
// Stored form: class-block version 1 only; the entity reference.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityIsLocallyControlled : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityIsLocallyControlled, gcValue)
    GC_NODE_FRAME(gcValEntityIsLocallyControlled)
public:
    explicit gcValEntityIsLocallyControlled(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    gcDesiredEntity m_entity;
};
