#pragma once
// Begins or ends an attack in the attack state of the first partial body
// controller of an entity that an enumeration entry names.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityAttack.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntityPartialBodyAttack : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityPartialBodyAttack, gcAction)
    GC_NODE_FRAME(gcDoEntityPartialBodyAttack)
public:
    explicit gcDoEntityPartialBodyAttack(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_attack(this), m_controller(this)
    {
    }

    // 1 when the operation ran (also when the attack did not resolve); 0
    // without a locally controlled entity or a partial body controller
    // named by the entry.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    // gcDoEntityAttack's operations.
    int32_t m_nOperation = 0;
    gcDesiredEntityAttack m_attack;
    gcDesiredEnumerationEntry m_controller;
};
