/*
 * Resolves a locally controlled entity and passes the begin or end request on to it, keeping no
 * attack state of its own.
 */
#include "game/action/gcDoEntityAttack.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityAttack, "Entity Attack", 0x148, &gcDoEntityAttack::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoEntityAttack::s_members[] = {
    gcNodeField<&gcDoEntityAttack::m_entity>(),
    gcNodeField<&gcDoEntityAttack::m_nOperation>(),
    gcNodeField<&gcDoEntityAttack::m_attack>(),
    // Version 5 held an operand after the attack.
    gcEntityAction::SkippedOperand(5, 5),
};
// Versions 5 and 6 differ only in the operand skipped after the attack, so both load the same
// members.
constinit const gcNodeDescription gcDoEntityAttack::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 6), gcDoEntityAttack::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityAttack, gcAction)

float gcDoEntityAttack::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    switch (m_nOperation)
    {
    case kBegin:
        // The attack is resolved only for a begin; ending needs just the entity.
        if (gcEntityAttack* attack = m_attack.Get(true))
            entity->BeginAttack(cHandleT<gcEntityAttack>(attack));
        break;
    case kEnd:
        entity->EndAttack();
        break;
    default:
        break;
    }
    return 1.0f;
}
