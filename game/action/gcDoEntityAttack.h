#pragma once
// Begins or ends an attack in an entity's own attack state. An attack that
// does not resolve begins nothing (a running one goes on) and the action
// still answers 1.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityAttack.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntityAttack : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityAttack, gcAction)
    GC_NODE_FRAME(gcDoEntityAttack)
public:
    // Operations; any other value does nothing.
    enum : int32_t
    {
        kBegin = 0,
        kEnd = 1,
    };

    explicit gcDoEntityAttack(cBase* owner = nullptr) : gcAction(owner), m_entity(this), m_attack(this) {}

    // 1 when the operation ran; 0 without a locally controlled entity.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    int32_t m_nOperation = kBegin;
    gcDesiredEntityAttack m_attack;
};
