/*
 * Starts or ends an attack on one partial body layer of an entity this machine controls. Evaluate
 * resolves the entity first, then the controller through the lookup it shares with the partial
 * body animation action, and looks at the operation last. A missing entity or controller therefore
 * ends the action before the attack reference is touched.
 */
#include "game/action/gcDoEntityPartialBodyAttack.h"

#include "game/action/gcDoEntityAttack.h"
#include "game/action/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialBodyController.h"

C_REFLECTED_TYPE(gcDoEntityPartialBodyAttack, "Entity Attack Partial Body", 0x149, &gcDoEntityPartialBodyAttack::New,
                 nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoEntityPartialBodyAttack::s_members[] = {
    gcNodeField<&gcDoEntityPartialBodyAttack::m_entity>(),
    gcNodeField<&gcDoEntityPartialBodyAttack::m_nOperation>(),
    gcNodeField<&gcDoEntityPartialBodyAttack::m_attack>(),
    // Version 5 held an operand after the attack.
    gcEntityAction::SkippedOperand(5, 5),
    gcNodeField<&gcDoEntityPartialBodyAttack::m_controller>(),
};
constinit const gcNodeDescription gcDoEntityPartialBodyAttack::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 6), gcDoEntityPartialBodyAttack::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityPartialBodyAttack, gcAction)

float gcDoEntityPartialBodyAttack::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    gcPartialBodyController* controller = gcDoEntityPlayPartialBodyAnimation::FindBodyController(*entity, m_controller);
    if (!controller)
        return 0.0f;
    switch (m_nOperation)
    {
    case gcDoEntityAttack::kBegin:
        // The attack is resolved for this operation alone, so ending one needs no attack set; one
        // that does not resolve leaves the controller as it was.
        if (gcEntityAttack* attack = m_attack.Get(true))
            controller->BeginAttack(cHandleT<gcEntityAttack>(attack));
        break;
    case gcDoEntityAttack::kEnd:
        controller->EndAttack();
        break;
    // A value that is neither operation changes nothing, yet still reaches the 1 below.
    default:
        break;
    }
    return 1.0f;
}
