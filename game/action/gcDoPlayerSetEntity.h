#pragma once
// Binds an entity to a player slot, or unbinds the slot's entity when the
// reference names none. On a network client it does nothing: the host
// makes player-entity bindings.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoPlayerSetEntity : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlayerSetEntity, gcAction)
    GC_NODE_FRAME(gcDoPlayerSetEntity)
public:
    explicit gcDoPlayerSetEntity(cBase* owner = nullptr) : gcAction(owner), m_player(this), m_entity(this) {}

    // 1.0 once the binding is made; 0.0 on a client or for a player
    // outside 0-7.
    float Evaluate() const override;

    gcDesiredValue& GetPlayer() { return m_player; }
    gcDesiredEntity& GetEntity() { return m_entity; }

private:
    gcDesiredValue m_player;
    gcDesiredEntity m_entity;
};
