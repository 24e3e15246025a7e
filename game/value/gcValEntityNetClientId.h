#pragma once
// The settable script value of which network client controls an entity
// (its net client id; 0.0 when no entity resolves). A write hands the
// entity to client v (truncated toward zero) only when this peer controls
// the entity and owns it by its client id, v is another client, and v is
// one of the game socket's connection slots holding a connection; the
// entity then goes to v with that connection. Otherwise, and always on this
// console (no game socket), nothing happens.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValEntityNetClientId : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityNetClientId, gcLValue)
    GC_NODE_FRAME(gcValEntityNetClientId)
public:
    explicit gcValEntityNetClientId(cBase* owner = nullptr) : gcLValue(owner), m_entity(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    gcDesiredEntity m_entity;
};
