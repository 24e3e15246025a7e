/*
 * Gives script a settable node that holds an entity reference, a controller name and a variable
 * number, yet yields a constant. Evaluate runs the lookup it shares with gcValHasPartialController
 * and then returns 0.0 whatever was found. Set runs the same lookup, but only for a locally
 * controlled entity, and drops the result. Neither method consults the variable number, which is
 * merely loaded and kept.
 */
#include "game/value/gcValEntityPartialControllerVariable.h"

#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/value/gcValHasPartialController.h"

C_REFLECTED_TYPE(gcValEntityPartialControllerVariable, "Entity Partial Body Controller Variable", 0x207,
                 &gcValEntityPartialControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityPartialControllerVariable::s_members[] = {
    gcNodeField<&gcValEntityPartialControllerVariable::m_entity>(),
    gcNodeField<&gcValEntityPartialControllerVariable::m_name>(),
    gcNodeField<&gcValEntityPartialControllerVariable::m_nVariable>(),
};
constinit const gcNodeDescription gcValEntityPartialControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityPartialControllerVariable, gcLValue)

// The controller is looked up, but no number has a quantity of it.
float gcValEntityPartialControllerVariable::Evaluate() const
{
    gcValHasPartialController::Find(m_entity.Get(true), m_name, gcPartialBodyController::Type());
    return 0.0f;
}

void gcValEntityPartialControllerVariable::Set(float)
{
    const gcEntity* entity = m_entity.Get(true);
    if (entity && entity->IsLocallyControlled())
        gcValHasPartialController::Find(entity, m_name, gcPartialBodyController::Type());
}
